/*
 * Presents secret edits and top-level dialogs to assistive technology through Qt's accessibility
 * factory. The interface answers queries from the edit's SecretLine and its shown view, so a
 * password edit gives out its mask characters. Changes take another path: a TAccessibleWatch
 * records the state before an edit, and its destructor compares that with the state after and
 * sends the events. The watch must therefore be made before the change and go out of scope after
 * it, while the edit still exists.
 */
#include "internal/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <cstring>

#include "internal/dialog_widget.h"
#include "internal/secret_clipboard.h"
#include "internal/secret_edit.h"

namespace {

// A secret edit as an assistive technology sees it: an editable text of the
// characters shown, a password text in password style.
class SecretEditAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SecretEditAccessible(SecretEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText), Edit(edit) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            // The cast matters: the text interface is a second base at its own address, and the
            // caller gets a bare void pointer.
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        state.passwordEdit = Edit->IsPasswordStyle();
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return text(0, characterCount());
        }
        return QAccessibleWidget::text(kind);
    }

    // The text interface, on the shown characters.
    void selection(int index, int* start, int* end) const override {
        const SecretLine& line = Edit->Content();
        // There is one selection at most, so another index, or no selection, reports 0 to 0.
        const bool any = index == 0 && line.HasSelection();
        *start = any ? line.SelectionStart() : 0;
        *end = any ? line.SelectionEnd() : 0;
    }
    int selectionCount() const override { return Edit->Content().HasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { Edit->SetSelection(start, end); }
    void removeSelection(int) override {
        // Collapses the selection onto the caret, which stays where it is.
        Edit->SetSelection(Edit->Content().Caret(), Edit->Content().Caret());
    }
    void setSelection(int, int start, int end) override { Edit->SetSelection(start, end); }
    int cursorPosition() const override { return Edit->Content().Caret(); }
    void setCursorPosition(int position) override { Edit->SetSelection(position, position); }
    // A copy, as an assistive technology keeps what it is given.
    QString text(int start, int end) const override {
        // ShownView takes a position and a count: start 2 and end 5 ask for the three characters
        // from 2.
        const QString view = Edit->ShownView(start, end - start);
        return QString(view.constData(), view.size());
    }
    int characterCount() const override { return Edit->Content().Length(); }
    QRect characterRect(int offset) const override {
        const QRect rect = Edit->CharacterRect(offset);
        return rect.isNull() ? rect : QRect(Edit->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Edit->PositionAt(Edit->mapFromGlobal(point).x());
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    SecretEdit* Edit;
};

QAccessibleInterface* FrameworkAccessibleFactory(const QString&, QObject* object) {
    if (auto* edit = dynamic_cast<SecretEdit*>(object)) {
        return new SecretEditAccessible(edit);
    }
    // A dialog's widget is a plain widget: without this it would be a filler.
    if (auto* dialog = dynamic_cast<DialogWidget*>(object);
        dialog != nullptr && dialog->isWindow()) {
        return new QAccessibleWidget(dialog, QAccessible::Dialog);
    }
    // Null lets Qt go on to its other factories for the widget.
    return nullptr;
}

} // namespace

void InstallAccessibility() {
    // The static initializer runs on the first call and not again, so repeated calls install one
    // factory.
    static const bool installed = [] {
        QAccessible::installFactory(FrameworkAccessibleFactory);
        return true;
    }();
    static_cast<void>(installed);
}

TAccessibleWatch::TAccessibleWatch(const SecretEdit& edit)
    : Edit(edit), Listening(QAccessible::isActive()), Revision(edit.Content().Revision()),
      Caret(edit.Content().Caret()), SelectionStart(edit.Content().SelectionStart()),
      SelectionEnd(edit.Content().SelectionEnd()), OldCount(edit.Content().Length()) {
    // Listening is fixed here, since the destructor can send a removal only if the old characters
    // were copied now.
    if (Listening && !edit.IsPasswordStyle()) {
        std::memcpy(OldShown.Data(), edit.Content().Shown(),
                    static_cast<std::size_t>(OldCount) * sizeof(char16_t));
    }
}

TAccessibleWatch::~TAccessibleWatch() {
    if (!Listening) {
        return;
    }
    auto* object = const_cast<SecretEdit*>(&Edit);
    const SecretLine& line = Edit.Content();
    if (line.Revision() != Revision) {
        // LastChange describes one change, so a watch must not span two. Replacing "bc" in "abcd"
        // by "x" may read as position 1, removed 2, inserted 1: the removal goes out first, then
        // the insertion, whose characters are read from the new text.
        const TLineChange change = line.LastChange();
        if (change.Removed > 0) {
            QString removed(change.Removed, Qt::Uninitialized);
            if (Edit.IsPasswordStyle()) {
                removed.fill(QChar(SecretLine::PasswordCharacter));
            } else {
                // Data is addressed in bytes and a character takes two: position 1 starts at byte
                // 2.
                std::memcpy(removed.data(),
                            OldShown.Data() + static_cast<std::size_t>(change.Position) * 2,
                            static_cast<std::size_t>(change.Removed) * sizeof(char16_t));
            }
            QAccessibleTextRemoveEvent event(object, change.Position, removed);
            QAccessible::updateAccessibility(&event);
            WipeString(removed);
        }
        if (change.Inserted > 0) {
            QString inserted = Edit.ShownView(change.Position, change.Inserted);
            QAccessibleTextInsertEvent event(object, change.Position, inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (line.SelectionStart() != SelectionStart || line.SelectionEnd() != SelectionEnd) {
        QAccessibleTextSelectionEvent event(object, line.SelectionStart(), line.SelectionEnd());
        QAccessible::updateAccessibility(&event);
    }
    // A change of text reports the caret even when its number is the same, as when Delete removes
    // the character after it.
    if (line.Caret() != Caret || line.Revision() != Revision) {
        QAccessibleTextCursorEvent event(object, line.Caret());
        QAccessible::updateAccessibility(&event);
    }
}
