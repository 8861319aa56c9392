/*
 * Runs the program from building its windows to its exit status. Stop signals go to RequestClose,
 * which closes the main window, cancels a start-up dialog or leaves ClosePending set; the hook
 * that Run installs repeats a pending request when a modal window has ended. The session manager's
 * request is answered separately, by asking the main window directly. EndProgram records the
 * status and stops the loop, and the main window's closing leads there through FrameClosed.
 */
#include "application.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QSessionManager>
#include <QTimer>

#include "dialog.h"
#include "frame_window.h"
#include "internal/dialog_widget.h"
#include "internal/modal_tracker.h"
#include "internal/qt_application.h"
#include "internal/secret_clipboard.h"
#include "internal/stop_signals.h"

namespace {

// Set by the newest constructor and cleared only by that object's destructor, so destroying an
// older application leaves a newer one current.
TApplication* CurrentApplication = nullptr;

} // namespace

TApplication::TApplication(const char*) {
    EnsureQtApplication();
    CurrentApplication = this;
}

TApplication::~TApplication() {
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
    if (window != MainWindow) {
        delete MainWindow;
        MainWindow = window;
    }
}

void TApplication::EndProgram(int status) {
    Status = status;
    Ending = true;
    // During BuildWindows there is no loop yet; Ending alone then keeps Run from creating the main
    // window.
    if (Loop != nullptr) {
        Loop->exit(0);
    }
}

void TApplication::FrameClosed(TFrameWindow* frame) {
    if (frame == MainWindow) {
        // Status is passed back unchanged, so a code set by an earlier EndProgram survives the
        // closing of the frame.
        EndProgram(Status);
    }
}

void TApplication::RequestClose() {
    const bool noMainWindow = MainWindow == nullptr || MainWindow->GetHandle() == nullptr;
    if (ModalTracker::Depth() > 0) {
        // With no main window yet the open dialog is the program: cancel it,
        // as soon as no message box stands over it (that is answered first).
        auto* dialog = dynamic_cast<DialogWidget*>(QApplication::activeModalWidget());
        if (noMainWindow && dialog != nullptr && dialog->Owner() != nullptr) {
            // Cleared first, since the ended hook would otherwise repeat the request once the
            // cancelled dialog is gone.
            ClosePending = false;
            dialog->Owner()->EndDialog(IDCANCEL);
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

int TApplication::Run() {
    QApplication& qt = EnsureQtApplication();
    Ending = false;
    Status = 0;
    ClosePending = false;
    StopSignals::Install([this] { RequestClose(); });
    ModalTracker::SetEndedHook([this] {
        if (ClosePending) {
            RequestClose();
        }
    });
#if QT_CONFIG(sessionmanager)
    const QMetaObject::Connection session = QObject::connect(
        &qt, &QGuiApplication::commitDataRequest, [this](QSessionManager& manager) {
            if (MainWindow == nullptr || MainWindow->IsClosed()) {
                return;
            }
            // The main window's close check may have to ask the user, so the session's end is
            // refused while a modal window is open or interaction is not allowed.
            if (ModalTracker::Depth() > 0 || !manager.allowsInteraction()) {
                manager.cancel();
                return;
            }
            const bool agreed = MainWindow->MayClose();
            // Gives back the interaction that allowsInteraction obtained, whatever the answer was,
            // so that other programs of the session can have their turn.
            manager.release();
            if (agreed) {
                MainWindow->Destroy();
            } else {
                manager.cancel();
            }
        });
#else
    (void)qt;
#endif

    BuildWindows();
    // Ending is tested again after Create, because an EndProgram call made in there finds no loop
    // to stop; a loop entered afterwards would miss it.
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
    ModalTracker::SetEndedHook(nullptr);
    StopSignals::Uninstall();
    // A password copied in this run does not outlive it.
    ClearSecretClipboard(true);
    return Status;
}

TBusyCursor::TBusyCursor() {
    if (QApplication::instance() != nullptr) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Qt stacks override cursors, so the destructor may restore only if this object has set
        // one.
        Shown = true;
    }
}

TBusyCursor::~TBusyCursor() {
    if (Shown && QApplication::instance() != nullptr) {
        QApplication::restoreOverrideCursor();
    }
}
