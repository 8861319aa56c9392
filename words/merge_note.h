#pragma once
// The words that tell the user what a merge did: after a save that merged
// the other program's changes in, and in the window when the list took them
// in without saving. Plain sentences; account names quoted.

#include "data_file.h"
#include "entry_merge.h"
#include "failure_sentence.h"

#include <cstdint>
#include <span>
#include <string>

enum class MergeNoteKind : std::uint8_t {
    Saved, // "pass.dat had been changed by another program. Both sets of changes were kept. …"
    Live,  // "pass.dat was changed by another program; the list now shows its changes. …"
    // A sync tool's conflict copy merged into the data file (file_merge.h),
    // after a sentence of the caller's that names the copy: "The copy added
    // 1 account. This account was changed both in pass.dat and in the copy; …"
    Copy,
    // The same when no version both came from was known: "No earlier version
    // of pass.dat is known to compare the two with, so every entry of both is
    // kept. The copy added 2 accounts. …"
    CopyWithoutBase,
};

// The first sentence for the kind, then what the other program did, then
// every conflict by kind, then the accounts the merge made appear twice that
// no conflict sentence named already; empty for a copy's note with nothing to
// tell. `file` is the data file the copy sentences name. The account names
// are the file's Windows-1252 in a message box, UTF-8 on a terminal
// (ShownIn::ErrorLine). Throws std::bad_alloc.
std::string MergeNote(const EntryMerge& merge, MergeNoteKind kind,
                      const std::string& file = DataFileName, ShownIn where = ShownIn::MessageBox);

// The same for several merges told at once (those shown in the window since
// the last save, and the save's own): their counts added up, their conflicts
// in turn, each doubled name once.
std::string MergeNote(std::span<const EntryMerge> merges, MergeNoteKind kind,
                      const std::string& file = DataFileName, ShownIn where = ShownIn::MessageBox);

// Two versions of one account that a merge kept, until the user settles
// them: `here` names this window's version, `there` the other program's (the
// same name unless one of them renamed it). Account names in Windows-1252.
//
// The settle dialog's question: "Two versions of "ab" are kept: one from this
// window and one from the other program. Choose which to keep."
std::string KeptTwiceQuestion(const std::string& here, const std::string& there);
// Beside the list when one of the two rows is selected (`thisWindows`: the
// row of this window's version): "This "ab" is this window's version; the
// other "ab" is the other program's."
std::string KeptTwiceRowSentence(const std::string& here, const std::string& there,
                                 bool thisWindows);
// The end of the live note of a merge that kept two versions, and of the
// note that says whose a row is; a click on the note opens the settle dialog.
std::string SettleOfferSentence();
// Behind the note of a save whose merge kept two versions of an account.
std::string SettleMenuSentence();
