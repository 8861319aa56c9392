#pragma once
// What the window asks and tells about a sync tool's conflict copy of
// pass.dat that it offers to merge into its list (the copy found and its
// tool in the words of conflict_copy_sentence.h; what the merge did in those
// of merge_note.h). Message-box texts, in Windows-1252.

#include "conflict_copies.h"
#include "file_merge.h"

#include <span>
#include <string>

// `copies` (at least one, oldest first, none asked about yet in this run):
// which was found, and whether to merge the first.
std::string CopyQuestionSentence(std::span<const ConflictCopy> copies);

// The copy does not open with the window's master password.
std::string CopyPasswordSentence(const ConflictCopy& copy);

// The merge was saved; the copy was then removed, or could not be (`removed`
// false). Throws std::bad_alloc.
std::string CopyMergedNote(const ConflictCopy& copy, const CopyMerge& merge, bool removed);
// The same for a copy that opened with another master password: it is kept.
std::string CopyKeptUnderOtherPasswordNote(const ConflictCopy& copy, const CopyMerge& merge);
// The same when the versions showed which of the two master passwords is
// newer, and pass.dat has it: the copy's (`copysTaken`) or its own.
std::string CopyMergedUnderNewerPasswordNote(const ConflictCopy& copy, const CopyMerge& merge,
                                             bool removed, bool copysTaken);
