/*
 * Builds the window's message-box texts about a conflict copy by joining sentences from
 * conflict_copy_sentence.h and merge_note.h with the fixed question or request around them. The
 * three notes that follow a merge share MergedNote, which first says what became of the copy and
 * then what the merge changed; two of them add a sentence about the master password. A copy's name
 * put in here goes through NameInWindows1252 first, so the joined text stays in one encoding.
 */
#include "copy_question_sentence.h"

#include "conflict_copy_sentence.h"
#include "failure_sentence.h"
#include "merge_note.h"

std::string CopyQuestionSentence(std::span<const ConflictCopy> copies) {
    return ConflictCopySentence(DataFileName, copies, ShownIn::MessageBox) +
           "\n\nMerge it into this list? Wardlock then saves pass.dat and removes the copy. Not "
           "Now asks again at the next start.";
}

std::string CopyPasswordSentence(const ConflictCopy& copy) {
    return "\"" + NameInWindows1252(copy.Name) +
           "\" does not open with this master password. Type the master password it was saved "
           "with to merge it.";
}

namespace {

// `nothingNew` chooses only the opening sentence and may differ from merge.NothingNew: a copy
// whose entries brought nothing can still have brought a newer master password.
std::string MergedNote(const ConflictCopy& copy, const CopyMerge& merge, bool removed,
                       bool nothingNew) {
    std::string text = CopyMergedSentence(DataFileName, NameInWindows1252(copy.Name), nothingNew,
                                          removed ? CopyMergeEnd::Removed : CopyMergeEnd::Kept);
    // Tests the merge's own flag, not the parameter: whatever the opening says, there are no entry
    // changes to describe.
    if (merge.NothingNew) {
        return text;
    }
    const std::string details = MergeNote(
        merge.Merge, merge.BaseKnown ? MergeNoteKind::Copy : MergeNoteKind::CopyWithoutBase);
    // The joining space is added only when details follow, so a note without them has no trailing
    // blank.
    return details.empty() ? text : text + " " + details;
}

} // namespace

std::string CopyMergedNote(const ConflictCopy& copy, const CopyMerge& merge, bool removed) {
    return MergedNote(copy, merge, removed, merge.NothingNew);
}

std::string CopyMergedUnderNewerPasswordNote(const ConflictCopy& copy, const CopyMerge& merge,
                                             bool removed, bool copysTaken) {
    // A newer master password taken is news, whatever the entries.
    return MergedNote(copy, merge, removed, merge.NothingNew && !copysTaken) + " " +
           NewerPasswordSentence(DataFileName, copysTaken, false);
}

std::string CopyKeptUnderOtherPasswordNote(const ConflictCopy& copy, const CopyMerge& merge) {
    // Passing false for `removed` makes the opening say "and kept", which the password sentence
    // after it then explains.
    return CopyMergedNote(copy, merge, false) + " " +
           CopyUnderOtherPasswordSentence(DataFileName, NameInWindows1252(copy.Name),
                                          ShownIn::MessageBox);
}
