// The secret's answer to a selection request, asked for by a requestor of the
// test's own on a private Xvfb: where the answer lands and what the
// notification says.

#include "selection_answer.h"
#include "x_display.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace {

// A time other than XCB_CURRENT_TIME, which is 0, so an answer that fills in the current time
// instead of echoing the request's own fails the check on the notification.
constexpr xcb_timestamp_t RequestTime = 12345;
// The same text in two encodings, so the bytes read back tell which form was written: é takes two
// bytes here (8 in all) and one in Latin1 (7 in all). The hyphen also ends the hex escape; a
// letter from a to f there would be read as part of it.
const std::string Utf8 = "p\xc3\xa9-Mail";
const std::string Latin1 = "p\xe9-Mail";

// xcb hands over replies and events as malloc'd blocks that the caller owns, so they go back
// through free, not delete.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The next event of `kind`, or nothing within a few seconds.
Reply<xcb_generic_event_t> WaitFor(xcb_connection_t* connection, std::uint8_t kind) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        // Drains what is queued before sleeping, because poll() sees only the socket and not the
        // events xcb has already read from it. Events of another kind are dropped here and cannot
        // be waited for later.
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection)}) {
            // The top bit marks an event sent by another client with SendEvent, as a selection's
            // notification is: 31 arrives as 0x9F, and the mask makes it 31 again.
            if ((event->response_type & 0x7F) == kind) {
                return event;
            }
        }
        // Sleeps 100 ms at most, so the deadline above is looked at even when nothing arrives. The
        // result does not matter, since the next round asks xcb either way.
        pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
        static_cast<void>(::poll(&watched, 1, 100));
    }
    return nullptr;
}

// An unmapped window that serves as an address: one owns the selection, the other receives the
// property and the notification. An input-only window must have depth 0 and no border, which
// XCB_COPY_FROM_PARENT and the 0 before the class give. The request is only queued here.
xcb_window_t MakeWindow(xcb_connection_t* connection) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    return window;
}

struct AnswerCase {
    const char* Name;
    const char* Target;
    bool NamesProperty; // false: a client from before the selection rules
    // When false, the secret is offered without a Latin-1 form, and TEXT is expected to come back
    // as UTF-8.
    bool HasLatin1;
    std::string Type; // of the property read back
    std::string Bytes;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.Name;
}

// xclip always names a property and never looks at the notification's time:
// these are the answers the paste tests do not reach.
// clang-format off
const AnswerCase Cases[] = {
    {"NamedProperty", "UTF8_STRING", true, true, "UTF8_STRING", Utf8},
    {"NoPropertyNamedTheTargetStandsForIt", "UTF8_STRING", false, true, "UTF8_STRING", Utf8},
    {"NoPropertyNamedTextInLatin1", "TEXT", false, true, "STRING", Latin1},
    {"NoPropertyNamedTextInUtf8WithoutLatin1", "TEXT", false, false, "UTF8_STRING", Utf8},
};
// clang-format on

class SelectionAnswerTest : public ::testing::TestWithParam<AnswerCase> {
protected:
    // A skip or a failed ASSERT leaves SetUp early and the test body does not run, but TearDown
    // still does. That is why both connections start as null and are checked there.
    void SetUp() override {
        if (!Display.Ready()) {
            GTEST_SKIP() << "Xvfb is needed";
        }
        // Two connections make the owner and the requestor separate clients, each with its own
        // event queue. xcb_connect reports failure through xcb_connection_has_error and not by a
        // null pointer.
        Owner = xcb_connect(nullptr, nullptr);
        Requestor = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(Owner), 0);
        ASSERT_EQ(xcb_connection_has_error(Requestor), 0);
        // Atoms has to be filled before Atoms.Clipboard is used below. Atom numbers belong to the
        // server, not to a connection, so the requestor can use them as well.
        const auto names = SelectionAtomNames(Atoms);
        ASSERT_TRUE(InternAtoms(Owner, names));
        OwnerWindow = MakeWindow(Owner);
        RequestorWindow = MakeWindow(Requestor);
        xcb_set_selection_owner(Owner, OwnerWindow, Atoms.Clipboard, XCB_CURRENT_TIME);
        // Waiting for this reply also makes sure that the server has handled the window and the
        // ownership request queued before it. Without that, the conversion sent on the other
        // connection could arrive while the selection had no owner.
        const Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            Owner, xcb_get_selection_owner(Owner, Atoms.Clipboard), nullptr));
        ASSERT_TRUE(owner && owner->owner == OwnerWindow);
    }
    void TearDown() override {
        if (Requestor != nullptr) {
            xcb_disconnect(Requestor);
        }
        if (Owner != nullptr) {
            xcb_disconnect(Owner);
        }
    }

    // Interns one name on the requestor's side. The row points at the local variable, which
    // InternAtoms fills before it is returned.
    xcb_atom_t Atom(const std::string& name) {
        xcb_atom_t atom = XCB_ATOM_NONE;
        const AtomName row[] = {{name, &atom}};
        EXPECT_TRUE(InternAtoms(Requestor, row));
        return atom;
    }
    // The reply's name has no terminator, so its length is passed along. A failed lookup gives an
    // empty string, which matches none of the expected types.
    std::string AtomText(xcb_atom_t atom) {
        const Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(Requestor, xcb_get_atom_name(Requestor, atom), nullptr));
        return name ? std::string(xcb_get_atom_name_name(name.get()),
                                  xcb_get_atom_name_name_length(name.get()))
                    : "";
    }

    XDisplay Display;
    xcb_connection_t* Owner = nullptr;
    xcb_connection_t* Requestor = nullptr;
    xcb_window_t OwnerWindow = XCB_WINDOW_NONE;
    xcb_window_t RequestorWindow = XCB_WINDOW_NONE;
    SelectionAtoms Atoms;
};

TEST_P(SelectionAnswerTest, AnswersWhereTheRequestorLooks) {
    const AnswerCase& c = GetParam();
    const xcb_atom_t target = Atom(c.Target);
    const xcb_atom_t asked = c.NamesProperty ? Atom("_WARDLOCK_PASTED") : xcb_atom_t{XCB_ATOM_NONE};
    // The server turns this into a SelectionRequest event for the owner's window, carrying the
    // same target, property and time.
    xcb_convert_selection(Requestor, RequestorWindow, Atoms.Clipboard, target, asked, RequestTime);
    // xcb buffers requests, and the wait below only watches Owner, so without the flush the
    // request could stay unsent until the wait ran out.
    xcb_flush(Requestor);

    const Reply<xcb_generic_event_t> request = WaitFor(Owner, XCB_SELECTION_REQUEST);
    ASSERT_TRUE(request);
    const auto& asRequest = *reinterpret_cast<const xcb_selection_request_event_t*>(request.get());
    const SecretForms forms{Utf8, c.HasLatin1 ? std::string_view(Latin1) : std::string_view(),
                            c.HasLatin1};
    // Nothing below flushes Owner, so the answer has to have left that connection when this call
    // returns.
    ASSERT_TRUE(AnswerSecretText(Owner, Atoms, asRequest, forms));

    const Reply<xcb_generic_event_t> event = WaitFor(Requestor, XCB_SELECTION_NOTIFY);
    ASSERT_TRUE(event);
    const auto& notify = *reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
    // A requestor that named no property looks under the target's own atom, so a TEXT request is
    // answered in a property called TEXT, whatever type its value has.
    const xcb_atom_t property = c.NamesProperty ? asked : target;
    EXPECT_EQ(notify.requestor, RequestorWindow);
    EXPECT_EQ(notify.selection, Atoms.Clipboard);
    EXPECT_EQ(notify.target, target);
    EXPECT_EQ(notify.time, RequestTime);
    EXPECT_EQ(notify.property, property);

    // Asking for any type returns the value even when its type is not the expected one, so the
    // checks below can show both. The length counts units of four bytes, so the limit reaches four
    // times MaxSecretAnswerBytes.
    const Reply<xcb_get_property_reply_t> read(
        xcb_get_property_reply(Requestor,
                               xcb_get_property(Requestor, 0, RequestorWindow, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, MaxSecretAnswerBytes),
                               nullptr));
    ASSERT_TRUE(read);
    EXPECT_EQ(AtomText(read->type), c.Type);
    EXPECT_EQ(std::string(static_cast<const char*>(xcb_get_property_value(read.get())),
                          xcb_get_property_value_length(read.get())),
              c.Bytes);
}

// The case's name becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, SelectionAnswerTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
