/*
 * Words what a renewed look at pass.dat found, for one of two moments. BeforeSave makes a question
 * out of it, since a save may overwrite what another program did; WhileOpen makes a short note
 * that mostly says a save will ask first. FileChangeSentence chooses between them by ChangeMoment,
 * and the remaining functions give fixed texts for what follows.
 */
#include "file_change_sentence.h"

#include "failure_sentence.h"
#include "merge_note.h"

namespace {

std::string BeforeSave(const FileCheck& check) {
    switch (check.Change) {
    case FileChange::PasswordChanged:
        return "pass.dat has been changed by another program and no longer opens with the "
               "master password it was opened with. Nothing was saved.\n\nSave this list over "
               "it? Its entries and its master password would be lost.";
    case FileChange::Damaged:
        return "pass.dat has been changed by another program and is now damaged. Nothing was "
               "saved.\n\nSave this list over it? Whatever it holds now would be lost.";
    case FileChange::Cut:
        // Leaves out the warning of loss that the damaged case carries, because what remains is
        // only the beginning of the file this window had opened.
        return "pass.dat has been cut short by another program (an interrupted copy, or a full "
               "disk): it holds only the beginning of the file that was opened. Nothing was "
               "saved.\n\nSave this list over it?";
    case FileChange::Missing:
        return "pass.dat has been moved or deleted by another program. Nothing was "
               "saved.\n\nSave this list as a new pass.dat?";
    // None and Merged have no question of their own; if passed, they would end in the text below
    // for a failed read, so callers ask only about a change that stands in the way of the save.
    case FileChange::None:
    case FileChange::Merged:
    case FileChange::Unreadable:
        break;
    }
    // ReasonText gives the cause without the step or a full stop, so it fits in the middle of the
    // sentence.
    return "pass.dat could not be read again before saving: " + ReasonText(check.Reason) +
           ". Nothing was saved.\n\nSave this list over it? Whatever it holds now would be lost.";
}

std::string WhileOpen(const FileCheck& check) {
    switch (check.Change) {
    case FileChange::None:
        // An empty string means there is nothing to tell.
        return {};
    case FileChange::Merged:
        // The only change already dealt with: the note describes the merge kept in check.Merge and
        // announces no question.
        return MergeNote(check.Merge, MergeNoteKind::Live);
    case FileChange::PasswordChanged:
        return "pass.dat was changed by another program and no longer opens with this master "
               "password; a save will ask first.";
    case FileChange::Damaged:
    // Both are told alike here; the difference matters only in the question before a save, where
    // BeforeSave words them apart.
    case FileChange::Cut:
        return "pass.dat was changed by another program and is now damaged; a save will ask "
               "first.";
    case FileChange::Missing:
        return "pass.dat was moved or deleted by another program; a save will ask first.";
    case FileChange::Unreadable:
        break;
    }
    return "pass.dat cannot be read now: " + ReasonText(check.Reason) + "; a save will ask first.";
}

} // namespace

std::string FileChangeSentence(const FileCheck& check, ChangeMoment moment) {
    return moment == ChangeMoment::BeforeSave ? BeforeSave(check) : WhileOpen(check);
}

std::string LeftAsItIsSentence() {
    return "pass.dat has been changed by another program since it was opened. It was left as it "
           "is.";
}

// Asks for the password and also says what typing it leads to: the file's new password stays and
// the window changes over to it. PasswordTakenSentence states the same result as done, so the two
// texts must keep agreeing.
std::string OtherPasswordSentence() {
    return "pass.dat has been changed by another program and now opens with another master "
           "password. Nothing was saved.\n\nType that password to keep both sets of changes. "
           "pass.dat keeps that password, and this window uses it from now on.";
}

std::string PasswordTakenSentence() {
    return "pass.dat keeps the master password the other program gave it; this window uses it "
           "from now on.";
}
