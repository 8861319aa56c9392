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

std::string CopyMergedNote(const ConflictCopy& copy, const CopyMerge& merge, bool removed) {
    std::string text =
        CopyMergedSentence(DataFileName, NameInWindows1252(copy.Name), merge.NothingNew,
                           removed ? CopyMergeEnd::Removed : CopyMergeEnd::Kept);
    if (merge.NothingNew) {
        return text;
    }
    const std::string details = MergeNote(
        merge.Merge, merge.BaseKnown ? MergeNoteKind::Copy : MergeNoteKind::CopyWithoutBase);
    return details.empty() ? text : text + " " + details;
}

std::string CopyKeptUnderOtherPasswordNote(const ConflictCopy& copy, const CopyMerge& merge) {
    return CopyMergedNote(copy, merge, false) + " " +
           CopyUnderOtherPasswordSentence(DataFileName, NameInWindows1252(copy.Name),
                                          ShownIn::MessageBox);
}
