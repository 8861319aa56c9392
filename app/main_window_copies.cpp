// The conflict copies of pass.dat that a sync tool leaves beside it, as the
// main window offers them: looked for at the start and whenever the folder
// changes, each asked about once a run, merged into the list, and removed
// only once the merged list is saved.

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "conflict_copies.h"
#include "conflict_copy_sentence.h"
#include "copy_question_sentence.h"
#include "damage_sentence.h"
#include "dirty_flag.h"
#include "entry_buffer.h"
#include "failure_sentence.h"
#include "file_merge.h"
#include "file_system_ops.h"
#include "file_versions.h"
#include "main_window.h"
#include "other_password_dialog.h"
#include "question_dialog.h"
#include "wipe_guard.h"

bool TMainWindow::LookForCopies(bool fileFirst) {
    if (SavingNow) {
        return false;
    }
    if (Locked) {
        CopiesWhileLocked = true; // offered once the list is open again
        return true;
    }
    try {
        for (;;) {
            std::vector<ConflictCopy> copies;
            if (!FindConflictCopies(DataFileName, copies)) {
                return true; // a folder that cannot be listed offers nothing
            }
            std::erase_if(copies, [this](const ConflictCopy& copy) {
                return CopiesAsked.contains(copy.Name);
            });
            if (copies.empty()) {
                return true;
            }
            // The pass.dat that a sync tool brings with its copy is taken in
            // first (once it is quiet), so the copy merges into a list that
            // stands on it, and its note tells against that.
            if (fileFirst && !DataFileChanged()) {
                return false;
            }
            // Asked once a run: Not Now waits for the next start.
            CopiesAsked.insert(copies.front().Name);
            TQuestionDialog question(this, "DIALOG_CONFLICT_COPY", CopyQuestionSentence(copies));
            if (question.Execute() == IDOK) {
                MergeCopy(copies.front());
            }
        }
    } catch (const std::bad_alloc&) {
        return true; // the list is as it was; the copy is offered again at the next start
    }
}

bool TMainWindow::TellCopyUnopened(const ConflictCopy& copy, const CopyOpening& opening) {
    // Quoted, as the copy's other sentences name it: its name may hold spaces.
    const std::string name = "\"" + NameInWindows1252(copy.Name) + "\"";
    std::string text;
    if (!opening.Check.IsMatch()) {
        text = FailureSentence(name, opening.Check, ShownIn::MessageBox);
    } else if (!opening.Read) {
        text = FailureSentence(name, FileAction::Read, opening.Read, ShownIn::MessageBox);
    } else if (IsDamaged(opening.Read)) {
        // Its partial block would be lost with it once it is removed.
        text = DamagedFileRefusedSentence(name, "it was left as it is.");
    } else {
        return false;
    }
    MessageBox(text.c_str(), nullptr, MB_OK);
    return true;
}

void TMainWindow::MergeCopy(const ConflictCopy& copy) {
    SecretBuffer<MasterPasswordSize> password;
    password.Assign(MasterPassword.Span());
    CopyOpening opening = OpenConflictCopy(copy.Path, password.Span());
    if (opening.Check.Outcome == PasswordCheckOutcome::WrongPassword) {
        TOtherPasswordDialog dialog(this, "DIALOG_COPY_PASSWORD", copy.Path,
                                    CopyPasswordSentence(copy));
        if (dialog.Execute() != IDOK) {
            return; // the dialog told why, or the user cancelled: offered at the next start
        }
        password.Assign(dialog.Password.Span());
        opening = OpenConflictCopy(copy.Path, password.Span());
    }
    if (TellCopyUnopened(copy, opening)) {
        return;
    }
    // The file's own entries: the list may hold edits not saved yet.
    const EntryBuffer loaded = Session->LoadedEntries(MasterPassword.Span());
    const MergeSide ours{Session->LoadedImage().View(), loaded.View(),
                         Session->BasePassword(MasterPassword.Span()), ModifiedNsOf(DataFileName)};
    CopyMerge merge;
    KeepSelectionWhile([&] {
        merge = MergeConflictCopy(PassList, ours, opening, password.Span(),
                                  FileVersions::For(DataFileName));
        return !merge.NothingNew;
    });
    // Of two master passwords pass.dat keeps the newer where the versions
    // show which it is; otherwise which one is the user's to say.
    TMergedCopy merged{copy, std::move(merge)};
    const CopyPasswordAge age =
        std::strncmp(password.Data(), MasterPassword.Data(), MasterPasswordSize) == 0
            ? CopyPasswordAge::Same // the window's own, new since the file was loaded
            : merged.Merge.Password;
    const bool copysTaken = age == CopyPasswordAge::Newer;
    merged.CopysPasswordTaken = copysTaken;
    merged.NewerPasswordKnown = copysTaken || age == CopyPasswordAge::Older;
    merged.OtherPassword = age != CopyPasswordAge::Same && !merged.NewerPasswordKnown;
    if (copysTaken) {
        // The file on disk still opens with the old one, until the save.
        Session->PasswordChanging(MasterPassword.Span());
        SetPassword(password.Data());
    } else if (merged.Merge.NothingNew && DirtyFlag == 0) {
        // pass.dat as it stands holds all the copy does: nothing to save first.
        RemoveCopy(merged);
        return;
    }
    MergedCopies.push_back(std::move(merged));
    Session->CopyMergedIntoList();
    DirtyFlag = 1;
    SaveCommand(); // a save that does not happen now leaves the copy for a later one
}

void TMainWindow::RemoveMergedCopies() {
    std::vector<TMergedCopy> done;
    done.swap(MergedCopies);
    for (const TMergedCopy& merged : done) {
        RemoveCopy(merged);
    }
}

void TMainWindow::RemoveCopy(const TMergedCopy& merged) {
    if (merged.OtherPassword) {
        MessageBox(CopyKeptUnderOtherPasswordNote(merged.Copy, merged.Merge).c_str(), nullptr,
                   MB_OK);
        return;
    }
    const bool removed = CurrentFileSystemOps().RemoveFile(merged.Copy.Path.c_str()) == 0;
    const std::string note =
        merged.NewerPasswordKnown
            ? CopyMergedUnderNewerPasswordNote(merged.Copy, merged.Merge, removed,
                                               merged.CopysPasswordTaken)
            : CopyMergedNote(merged.Copy, merged.Merge, removed);
    MessageBox(note.c_str(), nullptr, MB_OK);
}
