// pass.dat and pass.ini as the main window reads and writes them, and the
// close query that decides whether to save.

#include <new>
#include <span>
#include <string>

#include "application.h"
#include "dirty_flag.h"
#include "failure_sentence.h"
#include "main_window.h"
#include "pass_list.h"
#include "settings.h"

DataFileResult TMainWindow::LoadDataFile() {
    return ::LoadData(DataFileName, MasterPassword.Span(), PassList);
}

DataFileResult TMainWindow::SaveDataFile() {
    return ::SaveData(DataFileName, MasterPassword.Span(), PassList);
}

bool TMainWindow::LoadData() {
    const DataFileResult loaded = LoadDataFile();
    int exitStatus = UnreadableDataFileStatus;
    switch (loaded.Outcome) {
    case DataFileOutcome::Ok:
    case DataFileOutcome::Missing: // gone since the password check: nothing to load
        return true;
    case DataFileOutcome::OutOfMemory:
        // A half-loaded list saved over the file would lose entries: stop here.
        exitStatus = OutOfMemoryStatus;
        break;
    case DataFileOutcome::IoFailed:
    case DataFileOutcome::CipherFailed:
    case DataFileOutcome::ListFull:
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

bool TMainWindow::SaveData() {
    const DataFileResult saved = SaveDataFile();
    // Without memory nothing is written, pass.ini included; any other failure
    // still stores the options, as a save always does.
    if (saved.Outcome != DataFileOutcome::OutOfMemory) {
        WriteSettings();
    }
    if (saved) {
        if (!saved.DirectoryFlush) {
            // Saved all the same: the new file is in place, and saving again
            // would not make the rename any safer.
            const std::string text =
                DirectoryFlushSentence(DataFileName, FileAction::Save, saved.DirectoryFlush);
            MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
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
