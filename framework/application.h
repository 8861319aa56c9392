#pragma once
// TApplication: the program's run. Run calls BuildWindows (which may run
// modal dialogs and must set the main window, or end the program), creates
// and shows the main window, and runs the message loop until the main window
// closes; its result is the exit status. While it runs, SIGTERM, SIGHUP,
// SIGINT and the desktop session's end become a close request of the main
// window, made once no modal window is open.

#include <functional>
#include <vector>

class QEventLoop;
class QSessionManager;
class TFrameWindow;

// The busy cursor over every window of the program while it lives: for a
// wait that blocks the windows.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool Shown = false;
};

class TApplication {
public:
    explicit TApplication(const char* name = nullptr);
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;
    // Deletes the main window.
    virtual ~TApplication();

    int Run();

    // The 3-D control look: Qt's "Windows" style on a grey palette.
    void EnableCtl3d(bool enable = true);

    // Takes ownership; deletes a main window set before.
    void SetMainWindow(TFrameWindow* window);
    TFrameWindow* GetMainWindow() const { return MainWindow; }

    // Ends the run with this exit status: at once when called from
    // BuildWindows (no window is created), or by ending the message loop.
    void EndProgram(int status);
    bool IsEnding() const { return Ending; }

    // A close request of the main window, as the end of the session makes it.
    // Waits while a modal window is open; with no main window yet, it cancels
    // the open dialog.
    void RequestClose();

    // Runs `then` once no modal window is open, first ending every one that
    // is: a dialog with IDCANCEL, a message box with Cancel, else No, else
    // OK (the answers that change nothing). At once when none is open.
    void EndModalWindows(std::function<void()> then);

    // For Qt's own command-line options; call before the first TApplication.
    static void SetArguments(int argc, char** argv);
    // The application object that exists, or nullptr.
    static TApplication* Current();

    // For the framework: the frame's window has closed.
    void FrameClosed(TFrameWindow* frame);

protected:
    // Builds the main window before the message loop.
    virtual void BuildWindows() {}

private:
    TFrameWindow* MainWindow = nullptr;
    bool Ending = false;
    bool ClosePending = false;
    std::vector<std::function<void()>> AfterModal; // EndModalWindows' `then`s
    void EndTopModalWindow();
    // The desktop session ends: asked as a close request, answered at once.
    void SessionEnding(QSessionManager& manager);
    void ModalEnded();
    int ExitStatus = 0; // what Run returns
    QEventLoop* Loop = nullptr;
};
