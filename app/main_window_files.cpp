// pass.dat and pass.ini as the main window reads and writes them, and the
// close query that decides whether to save.

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "application.h"
#include "dirty_flag.h"
#include "entry_merge.h"
#include "failure_sentence.h"
#include "file_reading.h"
#include "list_box.h"
#include "main_window.h"
#include "pass_list.h"
#include "password_check.h"
#include "safe_replace.h"
#include "settings.h"

namespace {

std::span<const TPassListEntry> ListView(const TPassList& list) {
    return {list.Count() > 0 ? &list.EntryAt(0) : nullptr, list.Count()};
}

// "pass.dat.damaged-YYYYMMDD-HHMMSS", by the local clock.
std::string DamagedCopyNameNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(DataFileName) + ".damaged-" + stamp;
}

// What is wrong with a loaded file, for the message at load.
std::string DamageText(const DataFileResult& read) {
    std::string text;
    if (read.IgnoredBytes > 0) {
        text = "its last " + std::to_string(read.IgnoredBytes) +
               " bytes are not a whole entry and cannot be read";
    }
    if (read.CutEntries > 0) {
        text += std::string(text.empty() ? "" : ", and ") + std::to_string(read.CutEntries) +
                (read.CutEntries == 1 ? " entry has" : " entries have") +
                " a field without an end, cut short";
    }
    return text;
}

} // namespace

void TMainWindow::SetCheckedImage(DataFileImage image) {
    Loaded = std::move(image);
    HasLoaded = true;
}

void TMainWindow::RememberLoaded(DataFileImage image) {
    SetCheckedImage(std::move(image));
    PasswordChangedSinceLoad = false;
    LoadedPassword.Wipe();
}

std::span<const char, MasterPasswordSize> TMainWindow::LoadedMasterPassword() const {
    return PasswordChangedSinceLoad ? LoadedPassword.Span() : MasterPassword.Span();
}

DataFileResult TMainWindow::LoadDataFile() {
    if (!HasLoaded) {
        DataFileImage image;
        if (Status read = ReadDataFileImage(DataFileName, image); !read) {
            DataFileResult result;
            result.Outcome = DataFileOutcome::IoFailed; // gone or not: nothing to show
            result.Reason = std::move(read);
            return result;
        }
        SetCheckedImage(std::move(image));
    }
    EntryBuffer entries;
    DataFileResult result =
        DecodeDataFile(Loaded.View(), DataFileName, MasterPassword.Span(), entries);
    if (!result) {
        return result;
    }
    try {
        if (!PassList.InsertMany(entries.View())) {
            result.Outcome = DataFileOutcome::ListFull;
            result.Reason = Status::Failure("the account list is full");
            return result;
        }
    } catch (const std::bad_alloc&) {
        result.Outcome = DataFileOutcome::OutOfMemory;
        result.Reason = Status::FromErrno(ENOMEM, "no memory for the entries");
        return result;
    }
    PasswordChangedSinceLoad = false;
    return result;
}

DataFileResult TMainWindow::SaveDataFile() {
    DataFileResult saved;
    DataFileImage written;
    if (Saving != nullptr && Saving->IsHeld()) {
        saved = Saving->Save(MasterPassword.Span(), PassList);
        if (saved) {
            written = Saving->Image();
        }
    } else {
        saved = ::SaveData(DataFileName, MasterPassword.Span(), PassList, &written.Bytes);
    }
    if (saved) {
        RememberLoaded(std::move(written));
    }
    return saved;
}

bool TMainWindow::LoadData() {
    const DataFileResult loaded = LoadDataFile();
    int exitStatus = UnreadableDataFileStatus;
    switch (loaded.Outcome) {
    case DataFileOutcome::Ok:
        if (IsDamaged(loaded)) {
            // Said now; the file as it is is kept aside before a save replaces it.
            DamagedCopyName = DamagedCopyNameNow();
            const std::string text = std::string(DataFileName) +
                                     " is damaged: " + DamageText(loaded) +
                                     ". Before it is next saved, a copy of it as it is now "
                                     "will be kept as " +
                                     DamagedCopyName + ".";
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

TMainWindow::TFileChange TMainWindow::ExamineFile(DataFileUpdate& update, const Status& begun,
                                                  std::string& reason) {
    if (!begun) {
        reason = begun.ErrorText();
        return begun.Error == ENOENT ? TFileChange::Missing : TFileChange::Unreadable;
    }
    if (!HasLoaded || update.Image().SameBytes(Loaded)) {
        return TFileChange::None;
    }
    // The check pads the password in place: a copy of the loaded one.
    SecretBuffer<MasterPasswordSize> password;
    password.Assign(LoadedMasterPassword());
    const PasswordCheckResult check =
        CheckPasswordIn(update.Image().View(), DataFileName, password.Span());
    switch (check.Outcome) {
    case PasswordCheckOutcome::Match:
        break;
    case PasswordCheckOutcome::WrongPassword:
        return TFileChange::PasswordChanged;
    case PasswordCheckOutcome::Damaged:
        return TFileChange::Damaged;
    case PasswordCheckOutcome::Missing:
        return TFileChange::Missing;
    case PasswordCheckOutcome::Unreadable:
    case PasswordCheckOutcome::CipherFailed:
        reason = check.Reason.ErrorText();
        return TFileChange::Unreadable;
    }

    EntryBuffer theirs;
    const DataFileResult read =
        DecodeDataFile(update.Image().View(), DataFileName, LoadedMasterPassword(), theirs);
    if (!read) {
        reason = read.Reason.ErrorText();
        return TFileChange::Unreadable;
    }
    if (IsDamaged(read)) {
        return TFileChange::Damaged;
    }
    // The base, opened again from the bytes it was loaded from.
    EntryBuffer base;
    if (const DataFileResult opened =
            DecodeDataFile(Loaded.View(), DataFileName, LoadedMasterPassword(), base);
        !opened) {
        if (opened.Outcome == DataFileOutcome::OutOfMemory) {
            throw std::bad_alloc(); // told as any lack of memory at a save
        }
        reason = opened.Reason.ErrorText();
        return TFileChange::Unreadable;
    }
    EntryMerge merge = MergeEntries(base.View(), ListView(PassList), theirs.View());
    // The window's own list comes back whole if the merged one does not fit:
    // the slots it filled are still there, so putting it back needs no memory.
    EntryBuffer mine(PassList.Count());
    const std::span<const TPassListEntry> shown = ListView(PassList);
    std::copy(shown.begin(), shown.end(), mine.Data());
    const auto clear = [] {
        while (PassList.Count() > 0) {
            (void)PassList.RemoveAt(PassList.Count() - 1);
        }
    };
    clear();
    bool fits = false;
    try {
        fits = PassList.InsertMany(merge.Entries.View());
    } catch (const std::bad_alloc&) {
    }
    if (!fits) {
        clear();
        (void)PassList.InsertMany(mine.View());
        throw std::bad_alloc(); // told as any lack of memory at a save
    }
    Doubled = std::move(merge.Doubled);
    return TFileChange::Merged;
}

bool TMainWindow::MaySaveOver(TFileChange change, const std::string& reason) {
    std::string text;
    switch (change) {
    case TFileChange::PasswordChanged:
        text = "pass.dat has been changed by another program and no longer opens with the "
               "master password it was opened with. Nothing was saved.\n\nSave this list over "
               "it? Its entries and its master password would be lost.";
        break;
    case TFileChange::Damaged:
        text = "pass.dat has been changed by another program and is now damaged. Nothing was "
               "saved.\n\nSave this list over it? Whatever it holds now would be lost.";
        break;
    case TFileChange::Missing:
        text = "pass.dat has been moved or deleted by another program. Nothing was "
               "saved.\n\nSave this list as a new pass.dat?";
        break;
    case TFileChange::None:
    case TFileChange::Merged:
    case TFileChange::Unreadable:
        text = "pass.dat could not be read again before saving: " + reason +
               ". Nothing was saved.\n\nSave this list over it? Whatever it holds now would "
               "be lost.";
        break;
    }
    return MessageBox(text.c_str(), "Save", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TMainWindow::KeepDamagedCopy() {
    if (DamagedCopyName.empty() || !HasLoaded) {
        return true;
    }
    Status flush;
    const Status kept = CreateFileOnce(DamagedCopyName, Loaded.View(), flush);
    if (!kept) {
        const std::string text = std::string(DataFileName) +
                                 " was not saved: the copy of the damaged file could not be "
                                 "kept as " +
                                 DamagedCopyName + ": " + kept.ErrorText();
        MessageBox(text.c_str(), nullptr, MB_OK);
        return false;
    }
    DamagedCopyName.clear();
    return true;
}

bool TMainWindow::SaveData() {
    DataFileResult saved;
    TFileChange change = TFileChange::None;
    {
        DataFileUpdate update;
        // The wait for the other writer blocks the window; say why first.
        std::optional<TBusyCursor> busy;
        const Status begun = update.Begin(DataFileName, [this, &busy] {
            busy.emplace();
            ListBox->ShowNote("pass.dat is being saved by another program; waiting\x85");
        });
        busy.reset();
        if (!begun && begun.Error == EWOULDBLOCK) {
            MessageBox("pass.dat is being saved by another program. Nothing was saved; try "
                       "again in a moment.",
                       nullptr, MB_OK);
            return false;
        }
        std::string reason;
        try {
            change = ExamineFile(update, begun, reason);
        } catch (const std::bad_alloc&) {
            MessageBox("Out of memory at SaveData(2)", nullptr, MB_OK);
            return false;
        }
        if (change != TFileChange::None && change != TFileChange::Merged) {
            if (DirtyFlag == 0) {
                // Nothing of this window's to keep: the other program's file stays.
                MessageBox("pass.dat has been changed by another program since it was "
                           "opened. It was left as it is.",
                           nullptr, MB_OK);
                WriteSettings();
                return true;
            }
            if (!MaySaveOver(change, reason)) {
                return false;
            }
        }
        if (change == TFileChange::None && !KeepDamagedCopy()) {
            return false;
        }
        Saving = &update;
        saved = SaveDataFile();
        Saving = nullptr;
    }
    // Without memory nothing is written, pass.ini included; any other failure
    // still stores the options, as a save always does.
    if (saved.Outcome != DataFileOutcome::OutOfMemory) {
        WriteSettings();
    }
    if (change == TFileChange::Merged) {
        RefreshList();
        ListBox->SetSelIndex(0);
    }
    if (saved) {
        if (!saved.DirectoryFlush) {
            // Saved all the same: the new file is in place, and saving again
            // would not make the rename any safer.
            const std::string text =
                DirectoryFlushSentence(DataFileName, FileAction::Save, saved.DirectoryFlush);
            MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
        }
        if (change == TFileChange::Merged && DirtyFlag != 0) {
            std::string text = "pass.dat had been changed by another program. Both sets of "
                               "changes were kept.";
            if (!Doubled.empty()) {
                text += Doubled.size() == 1 ? " This account now appears twice:"
                                            : " These accounts now appear twice:";
                for (std::size_t i = 0; i < Doubled.size(); ++i) {
                    text += (i == 0 ? " \"" : ", \"") + Doubled[i] + "\"";
                }
                text += ".";
            }
            MessageBox(text.c_str(), nullptr, MB_OK);
        }
        return true;
    }
    // The safe replace left the old file whole; the list, the password and
    // the dirty flag stay as they are, so the user can try again.
    const std::string text =
        FailureSentence(DataFileName, FileAction::Save, saved, ShownIn::MessageBox);
    MessageBox(text.c_str(), nullptr, MB_OK);
    return false;
}

void TMainWindow::ReadSettings() {
    const OptionsRead read = ReadOptions(SettingsFileName);
    if (const std::string leftAlone = LeftAloneSentence(read); !leftAlone.empty()) {
        // Never waited on, never replaced by a plain file: the user should know why
        // the options will not stick.
        MessageBox(leftAlone.c_str(), nullptr, MB_OK);
    }
    StoredOptions = read.Value;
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
    const Options options = ShownOptions();
    try {
        // Not worth a message: the options fall back to their defaults.
        if (WriteOptions(SettingsFileName, options)) {
            StoredOptions = options;
        }
    } catch (const std::bad_alloc&) {
    }
}

bool TMainWindow::MayClose() {
    if (!MayCloseAndSave()) {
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
