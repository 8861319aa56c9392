#pragma once
// The steps of answering a program that pastes from a selection we own, the
// same for wardlock-cli's `clip` and for the window: the text forms written
// straight from the locked buffer, the list of them and the hint, the reply
// property, the SelectionNotify, and xcb's output queue overwritten once a
// secret has gone through it. Which requests to answer (TIMESTAMP), and
// refusing the rest, is the caller's.

#include "clip_text.h"

#include <xcb/xcb.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The longest secret an answer carries: the overwrite of xcb's queue covers
// this much.
inline constexpr std::size_t MaxSecretAnswerBytes = 1024;

// The atoms every owner answers with.
struct SelectionAtoms {
    xcb_atom_t Clipboard = XCB_ATOM_NONE;
    xcb_atom_t Utf8String = XCB_ATOM_NONE;
    xcb_atom_t Utf8Text = XCB_ATOM_NONE; // the MIME type of UTF-8 text
    xcb_atom_t Text = XCB_ATOM_NONE;
    xcb_atom_t Targets = XCB_ATOM_NONE;
    xcb_atom_t Timestamp = XCB_ATOM_NONE;
    xcb_atom_t Hint = XCB_ATOM_NONE;    // PasswordManagerHint
    xcb_atom_t Scratch = XCB_ATOM_NONE; // on the owner's own window, for the overwrite
};

struct AtomName {
    std::string_view Name;
    xcb_atom_t* Atom;
};

inline constexpr std::size_t SelectionAtomCount = 8;
// The names of `atoms`' members, to intern with a caller's own.
std::array<AtomName, SelectionAtomCount> SelectionAtomNames(SelectionAtoms& atoms);

// Interns every name in one round trip. A name the server did not answer
// stays XCB_ATOM_NONE; false when any did not.
bool InternAtoms(xcb_connection_t* connection, std::span<const AtomName> names);

// The secret in its two text forms: views of locked memory, never copied.
struct SecretForms {
    std::string_view Utf8;
    std::string_view Latin1;
    bool HasLatin1 = false; // false: the secret holds a character Latin-1 lacks
};
SecretForms FormsOf(const ClipText& clip);

// Answers a request for a text form (UTF8_STRING, the UTF-8 MIME type,
// STRING, TEXT) from `forms`. False, with nothing sent, for another target,
// or for STRING where the secret has no Latin-1 form: the caller answers or
// refuses it.
bool AnswerSecretText(xcb_connection_t* connection, const SelectionAtoms& atoms,
                      const xcb_selection_request_event_t& request, const SecretForms& forms);

// Answers TARGETS with the forms the secret is offered in (STRING only where
// it has a Latin-1 form; TIMESTAMP, which the caller answers), and the
// clipboard managers' hint with its value. False, with nothing sent, for
// another target.
bool AnswerAboutSecret(xcb_connection_t* connection, const SelectionAtoms& atoms,
                       const xcb_selection_request_event_t& request, const SecretForms& forms);

// Answers with `count` items of `format` bits that are no secret.
void AnswerWithData(xcb_connection_t* connection, const xcb_selection_request_event_t& request,
                    xcb_atom_t type, std::uint8_t format, std::size_t count, const void* data);

// Tells the requestor that no answer comes.
void RefuseRequest(xcb_connection_t* connection, const xcb_selection_request_event_t& request);
