#include "main_window.h"

#include "file_watcher.h"

#include <memory>

#include "application.h"
#include "button.h"
#include "change_password_dialog.h"
#include "desktop_lock.h"
#include "dirty_flag.h"
#include "failure_sentence.h"
#include "frame_window.h"
#include "idle_watch.h"
#include "list_box.h"
#include "menu.h"
#include "opening_sentence.h"
#include "pass_list.h"

TMainWindow::TMainWindow()
    : TDialog(nullptr, "DIALOG_MAIN"), ListBox(new TListBox(this, IDC_ACCOUNTS)),
      RemoveButton(new TButton(this, IDC_REMOVE)), EditButton(new TButton(this, IDC_EDIT)),
      AddButton(new TButton(this, IDC_ADD)) {}

TMainWindow::~TMainWindow() {
    delete Watcher;
    delete ListBox;
    delete RemoveButton;
    delete EditButton;
    delete AddButton;
}

void TMainWindow::SetPassword(const char* password) {
    // Nothing of a longer old password may linger behind the new terminator.
    MasterPassword.AssignText(password);
}

namespace {

// From this many entries on, the unsealing takes long enough to be seen.
constexpr std::size_t LargeFileEntries = 2000;

} // namespace

void TMainWindow::WindowReady() {
    TDialog::WindowReady();
    // The template gives the list no label: say what it holds to a screen reader.
    ListBox->SetAccessibleName("Accounts");
    ReadSettings();
    const std::size_t blocks =
        Session->HasLoaded() ? Session->LoadedImage().View().size() / DataBlockSize : 0;
    if (blocks > LargeFileEntries) {
        LoadWhenShown = true;
        ShowOpening(blocks - 1); // the first block is the header
        return;
    }
    ShowEntries();
}

void TMainWindow::WindowShown() {
    if (LoadWhenShown) {
        LoadWhenShown = false;
        TBusyCursor busy;
        UpdateWindow();
        ShowEntries();
    }
    if (Watcher != nullptr) { // the entries are shown: the run goes on
        TellUnsavedCopies();
        WatchForLeaving();
        LookForCopies(false);
    }
}

bool TMainWindow::ShowEntries() {
    if (!LoadData()) {
        return false; // the run is ending; the list stays empty
    }
    RefreshList();
    ListBox->SetSelIndex(0);
    // Changes another program makes from now on are shown as they happen.
    WatchDataFile();
    return true;
}

void TMainWindow::ShowOpening(std::size_t entries) {
    // The list says what it waits for, and nothing acts on a list that is not there yet.
    ListBox->ClearList();
    ListBox->AddString(OpeningSentence(entries).c_str());
    AddButton->EnableWindow(false);
    RemoveButton->EnableWindow(false);
    EditButton->EnableWindow(false);
    SetEnabled(CM_COPY_USERNAME, false);
    SetEnabled(CM_COPY_PASSWORD, false);
    ListBox->SetFocus();
}

void TMainWindow::RefreshList() {
    ListBox->ClearList();
    ForgetSettledPairs();
    const std::size_t count = PassList.Count();
    for (std::size_t i = 0; i < count; ++i) {
        ListBox->AddString(PassList.EntryAt(i).account);
    }
    // A row is always selected while there is one.
    SetEnabled(CM_COPY_USERNAME, count > 0);
    SetEnabled(CM_COPY_PASSWORD, count > 0);
    if (count == 0) {
        AddButton->EnableWindow(true);
        RemoveButton->EnableWindow(false);
        EditButton->EnableWindow(false);
        AddButton->SetFocus();
        return;
    }
    // Not `<`: a file that brought more than 128 entries keeps Add enabled, for
    // compatibility with the window users know; only exactly 128 disables it.
    // Add alone makes the list longer, so a list built here never passes 128.
    AddButton->EnableWindow(count != MaxAddedEntries);
    RemoveButton->EnableWindow(true);
    EditButton->EnableWindow(true);
    ListBox->SetFocus();
}

bool TMainWindow::AccountExists(const char* account) const {
    return PassList.AccountExists(account);
}

TWindow* TMainWindow::Frame() const {
    if (TApplication* application = GetApplication()) {
        if (TFrameWindow* frame = application->GetMainWindow()) {
            return frame;
        }
    }
    return GetParent();
}

TMenu* TMainWindow::MenuBar() const {
    TWindow* frame = Frame();
    return frame != nullptr ? frame->GetMenu() : nullptr;
}

bool TMainWindow::IsChecked(int command) const {
    const TMenu* menu = MenuBar();
    if (menu == nullptr) {
        return false;
    }
    const unsigned state = menu->GetMenuState(command, MF_BYCOMMAND);
    return state != MF_NOT_FOUND && (state & MF_CHECKED) != 0;
}

void TMainWindow::SetChecked(int command, bool on) {
    if (TMenu* menu = MenuBar()) {
        menu->CheckMenuItem(command, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    }
}

void TMainWindow::SetEnabled(int command, bool on) {
    if (TMenu* menu = MenuBar()) {
        menu->EnableMenuItem(command, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    }
}

void TMainWindow::Quit() {
    if (TWindow* frame = Frame()) {
        frame->SendMessage(WM_CLOSE);
    }
}

void TMainWindow::SaveCommand() {
    if (SaveData()) {
        DirtyFlag = 0;
        constexpr int savedNoteSeconds = 5;
        std::string text = SavedSentence(DataFileName, PassList.Count(), LastSaveWrote);
        if (!SaveNote.empty()) {
            text += " " + SaveNote;
        }
        ListBox->ShowNote(text.c_str(), SaveNote.empty() ? savedNoteSeconds : SaveNoteSeconds);
    }
}

void TMainWindow::ToggleConfirmRemove() {
    SetChecked(CM_CONFIRM_REMOVE, !IsChecked(CM_CONFIRM_REMOVE));
}

void TMainWindow::ToggleAutoSave() {
    SetChecked(CM_AUTO_SAVE, !IsChecked(CM_AUTO_SAVE));
}

void TMainWindow::ChangePassword() {
    auto dialog = std::make_unique<TChangePasswordDialog>(this, "DIALOG_CHANGE_PASSWORD");
    if (dialog->Execute() == IDOK) {
        // The file on disk still opens with the old one, until the next save.
        Session->PasswordChanging(MasterPassword.Span());
        SetPassword(dialog->Password.Data());
        DirtyFlag = 1;
    }
}

void TMainWindow::ShowAbout() {
    TDialog about(this, "DIALOG_ABOUT");
    about.Execute();
}

void TMainWindow::ListNotify(unsigned code) {
    if (code == LBN_DBLCLK) {
        EditEntry();
    } else if (code == LBN_DELETEKEY) {
        RemoveEntry();
    } else if (code == LBN_SELCHANGE) {
        TellWhoseRow();
    }
}

const TResponseTable TMainWindow::Responses{
    &TDialog::Responses,
    {
        EvCommand(CM_EXIT, &TMainWindow::Quit),
        EvCommand(CM_SAVE, &TMainWindow::SaveCommand),
        EvCommand(CM_CONFIRM_REMOVE, &TMainWindow::ToggleConfirmRemove),
        EvCommand(CM_AUTO_SAVE, &TMainWindow::ToggleAutoSave),
        EvCommand(CM_CHANGE_PASSWORD, &TMainWindow::ChangePassword),
        EvCommand(CM_ABOUT, &TMainWindow::ShowAbout),
        EvCommand(CM_LOCK, &TMainWindow::Lock),
        EvCommand(CM_LOCK_TIME, &TMainWindow::ChooseLockTime),
        EvCommand(CM_COPY_USERNAME, &TMainWindow::CopyUserName),
        EvCommand(CM_COPY_PASSWORD, &TMainWindow::CopyPassword),
        EvCommand(CM_FIND, &TMainWindow::FindCommand),
        EvCommand(CM_FIND_NEXT, &TMainWindow::FindNextCommand),
        EvCommand(CM_FIND_PREVIOUS, &TMainWindow::FindPreviousCommand),
        EvCommand(CM_SETTLE, &TMainWindow::SettleCommand),
        EvCommand(IDC_ADD, &TMainWindow::AddEntry),
        EvCommand(IDC_REMOVE, &TMainWindow::RemoveEntry),
        EvCommand(IDC_EDIT, &TMainWindow::EditEntry),
        EvCommand(IDC_QUIT, &TMainWindow::Quit),
        EvCommand(IDOK, &TMainWindow::EditEntry),
        EvCommand(IDCANCEL, &TMainWindow::IgnoreCancel),
        EvChildNotifyAllCodes(IDC_ACCOUNTS, &TMainWindow::ListNotify),
    }};
