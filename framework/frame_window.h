#pragma once
// TFrameWindow: a top-level window with a caption, a menu bar and one client
// window that fills it. With shrink-to-client the frame fits its client
// exactly. Attr.Style decides the frame: without WS_THICKFRAME it cannot be
// resized, without WS_MAXIMIZEBOX it cannot be maximized. A close request
// (the close button, WM_CLOSE, the session's end) asks MayClose, which asks
// the client, and closes the frame only when it agrees.

#include <string>

#include "window.h"

class TApplication;
class FrameWidget;
class TMenu;

class TFrameWindow : public TWindow {
public:
    // The frame owns the client from here on.
    TFrameWindow(TWindow* parent, const char* title, TWindow* client, bool shrinkToClient = false);
    ~TFrameWindow() override;

    // By resource name; loaded when the window is created.
    bool AssignMenu(const char* menuName);
    // By resource name, from the program's own resources.
    bool SetIcon(TApplication* module, const char* iconName);

    TMenu* GetMenu() const override;

    // Creates the window: the menu, the client (whose WindowReady runs) and
    // the frame around it; shows it when Attr.Style has WS_VISIBLE.
    bool Create();
    // Closes the window without asking; the application's loop ends when it
    // is the main window.
    void Destroy();
    bool IsClosed() const { return Closed; }

    // A menu command: the client's response tables first, then the frame's.
    void Command(int id);

protected:
    void EvClose() override;

private:
    // The steps of Create.
    void CreateMenuBar(FrameWidget& widget);
    bool CreateClient(FrameWidget& widget);

    TWindow* Client;
    bool ShrinkToClient;
    std::string Title;
    std::string MenuName;
    std::string IconName;
    std::unique_ptr<TMenu> Menu;
    bool Closed = false;
};
