// pass.dat and pass.ini as the main window reads and writes them, and the
// close query that decides whether to save.

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "application.h"
#include "damage_sentence.h"
#include "dirty_flag.h"
#include "entry_merge.h"
#include "failure_sentence.h"
#include "file_change_sentence.h"
#include "file_quiet.h"
#include "file_reading.h"
#include "file_watcher.h"
#include "kept_file_names.h"
#include "left_alone_sentence.h"
#include "list_box.h"
#include "main_window.h"
#include "merge_note.h"
#include "other_password_dialog.h"
#include "pass_list.h"
#include "settings.h"
#include "wipe_guard.h"

DataFileResult TMainWindow::LoadDataFile() {
    return Session->DecodeInto(PassList, MasterPassword.Span());
}

DataFileResult TMainWindow::WriteThroughSession(SaveKind kind) {
    return Session->Commit(MasterPassword.Span(), PassList, kind);
}

bool TMainWindow::LoadData() {
    const DataFileResult loaded = LoadDataFile();
    int exitStatus = UnreadableDataFileStatus;
    switch (loaded.Outcome) {
    case DataFileOutcome::Ok:
        if (IsDamaged(loaded)) {
            // Said now; the file as it is is kept aside before a save replaces it.
            // The copy's name before its random part.
            Session->KeepDamagedCopyAs(KeptCopyStemNow(KeptCopy::Damaged));
            const std::string text = DamagedFileSentence(DataFileName, loaded, ShownIn::MessageBox,
                                                         Session->DamagedCopyName());
            MessageBox(text.c_str(), nullptr, MB_OK);
        }
        return true;
    case DataFileOutcome::OutOfMemory:
        // A half-loaded list saved over the file would lose entries: stop here.
        exitStatus = OutOfMemoryStatus;
        break;
    case DataFileOutcome::Missing: // gone since the password check: never an empty list
    case DataFileOutcome::IoFailed:
    case DataFileOutcome::CipherFailed:
    case DataFileOutcome::ListFull:
    case DataFileOutcome::Exists:
    case DataFileOutcome::ChangedMeanwhile:
        // Going on with an empty list would overwrite the user's entries at
        // the first save.
        break;
    }
    const std::string text =
        FailureSentence(DataFileName, FileAction::Read, loaded, ShownIn::MessageBox);
    MessageBox(text.c_str(), nullptr, MB_OK);
    if (TApplication* application = GetApplication()) {
        application->EndProgram(exitStatus);
    }
    return false;
}

Status TMainWindow::BeginSave() {
    // The wait for the other writer blocks the window; say why first.
    std::optional<TBusyCursor> busy;
    const auto waitingWith = [this, &busy](const std::string& note) {
        return [this, &busy, note] {
            busy.emplace();
            ListBox->ShowNote(note.c_str());
        };
    };
    Status begun = Session->Begin(
        waitingWith(LockWaitSentence(DataFileName, ShownIn::MessageBox)), DefaultLockWait,
        waitingWith(StillWrittenSentence(DataFileName, ShownIn::MessageBox)));
    // Once a run; a note, not a box: the lock is held until the save is done.
    static bool toldNoFileLocks = false;
    if (begun && !Session->LockFile().empty() && !toldNoFileLocks) {
        SaveNote = NoFileLocksSentence(DataFileName, Session->LockFile());
        ListBox->ShowNote(SaveNote.c_str(), SaveNoteSeconds);
        toldNoFileLocks = true;
    }
    return begun;
}

bool TMainWindow::MaySaveOver(const FileCheck& check) {
    // Yes would lose what the other program's file holds: Enter and Escape say No.
    const bool losesTheirs = check.Change == FileChange::PasswordChanged ||
                             check.Change == FileChange::Damaged ||
                             check.Change == FileChange::Unreadable;
    const std::string text = FileChangeSentence(check, ChangeMoment::BeforeSave);
    const unsigned type = MB_YESNO | MB_ICONQUESTION | (losesTheirs ? MB_DEFBUTTON2 : 0);
    return MessageBox(text.c_str(), "Save", type) == IDYES;
}

TMainWindow::TSaveChoice TMainWindow::MergeUnderItsPassword(const FileCheck& check,
                                                            std::vector<EntryMerge>& merges) {
    TOtherPasswordDialog dialog(this, "DIALOG_OTHER_PASSWORD", DataFileName,
                                OtherPasswordSentence(), &Session->ReadImage());
    switch (dialog.Execute()) {
    case IDOK:
        break;
    case IDC_SAVE_OVER:
        return MaySaveOver(check) ? TSaveChoice::Save : TSaveChoice::Stop;
    default: // Cancel, or three wrong passwords: nothing is saved
        return TSaveChoice::Stop;
    }
    FileCheck merged = ReconcileShown([&] {
        return Session->ReconcileUnder(PassList, MasterPassword.Span(), dialog.Password.Span());
    });
    if (merged.Change != FileChange::Merged) {
        return Decide(merged, merges); // damaged behind a header that opens: asked as such
    }
    // The file keeps the password the other program gave it, and so does the window.
    SetPassword(dialog.Password.Data());
    TookTheirPassword = true;
    merges.push_back(std::move(merged.Merge));
    return TSaveChoice::Save;
}

TMainWindow::TSaveChoice TMainWindow::Decide(const FileCheck& check,
                                             std::vector<EntryMerge>& merges) {
    if (check.Change == FileChange::None || check.Change == FileChange::Merged) {
        // Untouched, the list is the file as it stands (after a merge, the other
        // program's alone): writing it again would only make a newer copy of the
        // same entries, which a sync tool would let win over a real edit elsewhere.
        return DirtyFlag == 0 ? TSaveChoice::LeaveAlone : TSaveChoice::Save;
    }
    if (check.Change == FileChange::PasswordChanged) {
        if (DirtyFlag != 0) {
            return MergeUnderItsPassword(check, merges);
        }
        // Nothing of this window's to keep: the other program's file stays.
        MessageBox(LeftAsItIsSentence().c_str(), nullptr, MB_OK);
        return TSaveChoice::LeaveAlone;
    }
    // Gone, cut, damaged or unreadable: the window's list may be the only copy
    // left, edited or not, so the user decides.
    if (MaySaveOver(check)) {
        return check.Change == FileChange::Missing ? TSaveChoice::SaveAsNew : TSaveChoice::Save;
    }
    return DirtyFlag == 0 ? TSaveChoice::LeaveAlone : TSaveChoice::Stop;
}

bool TMainWindow::KeepDamagedCopy() {
    const std::string name = Session->DamagedCopyName();
    if (Status kept = Session->KeepDamagedCopy(); !kept) {
        // Named as last tried: the one told at load may have been taken.
        const std::string text =
            DamagedCopyFailedSentence(DataFileName, Session->DamagedCopyName(), kept);
        MessageBox(text.c_str(), nullptr, MB_OK);
        return false;
    }
    if (const std::string& kept = Session->DamagedCopyKeptAs(); !name.empty() && kept != name) {
        const std::string text = DamagedCopyMovedSentence(DataFileName, name, kept);
        MessageBox(text.c_str(), nullptr, MB_OK);
    }
    return true;
}

void TMainWindow::ShowMergedList(const TPassListEntry* selected) {
    const int row = ListBox->GetSelIndex();
    RefreshList();
    int index = -1;
    for (std::size_t i = 0; selected != nullptr && i < PassList.Count(); ++i) {
        if (SameEntry(PassList.EntryAt(i), *selected)) {
            index = static_cast<int>(i);
            break;
        }
        if (index < 0 && std::strcmp(PassList.EntryAt(i).account, selected->account) == 0) {
            index = static_cast<int>(i);
        }
    }
    if (index < 0 && PassList.Count() > 0) {
        index = std::clamp(row, 0, static_cast<int>(PassList.Count()) - 1);
    }
    ListBox->SetSelIndex(index);
}

// Reads the file again under the lock and compares it with the base; a
// merge is shown at once, the selection kept on the same entry.
FileCheck TMainWindow::CheckBeforeSave(const Status& begun, std::vector<EntryMerge>& merges) {
    if (!begun) {
        return FailedReadCheck(begun);
    }
    FileCheck check =
        ReconcileShown([this] { return Session->Reconcile(PassList, MasterPassword.Span()); });
    if (check.Change == FileChange::Merged) {
        merges.push_back(std::move(check.Merge));
    }
    return check;
}

FileCheck TMainWindow::ReconcileShown(const std::function<FileCheck()>& reconcile) {
    FileCheck check;
    // The list as it stands, to tell this window's versions from the other
    // program's in what the merge keeps twice.
    const MergeBase before(PassList.View());
    MergeKeptTwice = false;
    KeepSelectionWhile([&] {
        check = reconcile();
        if (check.Change != FileChange::Merged) {
            return false;
        }
        MergeKeptTwice = NoteKeptTwice(before, check.Merge);
        SaveKeptTwice = SaveKeptTwice || (SavingNow && MergeKeptTwice);
        return true;
    });
    return check;
}

void TMainWindow::KeepSelectionWhile(const std::function<bool()>& change) {
    const int row = ListBox->GetSelIndex();
    TPassListEntry selected{};
    WipeGuard selectedGuard(selected);
    const bool hasSelection = row >= 0 && static_cast<std::size_t>(row) < PassList.Count();
    if (hasSelection) {
        selected = PassList.EntryAt(static_cast<std::size_t>(row));
    }
    if (change()) {
        ShowMergedList(hasSelection ? &selected : nullptr);
    }
}

// One try: read again under the lock, merge or ask, save in place of what was
// read. Another file put in place at the last moment makes it try again.
TMainWindow::TSaveStep TMainWindow::TrySave(std::vector<EntryMerge>& merges,
                                            DataFileResult& saved) {
    const Status begun = BeginSave();
    if (begun.IsErrno(EWOULDBLOCK)) {
        MessageBox(LockBusySentence(DataFileName, ShownIn::MessageBox).c_str(), nullptr, MB_OK);
        return TSaveStep::NotSaved;
    }
    const TSaveChoice choice = Decide(CheckBeforeSave(begun, merges), merges);
    if (choice == TSaveChoice::LeaveAlone || choice == TSaveChoice::Stop || !KeepDamagedCopy()) {
        Session->End();
        return choice == TSaveChoice::LeaveAlone ? TSaveStep::LeftAlone : TSaveStep::NotSaved;
    }
    const bool asNew = choice == TSaveChoice::SaveAsNew;
    saved = WriteThroughSession(asNew ? SaveKind::New : SaveKind::OverRead);
    Session->End();
    if (saved.Outcome == DataFileOutcome::ChangedMeanwhile ||
        (asNew && saved.Outcome == DataFileOutcome::Exists)) {
        return TSaveStep::Again;
    }
    return saved ? TSaveStep::Saved : TSaveStep::Failed;
}

void TMainWindow::TellSaved(const DataFileResult& saved, const std::vector<EntryMerge>& merges) {
    if (!saved.DirectoryFlush) {
        // Saved all the same: the new file is in place, and saving again
        // would not make the rename any safer.
        const std::string text =
            DirectoryFlushSentence(DataFileName, FileAction::Save, saved.DirectoryFlush);
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
    if (!merges.empty() && DirtyFlag != 0) {
        std::string text = MergeNote(merges, MergeNoteKind::Saved);
        if (TookTheirPassword) {
            text += " " + PasswordTakenSentence();
        }
        if (SaveKeptTwice) {
            text += " " + SettleMenuSentence();
        }
        MessageBox(text.c_str(), nullptr, MB_OK);
    }
    TookTheirPassword = false;
}

bool TMainWindow::SaveData() {
    std::vector<EntryMerge> merges;
    DataFileResult saved;
    TSaveStep step = TSaveStep::Again;
    SavingNow = true;
    SaveNote.clear();
    SaveKeptTwice = false;
    try {
        for (int attempt = 0; attempt < MaxSaveAttempts && step == TSaveStep::Again; ++attempt) {
            step = TrySave(merges, saved);
        }
    } catch (const std::bad_alloc&) {
        Session->End();
        saved.Outcome = DataFileOutcome::OutOfMemory;
        step = TSaveStep::Failed;
    }
    SavingNow = false;
    if (Watcher != nullptr) {
        Watcher->Rewatch();
    }
    switch (step) {
    case TSaveStep::NotSaved:
        return false;
    case TSaveStep::LeftAlone:
        LastSaveWrote = false;
        WriteSettings();
        return true;
    case TSaveStep::Saved:
        LastSaveWrote = true;
        WriteSettings();
        TellSaved(saved, merges);
        RemoveMergedCopies();
        return true;
    case TSaveStep::Again: // other programs kept putting files in place: give up for now
    case TSaveStep::Failed:
        break;
    }
    // Without memory nothing is written, pass.ini included; any other failure
    // still stores the options, as a save always does. The safe replace left
    // the old file whole; the list, the password and the dirty flag stay.
    if (saved.Outcome != DataFileOutcome::OutOfMemory) {
        WriteSettings();
    }
    const std::string text =
        FailureSentence(DataFileName, FileAction::Save, saved, ShownIn::MessageBox);
    MessageBox(text.c_str(), nullptr, MB_OK);
    return false;
}
void TMainWindow::WatchDataFile() {
    delete Watcher;
    Watcher = new TFileWatcher(DataFileName, [this] { return DataFileChanged(); });
    Watcher->WatchFolder([this] { return LookForCopies(); });
}

bool TMainWindow::DataFileChanged() {
    if (SavingNow) {
        return false;
    }
    if (Locked) {
        // Merged once the list is open again: it is sealed meanwhile.
        ChangedWhileLocked = true;
        return true;
    }
    // Another program still writing it in place: looked at again once it is quiet.
    if (FileState state; ReadFileState(DataFileName, state) &&
                         MayBeBeingWritten(DataFileName, state, WatchedTimes::All)) {
        return false;
    }
    DataFileImage image;
    FileCheck check;
    if (Status read = ReadDataFileImage(DataFileName, image); !read) {
        check = FailedReadCheck(read);
    } else {
        try {
            check = ReconcileShown(
                [&] { return Session->ReconcileWith(image, PassList, MasterPassword.Span()); });
        } catch (const std::bad_alloc&) {
            return true; // the list is as it was; the save will look again
        }
    }
    TellLiveChange(check);
    return true;
}

void TMainWindow::TellLiveChange(const FileCheck& check) {
    if (check.Change != FileChange::None) {
        // Inside the list, until the user has acted in the window: a user who
        // was not looking still learns of it.
        const std::string text = FileChangeSentence(check, ChangeMoment::WhileOpen);
        if (check.Change == FileChange::Merged && MergeKeptTwice) {
            ListBox->ShowLastingNote(text.c_str(), SettleOfferSentence().c_str(),
                                     [this] { SettleCommand(); });
        } else {
            ListBox->ShowLastingNote(text.c_str());
        }
    }
}

void TMainWindow::ReadSettings() {
    const OptionsRead read = ReadOptions(SettingsFileName);
    if (const std::string leftAlone = LeftAloneSentence(read.File); !leftAlone.empty()) {
        // Never waited on, never replaced by a plain file: the user should know why
        // the options will not stick.
        MessageBox(leftAlone.c_str(), nullptr, MB_OK);
    }
    StoredOptions = read.Value;
    LockMinutes = ReadLockMinutes(SettingsFileName);
    SetChecked(CM_CONFIRM_REMOVE, read.Value.ConfirmRemove);
    SetChecked(CM_AUTO_SAVE, read.Value.AutoSave);
}

Options TMainWindow::ShownOptions() const {
    Options options;
    options.ConfirmRemove = IsChecked(CM_CONFIRM_REMOVE);
    options.AutoSave = IsChecked(CM_AUTO_SAVE);
    return options;
}

void TMainWindow::WriteSettings() {
    try {
        // Read again: another window may have switched what this one did not.
        const OptionsRead onDisk = ReadOptions(SettingsFileName);
        const Options options = MergeSwitchedOptions(onDisk.Value, StoredOptions, ShownOptions());
        // Not worth a message: the options fall back to their defaults.
        if (WriteOptions(SettingsFileName, options)) {
            StoredOptions = options;
            SetChecked(CM_CONFIRM_REMOVE, options.ConfirmRemove);
            SetChecked(CM_AUTO_SAVE, options.AutoSave);
        }
    } catch (const std::bad_alloc&) {
    }
}

bool TMainWindow::MayClose() {
    if (Locked ? !KeepLockedList() : !MayCloseAndSave()) {
        return false;
    }
    // An option the user switched is kept even when the entries are not
    // saved; a run that switched nothing (or switched it back) writes nothing.
    if (ShownOptions() != StoredOptions) {
        WriteSettings();
    }
    return true;
}

bool TMainWindow::MayCloseAndSave() {
    if (IsChecked(CM_AUTO_SAVE)) {
        return SaveData();
    }
    if (DirtyFlag == 0) {
        return true;
    }
    switch (MessageBox("Would you like to save your changes?", "Quit",
                       MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        return SaveData();
    case IDNO:
        return true;
    default: // Cancel, or a box that ended without an answer
        return false;
    }
}
