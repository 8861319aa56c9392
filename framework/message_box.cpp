/*
 * Shows a modal message box built from Win32-style type bits and returns the ID of the chosen
 * button. The constructor makes the buttons, stores each one's result on the button itself and
 * settles which result Escape stands for; the key and close handlers then refuse to dismiss a box
 * that has none. MessageBox runs the box, reads the result back from the clicked button and falls
 * back to a harmless answer when there is none.
 */
#include "message_box.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <vector>

#include "internal/message_box_widget.h"
#include "internal/modal_tracker.h"
#include "internal/qt_application.h"
#include "internal/text_1252.h"
#include "internal/window_manager_hints.h"
#include "window.h"
#include "window_constants.h"
#include "window_styles.h"

namespace {

// The dynamic property that ties a button to its result, so a click needs no lookup by label or
// position.
constexpr const char* ResultProperty = "wardlockResult";

struct TButtonChoice {
    const char* Text;
    int Result;
    QMessageBox::ButtonRole Role;
};

// The order matters: the default button bits of the type count along this list. An unknown type
// gets a lone OK.
std::vector<TButtonChoice> ButtonsOf(unsigned type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{"OK", IDOK, QMessageBox::AcceptRole},
                {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
        return {{"&Abort", IDABORT, QMessageBox::RejectRole},
                {"&Retry", IDRETRY, QMessageBox::AcceptRole},
                {"&Ignore", IDIGNORE, QMessageBox::AcceptRole}};
    case MB_YESNOCANCEL:
        return {{"&Yes", IDYES, QMessageBox::YesRole},
                {"&No", IDNO, QMessageBox::NoRole},
                {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    case MB_YESNO:
        return {{"&Yes", IDYES, QMessageBox::YesRole}, {"&No", IDNO, QMessageBox::NoRole}};
    case MB_RETRYCANCEL:
        return {{"&Retry", IDRETRY, QMessageBox::AcceptRole},
                {"Cancel", IDCANCEL, QMessageBox::RejectRole}};
    default:
        return {{"OK", IDOK, QMessageBox::AcceptRole}};
    }
}

QMessageBox::Icon IconOf(unsigned type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

MessageBoxWidget::MessageBoxWidget(QWidget* parent, unsigned type) : QMessageBox(parent) {
    const std::vector<TButtonChoice> choices = ButtonsOf(type);
    std::vector<QPushButton*> buttons;
    for (const TButtonChoice& choice : choices) {
        QPushButton* button = addButton(QString::fromLatin1(choice.Text), choice.Role);
        button->setProperty(ResultProperty, choice.Result);
        buttons.push_back(button);
        if (choice.Result == IDCANCEL) {
            Escape = IDCANCEL;
            setEscapeButton(button);
        }
    }
    if (choices.size() == 1) {
        // A lone OK also answers Escape.
        Escape = choices.front().Result;
        setEscapeButton(buttons.front());
    }
    // The default button bits hold a zero-based index once shifted: MB_DEFBUTTON2 is 0x100 and
    // gives 1, which is No in an MB_YESNO box. An index past the last button falls back to the
    // first.
    const std::size_t given = ((type & MB_DEFMASK) >> 8);
    const std::size_t defaultIndex = given < buttons.size() ? given : 0;
    setDefaultButton(buttons[defaultIndex]);
    // Tested last, so that Cancel or a lone OK keeps its claim on Escape. MB_YESNO with Yes as the
    // default leaves Escape at 0, and the user must then pick a button.
    if (Escape == 0 && choices[defaultIndex].Result == IDNO) {
        // A question whose Yes would lose something defaults to No; Escape then
        // answers what Enter does, the answer that changes nothing.
        Escape = IDNO;
        setEscapeButton(buttons[defaultIndex]);
    }
    setIcon(IconOf(type));
}

// 0 means no answer: it comes back for a null button and for one without the property, where toInt
// finds nothing to convert.
int MessageBoxWidget::ResultOf(const QAbstractButton* button) {
    return button != nullptr ? button->property(ResultProperty).toInt() : 0;
}

QAbstractButton* MessageBoxWidget::ButtonFor(int result) const {
    for (QAbstractButton* button : buttons()) {
        if (ResultOf(button) == result) {
            return button;
        }
    }
    return nullptr;
}

void MessageBoxWidget::keyPressEvent(QKeyEvent* event) {
    // The key is accepted, not passed on, so neither the base class nor a parent widget acts on
    // it.
    if (event->key() == Qt::Key_Escape && Escape == 0) {
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void MessageBoxWidget::closeEvent(QCloseEvent* event) {
    // An ignored close event leaves the box open, so the title bar's close button cannot stand in
    // for an answer the box does not offer.
    if (Escape == 0) {
        event->ignore();
        return;
    }
    QMessageBox::closeEvent(event);
}

int MessageBox(TWindow* owner, const char* text, const char* caption, unsigned type) {
    // Must come first, because Qt cannot create a widget before its application object exists.
    EnsureQtApplication();
    QWidget* parent = nullptr;
    if (owner != nullptr && owner->GetHandle() != nullptr) {
        // The owner may be a child control; the box belongs to the top-level window around it.
        parent = owner->GetHandle()->window();
    }
    MessageBoxWidget box(parent, type);
    box.setWindowTitle(FromWindows1252(caption != nullptr ? caption : DefaultMessageBoxCaption));
    // Otherwise Qt guesses the format, and a text containing something like <b> would be shown as
    // markup instead of as written.
    box.setTextFormat(Qt::PlainText);
    box.setText(FromWindows1252(text != nullptr ? text : ""));
    box.setWindowModality(Qt::ApplicationModal);
    // A message box has a caption and a close button, and keeps its size.
    SetWindowManagerHints(box, WS_CAPTION | WS_SYSMENU);
    // Enter and Leave enclose exactly the nested event loop of exec. Ended follows only once the
    // result has been worked out.
    ModalTracker::Enter();
    box.exec();
    ModalTracker::Leave();
    int result = MessageBoxWidget::ResultOf(box.clickedButton());
    if (result == 0) {
        // Closed without an answer (only a forced close does that): the answer
        // that changes nothing.
        const unsigned buttons = type & MB_TYPEMASK;
        // The box's own Escape answer comes first. An MB_YESNO box without one gives IDNO, since
        // it has no Cancel to report.
        result = box.EscapeResult() != 0 ? box.EscapeResult()
                 : buttons == MB_YESNO   ? IDNO
                                         : IDCANCEL;
    }
    ModalTracker::Ended();
    return result;
}
