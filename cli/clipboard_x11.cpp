/*
 * Holds one X connection and window through the life of a clipboard offer. Connect must come
 * first, then Take, which stores the server time that Answer later compares requests with, then
 * Serve, which loops over events until the deadline, a new owner or a lost connection. Between
 * Take and Serve the process may fork: the parent calls HandOver, and the child goes on with the
 * same connection.
 */
#include "clipboard_x11.h"

#include "wipe.h"

#include <poll.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// Connections handed to a child stay reachable here: the process that hands
// one over exits soon and must not close it. Plain pointers in static storage,
// which no destructor clears at exit (a leak checker looks after destructors).
constexpr std::size_t HandOverSlots = 16;
xcb_connection_t* HandedOver[HandOverSlots] = {};
// Slots in use. Once all 16 are taken, HandOver drops the pointer without storing it; the
// connection stays open all the same.
std::size_t HandedOverCount = 0;

// xcb allocates replies and events with malloc, so they must go back through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

constexpr std::string_view WindowName = "wardlock-cli clip";

// Every copy of the field that goes through xcb's queue is overwritten.
static_assert(ClipCapacity <= MaxSecretAnswerBytes);

// Rounded up: 0.3 ms left gives 1, not 0, so Serve neither ends early nor spins on zero waits. A
// deadline already past gives 0.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

} // namespace

X11Clipboard::~X11Clipboard() {
    Close();
}

// Clearing the pointer lets the destructor run after an explicit Close without disconnecting
// twice.
void X11Clipboard::Close() {
    if (Connection != nullptr) {
        xcb_disconnect(Connection);
        Connection = nullptr;
    }
}

// With the pointer cleared, the destructor has nothing to close in this process.
void X11Clipboard::HandOver() {
    if (Connection != nullptr) {
        if (HandedOverCount < HandOverSlots) {
            HandedOver[HandedOverCount++] = Connection;
        }
        Connection = nullptr;
    }
}

Status X11Clipboard::Connect(const std::string& display) {
    int screenNumber = 0;
    Connection = xcb_connect(display.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(Connection) != 0) {
        xcb_disconnect(Connection);
        Connection = nullptr;
        return Status::Failure("the X display \"" + display + "\" could not be opened");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    // Steps to the screen the display name asks for. With one screen and number 1, a single step
    // leaves rem at 0 and the check below refuses it.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return Status::Failure("the X display \"" + display + "\" has no such screen");
    }
    Window = xcb_generate_id(Connection);
    // ServerTime depends on this mask: without it no PropertyNotify would arrive and its wait
    // would not end.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(Connection, XCB_COPY_FROM_PARENT, Window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    return InternAtoms();
}

Status X11Clipboard::InternAtoms() {
    const auto wanted = SelectionAtomNames(Names);
    if (!::InternAtoms(Connection, wanted)) {
        return Status::Failure("the X server did not answer");
    }
    return Status::Ok();
}

// A property change on our own window comes back with the server's time.
Status X11Clipboard::ServerTime() {
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, Window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(WindowName.size()),
                        WindowName.data());
    // The request must leave xcb's buffer before the wait, or the server has nothing to answer.
    // Other events that arrive meanwhile are discarded.
    xcb_flush(Connection);
    while (true) {
        const Reply<xcb_generic_event_t> event(xcb_wait_for_event(Connection));
        if (!event) {
            return Status::Failure("the X server closed the connection");
        }
        if ((event->response_type & ~0x80) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window == Window) {
                Time = notify->time;
                return Status::Ok();
            }
        }
    }
}

Status X11Clipboard::Take() {
    if (Status timed = ServerTime(); !timed) {
        return timed;
    }
    // This request has no reply of its own, and the server ignores it without an error if its time
    // is out of date, so the owner is asked for afterwards.
    xcb_set_selection_owner(Connection, Window, Names.Clipboard, Time);
    const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        Connection, xcb_get_selection_owner(Connection, Names.Clipboard), nullptr));
    if (!owner || owner->owner != Window) {
        return Status::Failure("the X server did not give the clipboard to wardlock-cli");
    }
    return Status::Ok();
}

// False covers a lost connection as well as a new owner.
bool X11Clipboard::Serve(const ClipText& clip, std::chrono::steady_clock::time_point deadline) {
    pollfd watched{xcb_get_file_descriptor(Connection), POLLIN, 0};
    while (xcb_connection_has_error(Connection) == 0) {
        // Events may wait in xcb's queue already, read with an earlier reply.
        while (const Reply<xcb_generic_event_t> event{xcb_poll_for_event(Connection)}) {
            if (Handle(*event, clip)) {
                return false;
            }
            // An answer's library calls, resolved at their first use, leave
            // saved registers (the text among them) below this frame.
            WipeUnusedStack();
        }
        // Worked out afresh on each round, so a poll cut short by a signal or an event doesn't
        // stretch the deadline.
        const int wait = MillisecondsUntil(deadline);
        if (wait == 0) {
            return true;
        }
        watched.revents = 0;
        static_cast<void>(::poll(&watched, 1, wait));
    }
    return false;
}

bool X11Clipboard::Handle(const xcb_generic_event_t& event, const ClipText& clip) {
    // The top bit marks events sent by another client with SendEvent; masked off, they are handled
    // like the server's own.
    switch (event.response_type & ~0x80) {
    case XCB_SELECTION_CLEAR:
        return reinterpret_cast<const xcb_selection_clear_event_t&>(event).selection ==
               Names.Clipboard;
    case XCB_SELECTION_REQUEST:
        Answer(reinterpret_cast<const xcb_selection_request_event_t&>(event), clip);
        return false;
    default:
        return false;
    }
}

// Each path ends in an answer or a refusal, since the requester waits for one.
void X11Clipboard::Answer(const xcb_selection_request_event_t& request, const ClipText& clip) {
    // A request from before the selection was taken was meant for an earlier owner: with Time
    // 5000, one stamped 4999 is refused and one stamped 5000 served. XCB_CURRENT_TIME carries no
    // time to compare and is let through.
    const bool inTime = request.time == XCB_CURRENT_TIME || request.time >= Time;
    if (request.selection != Names.Clipboard || !inTime) {
        RefuseRequest(Connection, request);
        return;
    }
    const SecretForms forms = FormsOf(clip);
    // The second call runs only if the first did not take the request, so no request is answered
    // twice.
    if (AnswerSecretText(Connection, Names, request, forms) ||
        AnswerAboutSecret(Connection, Names, request, forms)) {
        return;
    }
    if (request.target == Names.Timestamp) {
        // One 32-bit item: the time stored by ServerTime.
        AnswerWithData(Connection, request, XCB_ATOM_INTEGER, 32, 1, &Time);
        return;
    }
    RefuseRequest(Connection, request);
}
