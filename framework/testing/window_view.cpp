/*
 * Plays the user on one top-level window and reads back what that window shows. A view holds a
 * weak pointer to the window; controls are found by ID in the dialog that is the window itself or
 * the centre of a frame. Actions such as typing, clicking and pressing keys go in as Qt test
 * events and then run the pending events, so that a query made next sees the result. A missing
 * window or control is mostly reported as a non-fatal test failure and answered with an empty
 * value, so the step goes on. The clipboard helpers at the end need no window.
 */
#include "window_view.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "dialog.h"
#include "frame_window.h"
#include "internal/control_widgets.h"
#include "internal/dialog_widget.h"
#include "internal/edit_control.h"
#include "internal/frame_widget.h"
#include "internal/insertion_check.h"
#include "internal/message_box_widget.h"
#include "internal/qt_application.h"
#include "internal/secret_clipboard.h"
#include "internal/secret_edit.h"
#include "internal/text_1252.h"
#include "menu.h"
#include "menu_items.h"
#include "window.h"

// QPointer turns null when Qt destroys the widget, so a view may outlive its window and still tell
// that it has gone.
struct WindowView::TState {
    QPointer<QWidget> Window;
};

namespace {

// Text that has no Windows-1252 form comes back as a fixed marker, so a comparison in a test fails
// with something readable.
std::string Bytes(const QString& text) {
    return ToWindows1252(text).value_or(std::string("(not Windows-1252)"));
}

// Runs the events that are pending now and does not wait for later timers. Handlers run in here,
// so an action may close the very window it was sent to.
void Settle() {
    QApplication::processEvents();
}

// Keys reach shortcuts (menu and button mnemonics) only in the active window;
// the window system reports the activation through the event loop.
void Activate(QWidget* window) {
    if (QApplication::activeWindow() != window) {
        window->activateWindow();
        QApplication::processEvents();
    }
}

// A message box's mnemonics and shortcuts click with an animation; wait until
// the box has gone, as a user would see it go.
void AwaitAnimatedClose(QWidget* window) {
    if (dynamic_cast<MessageBoxWidget*>(window) == nullptr) {
        return;
    }
    // Waits in steps of 10 ms, at most 100 of them: a box that stays open after the key costs one
    // second, and the caller goes on without a failure.
    for (int waited = 0; waited < 1000 && window->isVisible(); waited += 10) {
        QTest::qWait(10);
    }
}

} // namespace

// A child window gives a view of the top-level window around it. Without a handle the pointer
// stays null, and the first call that goes through Widget() reports the failure.
WindowView::WindowView(const TWindow& window) : State(std::make_unique<TState>()) {
    if (window.GetHandle() != nullptr) {
        State->Window = window.GetHandle()->window();
    }
}

WindowView::WindowView(QWidget* topLevel) : State(std::make_unique<TState>()) {
    State->Window = topLevel != nullptr ? topLevel->window() : nullptr;
}

// Defined here because unique_ptr can destroy a TState only where the struct is complete.
WindowView::~WindowView() = default;
// The copy gets a state of its own that points at the same window; the window itself is not
// copied.
WindowView::WindowView(const WindowView& other) : State(std::make_unique<TState>(*other.State)) {}
WindowView& WindowView::operator=(const WindowView& other) {
    *State = *other.State;
    return *this;
}

// ADD_FAILURE marks the test as failed but does not stop it, so callers still get nullptr here and
// have to check for it.
QWidget* WindowView::Widget() const {
    if (State->Window.isNull()) {
        ADD_FAILURE() << "the window is gone";
    }
    return State->Window.data();
}

namespace {

// A null window is allowed: dynamic_cast passes nullptr through, and the answer is nullptr, as it
// is for a message box.
DialogWidget* DialogIn(QWidget* window) {
    if (auto* dialog = dynamic_cast<DialogWidget*>(window)) {
        return dialog;
    }
    if (auto* frame = dynamic_cast<FrameWidget*>(window)) {
        return dynamic_cast<DialogWidget*>(frame->centralWidget());
    }
    return nullptr;
}

TMenu* MenuOf(QWidget* window) {
    auto* frame = dynamic_cast<FrameWidget*>(window);
    return frame != nullptr && frame->OwnerFrame() != nullptr ? frame->OwnerFrame()->GetMenu()
                                                              : nullptr;
}

} // namespace

// These four questions read the pointer directly instead of through Widget(), so a window that has
// gone answers false without failing the test.
bool WindowView::IsMessageBox() const {
    return dynamic_cast<MessageBoxWidget*>(State->Window.data()) != nullptr;
}
bool WindowView::IsDialog() const {
    return dynamic_cast<DialogWidget*>(State->Window.data()) != nullptr;
}
bool WindowView::IsFrame() const {
    return dynamic_cast<FrameWidget*>(State->Window.data()) != nullptr;
}
bool WindowView::IsVisible() const {
    return !State->Window.isNull() && State->Window->isVisible();
}

// Looks at the window itself and not through DialogIn, so a frame with a dialog as its centre
// gives an empty name. A window that has gone does too, without a failure.
std::string WindowView::TemplateName() const {
    auto* dialog = dynamic_cast<DialogWidget*>(State->Window.data());
    return dialog != nullptr && dialog->Owner() != nullptr ? dialog->Owner()->GetTemplate().Name
                                                           : "";
}

std::string WindowView::Title() const {
    QWidget* window = Widget();
    return window != nullptr ? Bytes(window->windowTitle()) : std::string();
}

// Width and height are those of the Qt widget, without the title bar and borders that the window
// system draws.
TViewSize WindowView::Size() const {
    QWidget* window = Widget();
    return window != nullptr ? TViewSize{window->width(), window->height()} : TViewSize{};
}

// In a frame the client area is the central widget, so the menu bar is left out. Other windows
// have no such inner part, and the whole widget counts.
TViewSize WindowView::ClientSize() const {
    QWidget* window = Widget();
    if (auto* frame = dynamic_cast<FrameWidget*>(window)) {
        QWidget* client = frame->centralWidget();
        return client != nullptr ? TViewSize{client->width(), client->height()} : TViewSize{};
    }
    return Size();
}

std::string WindowView::MessageText() const {
    auto* box = dynamic_cast<MessageBoxWidget*>(Widget());
    return box != nullptr ? Bytes(box->text()) : std::string();
}

std::vector<std::string> WindowView::ButtonTexts() const {
    std::vector<std::string> texts;
    if (auto* box = dynamic_cast<MessageBoxWidget*>(Widget())) {
        // In the order they stand, left to right.
        QList<QAbstractButton*> buttons = box->buttons();
        // The layout places the buttons by the platform's rules, which need not be the order of
        // the list Qt returns. Global positions are compared because they hold whatever widget is
        // the buttons' parent.
        std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        });
        for (QAbstractButton* button : buttons) {
            texts.push_back(Bytes(button->text()));
        }
    }
    return texts;
}

// Turns the box's Qt icon back into the icon bits of the message box type. A box without an icon
// gives 0, and so does a window that is not a message box; only a window that has gone fails the
// test.
unsigned WindowView::IconType() const {
    auto* box = dynamic_cast<MessageBoxWidget*>(Widget());
    if (box == nullptr) {
        return 0;
    }
    switch (box->icon()) {
    case QMessageBox::Critical:
        return 0x10;
    case QMessageBox::Question:
        return 0x20;
    case QMessageBox::Warning:
        return 0x30;
    case QMessageBox::Information:
        return 0x40;
    default:
        return 0;
    }
}

void WindowView::Answer(int result) {
    auto* box = dynamic_cast<MessageBoxWidget*>(Widget());
    if (box == nullptr) {
        ADD_FAILURE() << "Answer(" << result << "): the window is not a message box";
        return;
    }
    QAbstractButton* button = box->ButtonFor(result);
    if (button == nullptr) {
        ADD_FAILURE() << "the message box \"" << MessageText() << "\" has no button for " << result;
        return;
    }
    // A real mouse click on the button, so the box closes by its own handling and the result is
    // not set from here. Unlike Click, this does not run the pending events afterwards.
    QTest::mouseClick(button, Qt::LeftButton);
}

namespace {

QWidget* ControlIn(QWidget* window, int id) {
    return FindControl(DialogIn(window), id);
}

} // namespace

// Asks without failing the test, so that a step can check that a control is absent. The queries
// and actions below go through RequireControl instead.
bool WindowView::HasControl(int id) const {
    return ControlIn(State->Window.data(), id) != nullptr;
}

namespace {

QWidget* RequireControl(const WindowView& view, int id) {
    QWidget* control = ControlIn(view.Widget(), id);
    if (control == nullptr) {
        ADD_FAILURE() << "no control " << id << " in the window \"" << view.Title() << "\"";
    }
    return control;
}

} // namespace

// Printing through std::string makes gtest quote the text and escape its unprintable bytes in
// failure messages.
void PrintTo(const TControlText& text, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(text.View()));
}

TControlText WindowView::Text(int id) const {
    TControlText text;
    if (QWidget* control = RequireControl(*this, id)) {
        const int length = WidgetTextLength1252(control);
        // The buffer gets one byte more than the length for the terminator; the second resize then
        // cuts it to the count that the copy returned.
        text.Bytes.resize(static_cast<std::size_t>(length) + 1);
        text.Bytes.resize(
            static_cast<std::size_t>(CopyWidgetText1252(control, text.Bytes.data(), length + 1)));
    }
    return text;
}

// What a person sees in the control: in password style a secret edit shows asterisks, while Text
// gives the bytes behind them. For any other control the two are the same.
TControlText WindowView::ShownText(int id) const {
    QWidget* control = RequireControl(*this, id);
    auto* secret = dynamic_cast<SecretEdit*>(control);
    if (secret == nullptr) {
        return Text(id);
    }
    TControlText text;
    const QString shown = secret->ShownView(0, secret->TextLength());
    text.Bytes.resize(static_cast<std::size_t>(shown.size()) + 1);
    text.Bytes.resize(static_cast<std::size_t>(
        CopyCharacters1252(shown, text.Bytes.data(), static_cast<int>(text.Bytes.size()))));
    return text;
}

bool WindowView::IsPasswordEdit(int id) const {
    auto* secret = dynamic_cast<SecretEdit*>(RequireControl(*this, id));
    return secret != nullptr && secret->IsPasswordStyle();
}

bool WindowView::IsSecretEdit(int id) const {
    return dynamic_cast<SecretEdit*>(RequireControl(*this, id)) != nullptr;
}

bool WindowView::IsEnabled(int id) const {
    QWidget* control = RequireControl(*this, id);
    return control != nullptr && control->isEnabled();
}

// Asks the accessibility interface, as a screen reader does. The name comes back as UTF-8 and not
// as Windows-1252 like the texts made by Bytes.
std::string WindowView::AccessibleName(int id) const {
    QWidget* control = RequireControl(*this, id);
    QAccessibleInterface* face =
        control != nullptr ? QAccessible::queryAccessibleInterface(control) : nullptr;
    return face != nullptr ? face->text(QAccessible::Name).toStdString() : std::string();
}

bool WindowView::IsControlVisible(int id) const {
    QWidget* control = RequireControl(*this, id);
    return control != nullptr && control->isVisible();
}

bool WindowView::HasFocus(int id) const {
    QWidget* control = RequireControl(*this, id);
    // focusWidget() names the control that has the focus within this window, or would get it on
    // activation, so the answer does not depend on the window being active.
    return control != nullptr && Widget()->focusWidget() == control;
}

int WindowView::FocusedId() const {
    QWidget* window = Widget();
    return window != nullptr ? ControlIdOf(window->focusWidget()) : 0;
}

int WindowView::DefaultButtonId() const {
    DialogWidget* dialog = DialogIn(Widget());
    return dialog != nullptr ? ControlIdOf(dialog->CurrentDefault()) : 0;
}

TViewRect WindowView::ControlRect(int id) const {
    QWidget* control = RequireControl(*this, id);
    if (control == nullptr) {
        return {};
    }
    // The position is relative to the control's parent. In a frame whose dialog starts 25 pixels
    // down, a control at (10, 20) in that dialog gives (10, 20) here, but (10, 45) in
    // ControlRects, which measures from the top-level window.
    const QRect rect = control->geometry();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

std::vector<TViewRect> WindowView::ControlRects() const {
    std::vector<TViewRect> rects;
    QWidget* window = Widget();
    DialogWidget* dialog = DialogIn(window);
    if (dialog == nullptr) {
        return rects;
    }
    // Only direct children with a nonzero ID count, which leaves out the inner parts of compound
    // controls and helper widgets that have no ID.
    for (QWidget* control : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible() && ControlIdOf(control) != 0) {
            const QPoint at = control->mapTo(window, QPoint(0, 0));
            rects.push_back({at.x(), at.y(), control->width(), control->height()});
        }
    }
    return rects;
}

std::vector<int> WindowView::TabOrder() const {
    std::vector<int> order;
    DialogWidget* dialog = DialogIn(Widget());
    if (dialog == nullptr) {
        return order;
    }
    // Walk the focus chain once around, keeping the controls Tab stops at.
    QWidget* start = dialog;
    QWidget* widget = start->nextInFocusChain();
    int guard = 0;
    // Stops after 1000 steps should the chain not lead back to the dialog, so that a test cannot
    // hang here.
    while (widget != start && guard++ < 1000) {
        // Qt keeps one focus chain for the whole top-level window, so widgets outside this dialog,
        // such as a frame's menu bar, turn up in it and have to be passed over.
        if (DialogOf(widget) == dialog && ControlIdOf(widget) != 0 &&
            (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible()) {
            order.push_back(ControlIdOf(widget));
        }
        widget = widget->nextInFocusChain();
    }
    return order;
}

std::vector<std::string> WindowView::ListRows(int id) const {
    std::vector<std::string> rows;
    if (auto* list = dynamic_cast<QListWidget*>(RequireControl(*this, id))) {
        for (int row = 0; row < list->count(); ++row) {
            rows.push_back(Bytes(list->item(row)->text()));
        }
    }
    return rows;
}

// Gives -1 when the control is missing or is no list box; only a missing control also fails the
// test.
int WindowView::ListSelection(int id) const {
    auto* list = dynamic_cast<ListWidget*>(RequireControl(*this, id));
    return list != nullptr ? list->SelectedRow() : -1;
}

namespace {

// The window is activated first, because in an inactive window setFocus only takes effect once it
// becomes active. The mouse reason matters too: when Tab brings the focus, Qt's line edit selects
// all its text, and the next key would replace it.
void Focus(QWidget* control) {
    Activate(control->window());
    control->setFocus(Qt::MouseFocusReason);
}

void TypeCharacter(QWidget* target, const QString& character) {
    const QChar first = character.at(0);
    // Qt's key codes for letters are those of the capitals: "a" is sent as the key A with the text
    // "a". The text carries the case, so no Shift is sent for a capital. For a surrogate pair the
    // key comes from the first unit alone, and the text holds both.
    const auto key = static_cast<Qt::Key>(first.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, target, key, character, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, key, character, Qt::NoModifier);
}

QWidget* KeyTarget(QWidget* window) {
    // An open menu takes the keys first.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        return popup;
    }
    QWidget* focused = window->focusWidget();
    return focused != nullptr ? focused : window;
}

} // namespace

namespace {

// The note a window shows now beside one of its controls, or nullptr.
const QLabel* ShownNote(const QWidget* window) {
    const QLabel* note =
        window != nullptr
            ? window->findChild<QLabel*>(QLatin1String(ControlNoteName), Qt::FindDirectChildrenOnly)
            : nullptr;
    return note != nullptr && note->isVisible() ? note : nullptr;
}

} // namespace

void WindowView::Type(int id, std::string_view utf8) {
    QWidget* control = RequireControl(*this, id);
    if (control == nullptr) {
        return;
    }
    Focus(control);
    if (EditControl* edit = EditControlOf(control)) {
        // Typing adds to what the edit holds; a test that wants to replace the text calls
        // ClearText first.
        edit->MoveToEnd();
    }
    // A keyboard keeps nothing of what it typed: neither does the driver.
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The target is looked up again for every character, since a key may move the focus or
        // open a menu. "ab" Tab "cd" puts "ab" into this control and "cd" into the one that Tab
        // leads to.
        QWidget* target = KeyTarget(Widget());
        if (text[i] == QLatin1Char('\n')) {
            QTest::keyClick(target, Qt::Key_Return);
        } else if (text[i] == QLatin1Char('\t')) {
            // A character beyond U+FFFF takes two UTF-16 units. Both go in one key event, and the
            // extra step skips the second; sent apart, each half would be an invalid character.
            QTest::keyClick(target, Qt::Key_Tab);
        } else if (text[i].isHighSurrogate() && i + 1 < text.size()) {
            TypeCharacter(target, text.mid(i, 2));
            ++i;
        } else {
            TypeCharacter(target, QString(text[i]));
        }
    }
    WipeString(text);
    Settle();
}

void WindowView::Paste(int id, std::string_view utf8) {
    QWidget* control = RequireControl(*this, id);
    if (control == nullptr) {
        return;
    }
    Focus(control);
    // An existing selection is kept, so that the paste replaces it as it would for a user. Without
    // one the text is added at the end.
    if (EditControl* edit = EditControlOf(control); edit != nullptr && !edit->HasSelection()) {
        edit->MoveToEnd();
    }
    // This is the application's real clipboard, filled before the key because Ctrl+V reads it at
    // once. What it held before is not put back.
    CopyToClipboard(utf8);
    QTest::keyClick(KeyTarget(Widget()), Qt::Key_V, Qt::ControlModifier);
    Settle();
}

namespace {

// The context menu a keyboard's menu key opens on the control, or nullptr.
QMenu* ShowContextMenuOf(QWidget* control) {
    // A menu left open before is closed first, as a new right-click would.
    while (QWidget* open = QApplication::activePopupWidget()) {
        open->close();
    }
    Focus(control);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                            control->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns after the control has handled the event, and the menu is looked for right
    // then. The control therefore has to show its menu without waiting in it; a handler that
    // blocks would hold up the test until the menu closed.
    QApplication::sendEvent(control, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
        ADD_FAILURE() << "no context menu";
    }
    return menu;
}

} // namespace

// Leaves the menu open, so that keys given to Press next go to the menu through KeyTarget.
void WindowView::OpenContextMenu(int id) {
    if (QWidget* control = RequireControl(*this, id)) {
        static_cast<void>(ShowContextMenuOf(control)); // a failure when none opens
        Settle();
    }
}

std::vector<std::string> WindowView::ContextMenuItems(int id) {
    std::vector<std::string> items;
    QWidget* control = RequireControl(*this, id);
    QMenu* menu = control != nullptr ? ShowContextMenuOf(control) : nullptr;
    if (menu == nullptr) {
        return items;
    }
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // The text is taken as the action holds it, with any "&" for the mnemonic.
            // PickContextMenu compares the same raw text, so an item listed here can be handed to
            // it unchanged.
            items.push_back(action->text().toStdString());
        }
    }
    menu->close();
    Settle();
    return items;
}

void WindowView::PickContextMenu(int id, std::string_view item) {
    QWidget* control = RequireControl(*this, id);
    QMenu* menu = control != nullptr ? ShowContextMenuOf(control) : nullptr;
    if (menu == nullptr) {
        return;
    }
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->text().toStdString() == item) {
            // The menu is closed before the action runs, as when a user picks an item, so a window
            // that the action opens does not find the menu still taking the keys.
            menu->close();
            action->trigger();
            Settle();
            return;
        }
    }
    menu->close();
    Settle();
    ADD_FAILURE() << "no context menu item \"" << item << "\"";
}

std::string WindowView::Note() const {
    const QLabel* note = ShownNote(Widget());
    return note != nullptr ? note->text().toStdString() : std::string();
}

// With no note on show the rectangle is all zeros, as QRect() has its corner at (0, 0) and no
// width or height.
TViewRect WindowView::NoteRect() const {
    const QLabel* note = ShownNote(Widget());
    const QRect rect = note != nullptr ? note->geometry() : QRect();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// Does nothing when no note is shown; a test that needs the note checks Note() first.
void WindowView::ClickNote() {
    if (const QLabel* note = ShownNote(Widget())) {
        QTest::mouseClick(const_cast<QLabel*>(note), Qt::LeftButton);
        Settle();
    }
}

int BeepsHeard() {
    return BeepCount();
}

std::string LastNoteShown() {
    return LastControlNote().toStdString();
}

std::vector<std::string> RecentNotesShown() {
    std::vector<std::string> notes;
    for (const QString& note : RecentControlNotes()) {
        notes.push_back(note.toStdString());
    }
    return notes;
}

// Clears with Ctrl+A and Delete, not by setting the text, so that the control handles it as an
// edit made by the user.
void WindowView::ClearText(int id) {
    QWidget* control = RequireControl(*this, id);
    if (control == nullptr) {
        return;
    }
    Focus(control);
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Delete);
    Settle();
}

void WindowView::Click(int id) {
    QWidget* control = RequireControl(*this, id);
    if (control != nullptr) {
        // The click lands in the middle of the control. If its handler runs a modal window, the
        // call returns only after that window has closed; further steps of the test run in the
        // inner event loop meanwhile.
        QTest::mouseClick(control, Qt::LeftButton);
        Settle();
    }
}

namespace {

QPoint RowCenter(QListWidget& list, int row) {
    QListWidgetItem* item = list.item(row);
    if (item == nullptr) {
        // A row that does not exist gives a point just above the lower edge, for a click on the
        // empty space under the rows. That holds as long as the rows do not fill the list.
        return QPoint(list.viewport()->width() / 2, list.viewport()->height() - 2);
    }
    // Scrolling comes first, because visualItemRect is measured in the viewport and changes with
    // the scroll position.
    list.scrollToItem(item);
    return list.visualItemRect(item).center();
}

} // namespace

void WindowView::ClickRow(int id, int row, bool ctrl) {
    auto* list = dynamic_cast<QListWidget*>(RequireControl(*this, id));
    if (list != nullptr) {
        // A scroll area takes mouse events in its viewport, which is also what RowCenter's point
        // is relative to.
        QTest::mouseClick(list->viewport(), Qt::LeftButton,
                          ctrl ? Qt::ControlModifier : Qt::NoModifier, RowCenter(*list, row));
        Settle();
    }
}

void WindowView::DoubleClickRow(int id, int row) {
    auto* list = dynamic_cast<QListWidget*>(RequireControl(*this, id));
    if (list != nullptr) {
        // Worked out once, so both clicks hit the same point even if the first one changes the
        // list.
        const QPoint at = RowCenter(*list, row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        Settle();
    }
}

void WindowView::Press(std::string_view keys) {
    QString name = QString::fromUtf8(keys.data(), static_cast<qsizetype>(keys.size()));
    // For Qt "Enter" is the key on the number pad, and the main key is "Return". Only the bare
    // name is swapped: "Ctrl+Enter" still means the number pad.
    if (name.compare(QLatin1String("Enter"), Qt::CaseInsensitive) == 0) {
        name = QStringLiteral("Return");
    }
    const QKeySequence sequence = QKeySequence::fromString(name);
    if (sequence.isEmpty()) {
        ADD_FAILURE() << "unknown key name \"" << keys << "\"";
        return;
    }
    QWidget* window = Widget();
    if (window == nullptr) {
        return;
    }
    Activate(window);
    // Only the first chord is pressed: "Ctrl+K, Ctrl+C" would send Ctrl+K alone.
    const QKeyCombination combination = sequence[0];
    QTest::keyClick(KeyTarget(window), combination.key(), combination.keyboardModifiers());
    Settle();
    AwaitAnimatedClose(window);
}

void WindowView::CloseByTitleBar() {
    if (QWidget* window = Widget()) {
        // close() asks the window through its close event, so a window that refuses stays open, as
        // it would for the user.
        window->close();
        Settle();
    }
}

namespace {

// The popup titles of the menu bar, left to right, and how many of them
// stand apart at its right end.
struct TBarTitles {
    std::vector<std::string> Titles;
    std::size_t RightCount = 0;
};

TBarTitles BarTitles(QWidget* window) {
    TBarTitles bar;
    auto* frame = dynamic_cast<FrameWidget*>(window);
    if (frame == nullptr) {
        return bar;
    }
    QMenuBar* menuBar = frame->menuBar();
    int previousRight = -1;
    // Zero can stand for "no gap yet", because a gap needs a title before it and so the first
    // title after one has at least index 1.
    std::size_t firstRight = 0;
    int lastRight = 0;
    for (QAction* action : menuBar->actions()) {
        const QRect rect = menuBar->actionGeometry(action);
        // Actions with an empty rectangle have no place on the bar, for instance when it is too
        // narrow for all titles.
        if (action->isSeparator() || !action->isVisible() || rect.isEmpty()) {
            continue;
        }
        // A wide gap before a title: from there on they stand apart.
        if (firstRight == 0 && previousRight >= 0 && rect.left() - previousRight > 24) {
            firstRight = bar.Titles.size();
        }
        bar.Titles.push_back(Bytes(action->text()));
        previousRight = lastRight = rect.right();
    }
    // Apart, and at the right end.
    if (firstRight > 0 && lastRight >= menuBar->width() - 16) {
        bar.RightCount = bar.Titles.size() - firstRight;
    }
    return bar;
}

} // namespace

std::vector<std::string> WindowView::MenuTitles() const {
    return BarTitles(Widget()).Titles;
}

std::vector<std::string> WindowView::RightMenuTitles() const {
    const TBarTitles bar = BarTitles(Widget());
    // With no titles apart, RightCount is 0 and both ends of the range are equal, which gives an
    // empty list.
    return std::vector<std::string>(bar.Titles.end() - static_cast<std::ptrdiff_t>(bar.RightCount),
                                    bar.Titles.end());
}

std::vector<std::string> WindowView::MenuItems(std::string_view popupTitle) const {
    std::vector<std::string> items;
    auto* frame = dynamic_cast<FrameWidget*>(Widget());
    if (frame == nullptr) {
        return items;
    }
    // The search goes through all levels, so a submenu is found by its own title as well. The
    // title is compared with its "&", and popups that share a title add their items to one list.
    for (QMenu* popup : frame->findChildren<QMenu*>()) {
        if (Bytes(popup->title()) != popupTitle) {
            continue;
        }
        for (QAction* action : popup->actions()) {
            if (action->isSeparator()) {
                items.emplace_back("-");
                continue;
            }
            // As the menu draws it: the text, then the shortcut.
            std::string item = Bytes(action->text());
            if (!action->shortcut().isEmpty()) {
                // The portable form keeps the result the same on each platform and in each
                // language: an item "&Open" with its shortcut reads "&Open", a tab, "Ctrl+O".
                item += "\t" + Bytes(action->shortcut().toString(QKeySequence::PortableText));
            }
            items.push_back(std::move(item));
        }
    }
    return items;
}

bool WindowView::IsMenuChecked(int command) const {
    TMenu* menu = MenuOf(Widget());
    if (menu == nullptr) {
        ADD_FAILURE() << "the window has no menu";
        return false;
    }
    const unsigned state = menu->GetMenuState(command, MF_BYCOMMAND);
    // Has to come before the flag test, since this value means that there is no state and its bits
    // are not flags.
    if (state == MF_NOT_FOUND) {
        ADD_FAILURE() << "the menu has no item " << command;
        return false;
    }
    return (state & MF_CHECKED) != 0;
}

bool WindowView::IsMenuEnabled(int command) const {
    TMenu* menu = MenuOf(Widget());
    const unsigned state =
        menu != nullptr ? menu->GetMenuState(command, MF_BYCOMMAND) : MF_NOT_FOUND;
    if (state == MF_NOT_FOUND) {
        ADD_FAILURE() << "the menu has no item " << command;
        return false;
    }
    return (state & MF_GRAYED) == 0;
}

void WindowView::PickMenu(int command) {
    TMenu* menu = MenuOf(Widget());
    if (menu == nullptr) {
        ADD_FAILURE() << "the window has no menu";
        return;
    }
    const auto found = menu->Items().ByCommand.find(command);
    if (found == menu->Items().ByCommand.end() || found->second.isNull()) {
        ADD_FAILURE() << "the menu has no item " << command;
        return;
    }
    if (!found->second->isEnabled()) {
        // Picking a disabled item does nothing and does not fail the test, as for a user who
        // clicks a grey item. IsMenuEnabled tells the two cases apart.
        return;
    }
    found->second->trigger();
    Settle();
}

bool WindowView::CanResize() const {
    QWidget* window = Widget();
    // Equal limits fix the size. One direction that is free is enough to make them differ.
    return window != nullptr && window->minimumSize() != window->maximumSize();
}

bool WindowView::HasMaximizeBox() const {
    QWidget* window = Widget();
    return window != nullptr && (window->windowFlags() & Qt::WindowMaximizeButtonHint);
}

bool WindowView::HasMinimizeBox() const {
    QWidget* window = Widget();
    return window != nullptr && (window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// Returns the size the window really took: Qt keeps it within the minimum and maximum, so asking
// for 100 where the minimum width is 300 gives 300.
TViewSize WindowView::TryResize(int width, int height) {
    if (QWidget* window = Widget()) {
        window->resize(width, height);
        Settle();
    }
    return Size();
}

TViewSize WindowView::TryMaximize() {
    if (QWidget* window = Widget()) {
        window->showMaximized();
        // The window system may apply the new state a little later, so this waits 20 ms instead of
        // only running the events already pending.
        QTest::qWait(20);
    }
    return Size();
}

bool WindowView::Screenshot(const std::string& path) const {
    QWidget* window = Widget();
    if (window == nullptr) {
        return false;
    }
    Settle();
    const QRect frame = window->frameGeometry();
    QScreen* screen = window->screen();
    // grab() draws only the widget, without its title bar and borders. Under X11 with a frame
    // around the window, the picture is therefore taken from the screen, which also catches
    // whatever lies over the window.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen != nullptr &&
        frame != window->geometry()) {
        // The frame is in desktop coordinates, but grabWindow counts from the screen's own corner:
        // on a screen that starts at (1920, 0), a frame at (2000, 50) is grabbed at (80, 50).
        const QRect onScreen = frame.translated(-screen->geometry().topLeft());
        return screen
            ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
            .save(QString::fromStdString(path), "PNG");
    }
    return window->grab().save(QString::fromStdString(path), "PNG");
}

bool WindowView::FitsOnScreen() const {
    QWidget* window = Widget();
    if (window == nullptr || window->screen() == nullptr) {
        return false;
    }
    Settle();
    // Counts the title bar and borders as part of the window, and leaves out the screen space kept
    // by panels or a task bar.
    return window->screen()->availableGeometry().contains(window->frameGeometry());
}

double WindowView::ListRowsInView(int id) const {
    auto* list = dynamic_cast<ListWidget*>(RequireControl(*this, id));
    if (list == nullptr || list->count() == 0) {
        ADD_FAILURE() << "ListRowsInView(" << id << "): no list box with rows";
        return 0;
    }
    // The first row stands for the height of all rows. A viewport 100 high with rows of 16 gives
    // 6.25, so a fraction means that a row is cut off.
    return static_cast<double>(list->viewport()->height()) / list->sizeHintForRow(0);
}

WindowView::TScrollBars WindowView::ScrollBarsShown(int id) const {
    auto* area = dynamic_cast<QAbstractScrollArea*>(RequireControl(*this, id));
    if (area == nullptr) {
        return {};
    }
    // A layout that is still pending can show or hide a scroll bar, so it has to run before the
    // bars are read.
    Settle();
    return {area->horizontalScrollBar()->isVisible(), area->verticalScrollBar()->isVisible()};
}

TViewRect WindowView::ButtonRect(int result) const {
    auto* box = dynamic_cast<MessageBoxWidget*>(Widget());
    QAbstractButton* button = box != nullptr ? box->ButtonFor(result) : nullptr;
    if (button == nullptr) {
        ADD_FAILURE() << "ButtonRect(" << result << "): no such button in a message box";
        return {};
    }
    // Mapped to the box itself, because the button may sit in an inner widget and its own geometry
    // would be relative to that.
    const QPoint at = button->mapTo(box, QPoint(0, 0));
    return {at.x(), at.y(), button->width(), button->height()};
}

void WindowView::Pause(int milliseconds) {
    // Events go on being handled during the wait, so timers and animations proceed.
    QTest::qWait(milliseconds);
}

bool WindowView::HasProgramIcon() const {
    QWidget* window = Widget();
    if (window == nullptr) {
        return false;
    }
    const QImage shown = window->windowIcon().pixmap(32, 32).toImage();
    const QImage program = IconPixmap("ICON", 32).toImage();
    // Both go to one format first, since QImage treats pictures of different formats as unequal.
    // The null check is needed because two null images compare equal, and a missing icon would
    // then pass.
    return !program.isNull() && shown.convertToFormat(QImage::Format_ARGB32) ==
                                    program.convertToFormat(QImage::Format_ARGB32);
}

unsigned WindowView::PixelAt(int x, int y) const {
    QWidget* window = Widget();
    if (window == nullptr) {
        return 0;
    }
    Settle();
    const QImage image = window->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    // The coordinates are those of the widget, the image is in device pixels: at a ratio of 1.5,
    // (10, 20) reads the pixel (15, 30). The mask drops the alpha byte and leaves 0xRRGGBB.
    return image.pixel(static_cast<int>(x * ratio), static_cast<int>(y * ratio)) & 0xFFFFFFu;
}

TViewPicture WindowView::Picture() const {
    TViewPicture picture;
    QWidget* window = Widget();
    if (window == nullptr) {
        return picture;
    }
    Settle();
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    picture.Width = image.width();
    picture.Height = image.height();
    picture.Ratio = image.devicePixelRatio();
    // Pixels are stored row by row from the top, so (x, y) is at y * Width + x. Width and Height
    // count device pixels; Ratio converts from widget coordinates.
    picture.Pixels.reserve(static_cast<std::size_t>(picture.Width * picture.Height));
    for (int y = 0; y < picture.Height; ++y) {
        for (int x = 0; x < picture.Width; ++x) {
            picture.Pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
        }
    }
    return picture;
}

TViewRect WindowView::MenuBarRect() const {
    auto* frame = dynamic_cast<FrameWidget*>(Widget());
    // menuWidget() is asked, because menuBar() would create an empty bar in a frame that has none.
    if (frame == nullptr || frame->menuWidget() == nullptr) {
        return {};
    }
    const QRect rect = frame->menuWidget()->geometry();
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

std::string WindowView::OpenMenuTitle() const {
    auto* popup = dynamic_cast<QMenu*>(QApplication::activePopupWidget());
    return popup != nullptr ? Bytes(popup->title()) : std::string();
}

int WindowView::MenuBarFontPoints() const {
    auto* frame = dynamic_cast<FrameWidget*>(Widget());
    // Qt gives -1 here when the font was set in pixels instead of points.
    return frame != nullptr ? frame->menuBar()->font().pointSize() : 0;
}

bool SaveScreenshot(const TWindow& window, const std::string& path) {
    return WindowView(window).Screenshot(path);
}

std::string ClipboardText() {
    // The clipboard belongs to the Qt application object, and a test may get here before any
    // window has created one.
    EnsureQtApplication();
    return Bytes(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
}

// Gives the raw bytes stored under the MIME type, without the conversion that ClipboardText makes;
// empty when the clipboard holds nothing of that type.
std::string ClipboardData(const char* mimeType) {
    EnsureQtApplication();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    return data != nullptr ? data->data(QString::fromLatin1(mimeType)).toStdString()
                           : std::string();
}

void CopyToClipboard(std::string_view utf8) {
    EnsureQtApplication();
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

namespace {

// Kept outside the class because the clock function captures nothing and reads the time from here.
// All TestClipboardClock objects share it, so a test should have only one at a time.
std::chrono::steady_clock::time_point TestNow;

} // namespace

TestClipboardClock::TestClipboardClock() {
    // Starts at the real time and then stands still: it moves only through Advance, which makes
    // expiry tests independent of how fast they run.
    TestNow = std::chrono::steady_clock::now();
    SetClipboardClock([] { return TestNow; });
}

TestClipboardClock::~TestClipboardClock() {
    SetClipboardClock(nullptr);
}

void TestClipboardClock::Advance(std::chrono::milliseconds by) {
    TestNow += by;
    // Checked right after the time has moved, so that the expiry is seen at once and no real timer
    // has to run out.
    CheckClipboardExpiry();
    Settle();
}
