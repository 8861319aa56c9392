#include "internal/x11_selection.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "internal/secret_clipboard.h"

namespace {

xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

class SelectionAnswer : public QAbstractNativeEventFilter {
public:
    explicit SelectionAnswer(xcb_connection_t* connection)
        : Connection(connection), Clipboard(Intern(connection, "CLIPBOARD")),
          Utf8String(Intern(connection, "UTF8_STRING")), Text(Intern(connection, "TEXT")),
          Scratch(Intern(connection, "_WARDLOCK_SCRATCH")) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) {
            return false;
        }
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        if (request->selection != Clipboard || !SecretOnClipboard()) {
            return false;
        }
        if (request->target == Utf8String) {
            Answer(*request, Utf8String, HeldSecretUtf8());
            return true;
        }
        if (request->target == XCB_ATOM_STRING || request->target == Text) {
            // ICCCM: STRING is Latin-1, and TEXT may be answered as STRING.
            Answer(*request, XCB_ATOM_STRING, HeldSecretLatin1());
            return true;
        }
        return false;
    }

private:
    void Answer(const xcb_selection_request_event_t& request, xcb_atom_t type,
                std::string_view bytes);
    // The request with the secret went through xcb's output queue: write as
    // many zeros over the same place, to a property of Wardlock's own window.
    void OverwriteQueue(xcb_window_t own, std::size_t size);

    xcb_connection_t* Connection;
    xcb_atom_t Clipboard, Utf8String, Text, Scratch;
};

void SelectionAnswer::Answer(const xcb_selection_request_event_t& request, xcb_atom_t type,
                             std::string_view bytes) {
    // Obsolete clients name no property: the target stands for it.
    const xcb_atom_t property =
        request.property != xcb_atom_t{XCB_ATOM_NONE} ? request.property : request.target;
    // An empty queue first, so that the secret lands at its start.
    xcb_flush(Connection);
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, request.requestor, property, type, 8,
                        static_cast<std::uint32_t>(bytes.size()), bytes.data());
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    std::array<char, 32> event{};
    // An event is sent as 32 bytes, whatever its own size.
    static_assert(sizeof notify <= 32);
    std::memcpy(event.data(), &notify, sizeof notify);
    xcb_send_event(Connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(Connection);
    OverwriteQueue(request.owner, bytes.size());
}

void SelectionAnswer::OverwriteQueue(xcb_window_t own, std::size_t size) {
    static const std::array<char, 1024> zeros{};
    xcb_change_property(Connection, XCB_PROP_MODE_REPLACE, own, Scratch, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::min(size, zeros.size())), zeros.data());
    xcb_delete_property(Connection, own, Scratch);
    xcb_flush(Connection);
}

} // namespace

void WatchX11Selection() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    auto* x11 =
        qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return;
    }
    // Kept to the end, as the application is.
    static auto* const answer = new SelectionAnswer(x11->connection());
    QCoreApplication::instance()->installNativeEventFilter(answer);
}
