// The main window locked: its list sealed under the master password while
// nobody may see it, and opened again by the password alone.

#include <algorithm>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "application.h"
#include "button.h"
#include "desktop_lock.h"
#include "dirty_flag.h"
#include "failure_sentence.h"
#include "file_system_ops.h"
#include "frame_window.h"
#include "idle_watch.h"
#include "kept_file_names.h"
#include "list_box.h"
#include "lock_sentence.h"
#include "lock_time_dialog.h"
#include "main_window.h"
#include "pass_list.h"
#include "safe_replace.h"
#include "settings.h"
#include "unlock_dialog.h"
#include "window_clipboard.h"

void TMainWindow::WatchForLeaving() {
    DesktopLock = std::make_unique<TDesktopLockWatch>([this] { Lock(); });
    Idle = std::make_unique<TIdleWatch>([this] { Lock(); });
    Idle->SetMinutes(LockMinutes);
}

void TMainWindow::ChooseLockTime() {
    TLockTimeDialog dialog(this, LockMinutes);
    if (dialog.Execute() != IDOK || dialog.Minutes == LockMinutes) {
        return;
    }
    LockMinutes = dialog.Minutes;
    // Not worth a message, as the options are not: the time holds for this run.
    static_cast<void>(WriteLockMinutes(SettingsFileName, LockMinutes));
    if (Idle != nullptr) {
        Idle->SetMinutes(LockMinutes);
    }
}

void TMainWindow::Lock() {
    if (Locked || !IsWindow()) {
        return;
    }
    TApplication* application = GetApplication();
    if (application == nullptr || application->IsEnding()) {
        return;
    }
    // An open dialog holds what it shows: it goes first, changing nothing.
    application->EndModalWindows([this] {
        if (!Locked && IsWindow()) {
            LockNow();
            StayLocked();
        }
    });
}

void TMainWindow::LockNow() {
    SealedList.clear();
    if (const DataFileResult sealed =
            SealDataFileImage(DataFileName, MasterPassword.Span(), PassList, SealedList);
        !sealed) {
        return; // no memory for the sealed copy: nothing was wiped, the window stays open
    }
    if (const DataFileResult moved = Session->Lock(MasterPassword.Span()); !moved) {
        SealedList.clear();
        return;
    }
    Locked = true;
    LockedListKept = false;
    ClearCopiedSecret();
    LockedSelection = ListBox->GetSelIndex();
    ListBox->WipeList();
    ListBox->Show(false);
    HideNotes(); // a note may name accounts
    ClearList(PassList);
    MasterPassword.Wipe();
    for (TButton* button : {AddButton, RemoveButton, EditButton}) {
        button->EnableWindow(false);
    }
}

void TMainWindow::StayLocked() {
    while (Locked) {
        TUnlockDialog dialog(this, SealedList);
        if (dialog.Execute() == IDOK) {
            if (Unlock(dialog.Password)) {
                return;
            }
            continue;
        }
        // Cancel or a close request: the program closes, keeping the list.
        if (TFrameWindow* frame = GetApplication()->GetMainWindow()) {
            frame->SendMessage(WM_CLOSE);
            if (frame->IsClosed()) {
                return;
            }
        }
        if (GetApplication()->IsEnding()) {
            return;
        }
    }
}

bool TMainWindow::Unlock(const SecretBuffer<MasterPasswordSize>& password) {
    // The header matched: the rest opens under the same password.
    const DataFileResult opened =
        OpenImageIntoList(SealedList, DataFileName, password.Span(), PassList);
    if (!opened) {
        return false; // only memory can fail here: the sealed list is still whole
    }
    SetPassword(password.Data());
    static_cast<void>(Session->Unlock(MasterPassword.Span())); // the same bytes open it
    Locked = false;
    SealedList.clear();
    ListBox->Show(true);
    RefreshList();
    if (PassList.Count() > 0) {
        ListBox->SetSelIndex(std::min(LockedSelection, static_cast<int>(PassList.Count()) - 1));
    }
    if (ChangedWhileLocked) {
        ChangedWhileLocked = false;
        DataFileChanged();
    }
    if (CopiesWhileLocked) {
        CopiesWhileLocked = false;
        LookForCopies();
    }
    if (Idle != nullptr) {
        Idle->Restart();
    }
    return true;
}

bool TMainWindow::KeepLockedList() {
    if (LockedListKept || DirtyFlag == 0) {
        // An untouched list is pass.dat as loaded, or as merged from it.
        LockedListKept = true;
        return true;
    }
    DataFileResult kept;
    if (Status begun = Session->Begin(); begun && Session->StillAsLoaded()) {
        kept = Session->CommitSealed(SealedList);
    } else {
        kept.Outcome = DataFileOutcome::ChangedMeanwhile;
    }
    Session->End();
    if (!kept) {
        // A random part, so that no name made ahead of it stands in its way.
        const std::string name = KeptCopyName(KeptCopyStemNow(KeptCopy::Unsaved));
        Status flush;
        if (Status beside = CreateFileOnce(name, SealedList, flush); !beside) {
            kept.Outcome = DataFileOutcome::IoFailed;
            kept.Reason = std::move(beside);
            const std::string text =
                FailureSentence(name, FileAction::Save, kept, ShownIn::MessageBox);
            MessageBox(text.c_str(), nullptr, MB_OK);
            return false;
        }
    }
    LockedListKept = true;
    DirtyFlag = 0;
    return true;
}

namespace {

// Only the names KeepLockedList makes.
void NoteUnsavedCopy(const char* name, void* context) {
    if (IsKeptCopyName(name, KeptCopy::Unsaved)) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(name);
    }
}

} // namespace

void TMainWindow::TellUnsavedCopies() {
    std::vector<std::string> names;
    if (CurrentFileSystemOps().ListDirectory(".", NoteUnsavedCopy, &names) != 0) {
        return;
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        MessageBox(UnsavedCopySentence(DataFileName, name).c_str(), nullptr, MB_OK);
    }
}
