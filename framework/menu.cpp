#include "menu.h"

#include <QMenu>
#include <QMenuBar>

#include "internal/text_1252.h"
#include "menu_items.h"

TMenu::TMenu() : Data(std::make_unique<TItems>()) {}
// Defined here, where TItems is complete, as the unique_ptr needs to delete it.
TMenu::~TMenu() = default;

namespace {

QAction* ActionOf(const TMenu::TItems& items, int id, unsigned flags) {
    if (flags & MF_BYPOSITION) {
        return nullptr;
    }
    const auto found = items.ByCommand.find(id);
    // The QPointer turns null when Qt deletes the action, so an item of a destroyed bar counts as
    // not found.
    return found != items.ByCommand.end() ? found->second.data() : nullptr;
}

} // namespace

unsigned TMenu::GetMenuState(int id, unsigned flags) const {
    const QAction* action = ActionOf(*Data, id, flags);
    if (action == nullptr) {
        return MF_NOT_FOUND;
    }
    unsigned state = action->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    if (!action->isEnabled()) {
        state |= MF_GRAYED;
    }
    return state;
}

unsigned TMenu::CheckMenuItem(int id, unsigned check) {
    QAction* action = ActionOf(*Data, id, check);
    if (action == nullptr) {
        return MF_NOT_FOUND;
    }
    const unsigned previous = action->isChecked() ? MF_CHECKED : MF_UNCHECKED;
    action->setChecked((check & MF_CHECKED) != 0);
    return previous;
}

unsigned TMenu::EnableMenuItem(int id, unsigned enable) {
    QAction* action = ActionOf(*Data, id, enable);
    if (action == nullptr) {
        return MF_NOT_FOUND;
    }
    const unsigned previous = action->isEnabled() ? MF_ENABLED : MF_GRAYED;
    // Either bit disables the action, as Qt has a single disabled state for both.
    action->setEnabled((enable & (MF_GRAYED | MF_DISABLED)) == 0);
    return previous;
}

void BuildMenuBar(TMenu& menu, const TMenuTemplate& menuTemplate, QMenuBar& bar,
                  std::function<void(int)> onCommand) {
    bool rightPart = false;
    for (const TMenuPopupTemplate& popupTemplate : menuTemplate.Popups) {
        if (popupTemplate.RightJustified && !rightPart) {
            // The program's style stands what follows a separator at the
            // bar's right end; in one bar the arrow keys reach it too.
            bar.addSeparator();
            rightPart = true;
        }
        QMenu* popup = bar.addMenu(FromWindows1252(popupTemplate.Title));
        popup->setFont(bar.font());
        for (const TMenuItemTemplate& item : popupTemplate.Items) {
            if (item.Command == 0 && item.Text[0] == '\0') {
                popup->addSeparator();
                continue;
            }
            const QString text = FromWindows1252(item.Text);
            // "Copy &Password\tCtrl+C": the shortcut goes to the action, which
            // works it and which the menu shows after the text; the text alone
            // is the item's name, as a screen reader says it.
            const qsizetype tab = text.indexOf(QLatin1Char('\t'));
            QAction* action = popup->addAction(tab >= 0 ? text.left(tab) : text);
            if (tab >= 0) {
                action->setShortcut(
                    QKeySequence::fromString(text.mid(tab + 1), QKeySequence::PortableText));
            }
            // Every item can carry a mark, but choosing one never toggles it:
            // the program sets the marks.
            action->setCheckable(true);
            action->setChecked(item.Checked);
            const int command = item.Command;
            QObject::connect(action, &QAction::triggered, action,
                             [action, command, onCommand](bool checked) {
                                 action->setChecked(!checked);
                                 onCommand(command);
                             });
            menu.Items().ByCommand[command] = action;
        }
    }
}
