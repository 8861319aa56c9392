#pragma once
// The X11 side of `clip`: owning the CLIPBOARD selection and answering the
// programs that paste from it, through libxcb. One window of our own, never
// shown, owns the selection; the X server forgets the selection when that
// window's connection closes, so ending the process clears what it served.

#include "clipboard.h"
#include "selection_answer.h"
#include "status.h"

#include <xcb/xcb.h>

#include <chrono>
#include <string>

class X11Clipboard {
public:
    X11Clipboard() = default;
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // Connects to `display` (DISPLAY) and makes the window that will own the
    // selection.
    Status Connect(const std::string& display);

    // Takes the CLIPBOARD selection for `clip`, with a timestamp of the
    // server's as the selection rules ask, and checks that the server agrees.
    Status Take();

    // Answers paste requests with `clip` until `deadline`, or until another
    // program takes the selection. True when the deadline ended it.
    bool Serve(const ClipText& clip, std::chrono::steady_clock::time_point deadline);

    // For the process that hands the connection to a child: it is left open
    // (closing would shut the socket the child serves on) and never used again.
    void HandOver();

    // Closes the connection, which lets go of the selection if it is still ours.
    void Close();

private:
    Status InternAtoms();
    Status ServerTime();
    // True when the selection went to another owner.
    bool Handle(const xcb_generic_event_t& event, const ClipText& clip);
    void Answer(const xcb_selection_request_event_t& request, const ClipText& clip);

    xcb_connection_t* Connection = nullptr;
    xcb_window_t Window = XCB_WINDOW_NONE;
    xcb_timestamp_t Time = XCB_CURRENT_TIME; // when we took the selection
    SelectionAtoms Names;                    // CLIPBOARD, the forms, the scratch property
};
