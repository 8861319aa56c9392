#pragma once
// What the window says when pass.dat changed under it: the question before a
// save that cannot merge, and the note while it waits for its user. One home
// for these sentences, beside the save's failure sentences.

#include "file_session.h"

#include <cstdint>
#include <string>

enum class ChangeMoment : std::uint8_t {
    BeforeSave, // a Yes/No question: save this list over (or as) the file?
    WhileOpen,  // a note beside the list; a merge is told with its details
};

// `check` is any change but None (and, before a save, but Merged).
std::string FileChangeSentence(const FileCheck& check, ChangeMoment moment);

// A file that no longer opens with the window's password, at a save with
// nothing of the window's own to keep.
std::string LeftAsItIsSentence();

// The dialog of a save that finds pass.dat opening with another master
// password: what happened, and what typing that password does.
std::string OtherPasswordSentence();

// Behind the note of a save that merged under that password.
std::string PasswordTakenSentence();
