#pragma once
// TWindow: what every Wardlock window has in common, with the old window
// system's operations on it. Texts are 8-bit Windows-1252 and NUL-terminated.
// The C++ object and its window live apart: the object exists before its
// window is created and may be read after the window is gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "response_table.h"
#include "window_constants.h"

class QWidget;
class TApplication;
class TMenu;
struct TFrameworkAccess;

struct TWindowAttr {
    // WS_* bits; a frame reads them when it creates its window.
    std::uint32_t Style = 0;
    // The control ID of a child control.
    int Id = 0;
};

class TWindow {
public:
    explicit TWindow(TWindow* parent);
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;
    // Deletes the child objects that are still registered with it.
    virtual ~TWindow();

    TWindow* GetParent() const { return Parent; }
    // The application object, or nullptr when none exists.
    TApplication* GetApplication() const;

    // Run once when the window and its controls exist.
    virtual void WindowReady();
    // Run once the client of a frame is on the screen (after WindowReady).
    virtual void WindowShown() {}
    // The close query: true lets the window close. By default every child
    // window is asked.
    virtual bool MayClose();

    // Copies at most size - 1 bytes and a terminator; returns the bytes copied.
    int GetWindowText(char* buffer, int size) const;
    int GetWindowTextLength() const;
    void SetWindowText(const char* text);
    void SetCaption(const char* text) { SetWindowText(text); }
    // The name a screen reader says for the window (Windows-1252). A
    // template's edits and lists are named by the static text to their left;
    // this names one that has none.
    void SetAccessibleName(const char* text);
    void SetFocus();
    // Returns true when the window was disabled before the call.
    bool EnableWindow(bool enable);
    // True while the window exists.
    bool IsWindow() const;
    // The window's menu bar; nullptr when it has none.
    virtual TMenu* GetMenu() const { return nullptr; }

    // WM_CLOSE (the close request) and WM_COMMAND (wParam: ID, lParam: the
    // notification code in its high word) are handled; 0 for anything else.
    long SendMessage(unsigned message, unsigned wParam = 0, long lParam = 0);
    int MessageBox(const char* text, const char* caption = nullptr, unsigned type = MB_OK);
    // A short note (Windows-1252) beside the window for a few seconds, without
    // a beep. It is painted before the call returns, so that it is seen even
    // when the program is about to block.
    void ShowNote(const char* text);
    // The same note for `seconds`, unless another note takes its place,
    // inside the window itself (at its bottom, or its top where a list's
    // current row is), so that it hides no menu or button meanwhile.
    void ShowNote(const char* text, int seconds);
    // The same note inside the window, kept until the user acts in the window
    // after it appeared (a key, a click) rather than for a time. It covers no
    // more than it needs: a text longer than four lines shows its first
    // sentence, and a click on the note shows the whole text in a message box.
    // With an `offer` ("Click here to …"), the note ends in it and a click
    // runs `action` instead.
    void ShowLastingNote(const char* text, const char* offer = nullptr,
                         std::function<void()> action = {});
    // Takes the note away now, when it still says `text`.
    void HideNote(const char* text);
    // Paints the window now, before work that blocks it; input and the
    // stop-signal pipe wait.
    void UpdateWindow();

    // A command or notification for this window, through its response tables;
    // false when no table handles it.
    bool DispatchCommand(int id, unsigned code);

    static const TResponseTable Responses;
    virtual const TResponseTable& GetResponseTable() const { return Responses; }

    TWindowAttr Attr;

    // The framework's widget for this window, nullptr while none exists.
    QWidget* GetHandle() const;

protected:
    // WM_CLOSE. A plain window does nothing; a dialog cancels; a frame asks
    // MayClose and closes when it agrees.
    virtual void EvClose() {}

private:
    friend struct TFrameworkAccess;
    struct TPeer;

    TWindow* Parent;
    std::vector<TWindow*> Children;
    std::unique_ptr<TPeer> Peer;
};
