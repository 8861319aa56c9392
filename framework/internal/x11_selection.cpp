#include "internal/x11_selection.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include "internal/secret_clipboard.h"
#include "internal/secret_copy.h"
#include "selection_answer.h"

namespace {

// Every copy of the secret that goes through xcb's queue is overwritten.
static_assert(ClipCapacity <= MaxSecretAnswerBytes);

class SelectionAnswer : public QAbstractNativeEventFilter {
public:
    explicit SelectionAnswer(xcb_connection_t* connection) : Connection(connection) {
        // An atom the server did not give stays none and matches no request.
        const auto names = SelectionAtomNames(Atoms);
        static_cast<void>(InternAtoms(connection, names));
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) {
            return false;
        }
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        const ClipText* held = HeldSecret();
        if (request->selection != Atoms.Clipboard || !SecretOnClipboard() || held == nullptr) {
            return false;
        }
        const SecretForms forms = FormsOf(*held);
        if (AnswerSecretText(Connection, Atoms, *request, forms) ||
            AnswerAboutSecret(Connection, Atoms, *request, forms)) {
            return true;
        }
        if (request->target == Atoms.Timestamp) {
            return false; // Qt knows when it took the selection
        }
        // Anything else Qt would make from its own conversions (MULTIPLE
        // among them), and STRING without a Latin-1 form: refused.
        RefuseRequest(Connection, *request);
        return true;
    }

private:
    xcb_connection_t* Connection;
    SelectionAtoms Atoms;
};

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
