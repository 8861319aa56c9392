/*
 * Carries out TWindow's operations on a Qt widget that the object reaches through its peer. The
 * windows form a tree of plain pointers, in which a parent deletes the children still registered
 * with it, so construction, adoption and destruction must keep parent and child lists in step.
 * Text comes in as Windows-1252 and is converted for Qt. A widget is attached later through
 * SetHandle and may go first, so operations look up the handle at the time of the call.
 */
#include "window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "application.h"
#include "framework_access.h"
#include "internal/insertion_check.h"
#include "internal/text_1252.h"
#include "message_box.h"

struct TWindow::TPeer {
    // Does not own the widget: QPointer turns null when Qt destroys it, which is how GetHandle and
    // IsWindow notice.
    QPointer<QWidget> Widget;
};

TWindow::TWindow(TWindow* parent) : Parent(parent), Peer(std::make_unique<TPeer>()) {
    if (Parent != nullptr) {
        Parent->Children.push_back(this);
    }
}

TWindow::~TWindow() {
    // Children unregister themselves as they go.
    while (!Children.empty()) {
        // The child must come from new. Children A, B, C go in the order C, B, A, and the list is
        // read afresh because each destructor shortens it.
        delete Children.back();
    }
    // Without this the parent would later delete the same object again.
    if (Parent != nullptr) {
        auto& siblings = Parent->Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TApplication* TWindow::GetApplication() const {
    return TApplication::Current();
}

void TWindow::WindowReady() {}

// Stops at the first child that refuses, so later ones are not asked; a window without children
// agrees.
bool TWindow::MayClose() {
    for (TWindow* child : Children) {
        if (!child->MayClose()) {
            return false;
        }
    }
    return true;
}

QWidget* TWindow::GetHandle() const {
    return Peer->Widget.data();
}

void TFrameworkAccess::SetHandle(TWindow& window, QWidget* widget) {
    window.Peer->Widget = widget;
}

void TFrameworkAccess::Adopt(TWindow& parent, TWindow& child) {
    // Leaving the old parent first keeps the child in one list, so that only one parent deletes
    // it.
    if (child.Parent != nullptr) {
        auto& siblings = child.Parent->Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &child), siblings.end());
    }
    child.Parent = &parent;
    parent.Children.push_back(&child);
}

int TWindow::GetWindowText(char* buffer, int size) const {
    return CopyWidgetText1252(GetHandle(), buffer, size);
}

int TWindow::GetWindowTextLength() const {
    return WidgetTextLength1252(GetHandle());
}

void TWindow::SetWindowText(const char* text) {
    if (GetHandle() != nullptr) {
        SetWidgetText1252(*GetHandle(), text != nullptr ? text : "");
    }
}

void TWindow::SetAccessibleName(const char* text) {
    if (GetHandle() != nullptr) {
        GetHandle()->setAccessibleName(FromWindows1252(text != nullptr ? text : ""));
    }
}

void TWindow::ShowNote(const char* text) {
    if (GetHandle() == nullptr) {
        return;
    }
    ShowControlNote(GetHandle(), FromWindows1252(text != nullptr ? text : ""));
    // Paint it now. Input and the stop-signal pipe wait, so that neither a
    // click nor a close request runs inside the work that is about to block.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers);
}

void TWindow::ShowNote(const char* text, int seconds) {
    ShowNote(text);
    // ShowNote has run events, which may have destroyed the widget, so the handle is read again.
    if (GetHandle() != nullptr) {
        const QString note = FromWindows1252(text != nullptr ? text : "");
        PlaceControlNoteInside(GetHandle(), note);
        KeepControlNote(GetHandle()->window(), note, seconds * 1000);
    }
}

namespace {

// A lasting note that takes more lines than this inside its window shows its
// first sentence alone: it must leave at least half of a list in view.
constexpr int LastingNoteLines = 4;

} // namespace

void TWindow::ShowLastingNote(const char* text, const char* offer, std::function<void()> action) {
    QWidget* widget = GetHandle();
    if (widget == nullptr) {
        return;
    }
    const std::string whole = text != nullptr ? text : "";
    const QString fitting = NoteFitting(widget, FromWindows1252(whole), LastingNoteLines,
                                        QStringLiteral("Click here for the rest."),
                                        offer != nullptr ? FromWindows1252(offer) : QString());
    const std::string shown = ToWindows1252(fitting).value_or(whole);
    ShowNote(shown.c_str());
    PlaceControlNoteInside(widget, fitting);
    std::function<void()> clicked = std::move(action);
    // Without an offer, a shortened text replaces the given action with the message box. With one,
    // the caller's action stays even when the text was cut.
    if (offer == nullptr && shown != whole) {
        const QPointer<QWidget> alive = widget;
        // The click comes after this call has returned: the text is therefore held as a copy, and
        // the widget is checked before the window object is used.
        clicked = [this, alive, whole] {
            if (alive) {
                MessageBox(whole.c_str(), nullptr, MB_OK);
            }
        };
    }
    KeepControlNoteUntilInput(widget->window(), fitting, std::move(clicked));
}

void TWindow::HideNote(const char* text) {
    if (GetHandle() != nullptr) {
        KeepControlNote(GetHandle()->window(), FromWindows1252(text != nullptr ? text : ""), 0);
    }
}

void TWindow::UpdateWindow() {
    QWidget* widget = GetHandle() != nullptr ? GetHandle()->window() : nullptr;
    if (widget == nullptr) {
        return;
    }
    constexpr auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                           QEventLoop::X11ExcludeTimers;
    // A window system maps a new window a moment after it is shown.
    constexpr int MapMilliseconds = 500;
    QElapsedTimer waited;
    waited.start();
    QCoreApplication::processEvents(flags);
    // Polls every 2 ms until the window is exposed; after 500 ms painting goes ahead anyway.
    while (widget->windowHandle() != nullptr && !widget->windowHandle()->isExposed() &&
           waited.elapsed() < MapMilliseconds) {
        QThread::msleep(2);
        QCoreApplication::processEvents(flags);
    }
    // Draws at once, where update() would only queue a paint event.
    widget->repaint();
    QCoreApplication::processEvents(flags);
}

void TWindow::SetFocus() {
    if (GetHandle() != nullptr) {
        GetHandle()->setFocus(Qt::OtherFocusReason);
    }
}

bool TWindow::EnableWindow(bool enable) {
    if (GetHandle() == nullptr) {
        return false;
    }
    // Qt also counts a widget as disabled when its parent is.
    const bool wasDisabled = !GetHandle()->isEnabled();
    GetHandle()->setEnabled(enable);
    return wasDisabled;
}

bool TWindow::IsWindow() const {
    return GetHandle() != nullptr;
}

long TWindow::SendMessage(unsigned message, unsigned wParam, long lParam) {
    switch (message) {
    case WM_CLOSE:
        EvClose();
        return 0;
    case WM_COMMAND:
        // The code is the high word: lParam 0x00030005 gives 3.
        DispatchCommand(static_cast<int>(wParam),
                        static_cast<unsigned>((static_cast<unsigned long>(lParam) >> 16) & 0xFFFF));
        return 0;
    default:
        return 0;
    }
}

int TWindow::MessageBox(const char* text, const char* caption, unsigned type) {
    return ::MessageBox(this, text, caption, type);
}

bool TWindow::DispatchCommand(int id, unsigned code) {
    // The virtual call picks the derived class's table.
    return GetResponseTable().Dispatch(*this, id, code);
}

const TResponseTable TWindow::Responses{nullptr, {}};
