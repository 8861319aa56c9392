/*
 * Carries one run of the program from building its windows to its exit status, and turns close
 * requests from outside into an orderly close. Run installs the signal and modal hooks, then
 * blocks in an event loop that EndProgram leaves. A request that cannot be met yet is kept in
 * ClosePending, and ModalEnded makes it again when a modal window ends. Callbacks that need all
 * modal windows gone wait in AfterModal while those windows are ended one at a time, from the top.
 */
#include "application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QSessionManager>
#include <QTimer>

#include "dialog.h"
#include "frame_window.h"
#include "internal/dialog_widget.h"
#include "internal/message_box_widget.h"
#include "internal/modal_tracker.h"
#include "internal/qt_application.h"
#include "internal/secret_clipboard.h"
#include "internal/stop_signals.h"

namespace {

TApplication* CurrentApplication = nullptr;

// The open modal dialog when it stands for the whole program (a locked
// window's password dialog), else nullptr.
TDialog* StandingDialog() {
    // With no modal window open, or a message box on top, the cast gives nullptr and so does the
    // function.
    auto* dialog = dynamic_cast<DialogWidget*>(QApplication::activeModalWidget());
    return dialog != nullptr && dialog->Owner() != nullptr && dialog->Owner()->EndsOnCloseRequest
               ? dialog->Owner()
               : nullptr;
}

} // namespace

TApplication::TApplication(const char*) {
    EnsureQtApplication();
    CurrentApplication = this;
}

TApplication::~TApplication() {
    // Current() still answers while the main window is being deleted.
    delete MainWindow;
    if (CurrentApplication == this) {
        CurrentApplication = nullptr;
    }
}

TApplication* TApplication::Current() {
    return CurrentApplication;
}

void TApplication::SetArguments(int argc, char** argv) {
    SetQtArguments(argc, argv);
}

void TApplication::EnableCtl3d(bool enable) {
    SetClassicLook(enable);
}

void TApplication::SetMainWindow(TFrameWindow* window) {
    // Setting the same window again must not delete it.
    if (window != MainWindow) {
        delete MainWindow;
        MainWindow = window;
    }
}

void TApplication::EndProgram(int status) {
    ExitStatus = status;
    Ending = true;
    // Loop is null while BuildWindows runs; Ending alone then keeps Run from creating the main
    // window. The loop's own exit code is not used: the status travels in ExitStatus.
    if (Loop != nullptr) {
        Loop->exit(0);
    }
}

void TApplication::FrameClosed(TFrameWindow* frame) {
    if (frame == MainWindow) {
        // Passes the present status back, so closing the window does not overwrite one that
        // EndProgram set before.
        EndProgram(ExitStatus);
    }
}

void TApplication::RequestClose() {
    const bool noMainWindow = MainWindow == nullptr || MainWindow->GetHandle() == nullptr;
    if (ModalTracker::Depth() > 0) {
        // With no main window yet the open dialog is the program: cancel it,
        // as soon as no message box stands over it (that is answered first).
        // So is a dialog that stands for it (a locked window's).
        auto* dialog = dynamic_cast<DialogWidget*>(QApplication::activeModalWidget());
        TDialog* standing = StandingDialog();
        if (dialog != nullptr && dialog->Owner() != nullptr && noMainWindow) {
            standing = dialog->Owner();
        }
        if (standing != nullptr) {
            // Cleared before the dialog ends, because its end reaches ModalEnded, which would
            // otherwise make the same request a second time.
            ClosePending = false;
            standing->EndDialog(IDCANCEL);
            return;
        }
        ClosePending = true;
        return;
    }
    if (noMainWindow) {
        // Between the gate and the main window: it closes once it is there.
        ClosePending = true;
        return;
    }
    ClosePending = false;
    if (!MainWindow->IsClosed()) {
        MainWindow->SendMessage(WM_CLOSE);
    }
}

void TApplication::SessionEnding(QSessionManager& manager) {
    if (MainWindow == nullptr || MainWindow->IsClosed()) {
        return;
    }
    // A dialog that stands for the program is asked through the frame, and ended.
    TDialog* standing = ModalTracker::Depth() == 1 ? StandingDialog() : nullptr;
    // The session manager wants its answer before this returns, so the request cannot wait as in
    // RequestClose: if the user cannot be asked now, the logout is cancelled.
    if (standing == nullptr && (ModalTracker::Depth() > 0 || !manager.allowsInteraction())) {
        manager.cancel();
        return;
    }
    const bool agreed = MainWindow->MayClose();
    // Once MayClose has answered, other programs may have their turn to ask the user.
    manager.release();
    if (!agreed) {
        manager.cancel();
        return;
    }
    if (standing != nullptr) {
        standing->EndDialog(IDCANCEL);
    }
    MainWindow->Destroy();
}

int TApplication::Run() {
    QApplication& qt = EnsureQtApplication();
    Ending = false;
    ExitStatus = 0;
    ClosePending = false;
    // Both hooks are in place before BuildWindows, which may run modal dialogs of its own: a
    // signal that comes during one must already reach RequestClose.
    StopSignals::Install([this] { RequestClose(); });
    ModalTracker::SetEndedHook([this] { ModalEnded(); });
#if QT_CONFIG(sessionmanager)
    const QMetaObject::Connection session =
        QObject::connect(&qt, &QGuiApplication::commitDataRequest,
                         [this](QSessionManager& manager) { SessionEnding(manager); });
#else
    (void)qt;
#endif

    BuildWindows();
    // Ending is tested on both sides of Create, since the program may be ended while the windows
    // are built or while the main window is being created.
    if (!Ending && MainWindow != nullptr && MainWindow->Create() && !Ending &&
        !MainWindow->IsClosed()) {
        QEventLoop loop;
        Loop = &loop;
        if (ClosePending) {
            // Asked to stop while the main window was being made.
            QTimer::singleShot(0, [this] { RequestClose(); });
        }
        loop.exec();
        Loop = nullptr;
    }

#if QT_CONFIG(sessionmanager)
    QObject::disconnect(session);
#endif
    // The hooks hold `this`, so they are taken out before Run returns.
    ModalTracker::SetEndedHook(nullptr);
    StopSignals::Uninstall();
    // A password copied in this run does not outlive it.
    ClearSecretClipboard(true);
    return ExitStatus;
}

void TApplication::ModalEnded() {
    // Each ending leads to the next: with two windows open, the first end leaves depth 1 and ends
    // the second, whose end leaves depth 0 and runs the callbacks.
    if (ModalTracker::Depth() > 0 && !AfterModal.empty()) {
        EndTopModalWindow();
        return;
    }
    if (ModalTracker::Depth() == 0 && !AfterModal.empty()) {
        std::vector<std::function<void()>> waiting;
        // The list is emptied before the calls: a callback may open a dialog or call
        // EndModalWindows, which comes back here, and must neither run twice nor change the vector
        // being walked.
        waiting.swap(AfterModal);
        for (const std::function<void()>& then : waiting) {
            then();
        }
    }
    if (ClosePending) {
        RequestClose();
    }
}

void TApplication::EndModalWindows(std::function<void()> then) {
    if (ModalTracker::Depth() == 0) {
        then();
        return;
    }
    AfterModal.push_back(std::move(then));
    EndTopModalWindow();
}

// Ends the top window alone, because an outer dialog's nested loop cannot return before the inner
// one has; ModalEnded calls again for the next.
void TApplication::EndTopModalWindow() {
    QWidget* top = QApplication::activeModalWidget();
    if (auto* dialog = dynamic_cast<DialogWidget*>(top); dialog != nullptr) {
        if (dialog->Owner() != nullptr) {
            dialog->Owner()->EndDialog(IDCANCEL);
        }
        return;
    }
    if (auto* box = dynamic_cast<MessageBoxWidget*>(top); box != nullptr) {
        for (const int answer : {IDCANCEL, IDNO, IDOK}) {
            if (QAbstractButton* button = box->ButtonFor(answer)) {
                button->click();
                return;
            }
        }
    }
}

TBusyCursor::TBusyCursor() {
    if (QApplication::instance() != nullptr) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        Shown = true;
    }
}

TBusyCursor::~TBusyCursor() {
    // Override cursors form a stack, so a restore without a matching set would take away another
    // object's cursor.
    if (Shown && QApplication::instance() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}
