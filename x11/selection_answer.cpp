#include "selection_answer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// xcb_send_event sends this many bytes of the event it is given, whatever
// the event's own size.
constexpr std::size_t SentEventSize = 32;

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// An obsolete client names no property: the target stands for it.
xcb_atom_t ReplyProperty(const xcb_selection_request_event_t& request) {
    return request.property != xcb_atom_t{XCB_ATOM_NONE} ? request.property : request.target;
}

void WriteProperty(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                   xcb_atom_t type, std::uint8_t format, std::size_t count, const void* data) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor,
                        ReplyProperty(request), type, format, static_cast<std::uint32_t>(count),
                        data);
}

// `property` XCB_ATOM_NONE: refused.
void Notify(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
            xcb_atom_t property) {
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    std::array<char, SentEventSize> event{};
    static_assert(sizeof notify <= event.size());
    std::memcpy(event.data(), &notify, sizeof notify);
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event.data());
    xcb_flush(connection);
}

// libxcb copies a small request into its output queue and leaves it there
// after sending: as many zeros, sent from the queue's start as the secret
// was, take the same place. They go to a property of the owner's own window.
void OverwriteQueue(xcb_connection_t* connection, xcb_window_t own, xcb_atom_t scratch,
                    std::size_t size) {
    static constexpr std::array<char, MaxSecretAnswerBytes> Zeros{};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, own, scratch, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::min(size, Zeros.size())), Zeros.data());
    xcb_delete_property(connection, own, scratch);
    xcb_flush(connection);
}

struct TextAnswer {
    xcb_atom_t Type = XCB_ATOM_NONE; // none: not a text form this secret is given in
    std::string_view Bytes;
};

// ICCCM: STRING is Latin-1, and TEXT lets the owner choose: Latin-1 where it
// holds the text, as the oldest clients expect, UTF-8 otherwise.
TextAnswer TextFormFor(xcb_atom_t target, const SelectionAtoms& atoms, const SecretForms& forms) {
    if (target == XCB_ATOM_STRING || (target == atoms.Text && forms.HasLatin1)) {
        return forms.HasLatin1 ? TextAnswer{XCB_ATOM_STRING, forms.Latin1} : TextAnswer{};
    }
    if (target == atoms.Utf8String || target == atoms.Text) {
        return {atoms.Utf8String, forms.Utf8};
    }
    if (target == atoms.Utf8Text) {
        return {atoms.Utf8Text, forms.Utf8};
    }
    return {};
}

} // namespace

std::array<AtomName, SelectionAtomCount> SelectionAtomNames(SelectionAtoms& atoms) {
    return {{
        {"CLIPBOARD", &atoms.Clipboard},
        {"UTF8_STRING", &atoms.Utf8String},
        {Utf8TextType, &atoms.Utf8Text},
        {"TEXT", &atoms.Text},
        {"TARGETS", &atoms.Targets},
        {"TIMESTAMP", &atoms.Timestamp},
        {PasswordManagerHint, &atoms.Hint},
        {"_WARDLOCK_SCRATCH", &atoms.Scratch},
    }};
}

bool InternAtoms(xcb_connection_t* connection, std::span<const AtomName> names) {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(names.size());
    for (const AtomName& name : names) {
        cookies.push_back(xcb_intern_atom(
            connection, 0, static_cast<std::uint16_t>(name.Name.size()), name.Name.data()));
    }
    bool all = true;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
            xcb_intern_atom_reply(connection, cookies[i], nullptr));
        *names[i].Atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        all = all && reply != nullptr;
    }
    return all;
}

bool AnswerSecretText(xcb_connection_t* connection, const SelectionAtoms& atoms,
                      const xcb_selection_request_event_t& request, const SecretForms& forms) {
    const TextAnswer answer = TextFormFor(request.target, atoms, forms);
    if (answer.Type == XCB_ATOM_NONE) {
        return false;
    }
    // An empty queue first, so that the secret lands at its start.
    xcb_flush(connection);
    WriteProperty(connection, request, answer.Type, 8, answer.Bytes.size(), answer.Bytes.data());
    Notify(connection, request, ReplyProperty(request));
    OverwriteQueue(connection, request.owner, atoms.Scratch, answer.Bytes.size());
    return true;
}

SecretForms FormsOf(const ClipText& clip) {
    return {clip.Utf8View(), clip.Latin1View(), clip.HasLatin1};
}

bool AnswerAboutSecret(xcb_connection_t* connection, const SelectionAtoms& atoms,
                       const xcb_selection_request_event_t& request, const SecretForms& forms) {
    if (request.target == atoms.Targets) {
        std::vector<xcb_atom_t> targets = {atoms.Targets,  atoms.Timestamp, atoms.Utf8String,
                                           atoms.Utf8Text, atoms.Text,      atoms.Hint};
        if (forms.HasLatin1) {
            targets.push_back(XCB_ATOM_STRING);
        }
        AnswerWithData(connection, request, XCB_ATOM_ATOM, 32, targets.size(), targets.data());
        return true;
    }
    if (request.target == atoms.Hint) {
        AnswerWithData(connection, request, atoms.Hint, 8, PasswordManagerHintValue.size(),
                       PasswordManagerHintValue.data());
        return true;
    }
    return false;
}

void AnswerWithData(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                    xcb_atom_t type, std::uint8_t format, std::size_t count, const void* data) {
    WriteProperty(connection, request, type, format, count, data);
    Notify(connection, request, ReplyProperty(request));
}

void RefuseRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request) {
    Notify(connection, request, XCB_ATOM_NONE);
}
