#pragma once
// The program's one working window: the account names of PassList in a list
// box, the Add, Remove, Edit and Quit buttons, the menu's commands, and the
// close query that saves, asks or refuses. A modeless dialog on DIALOG_MAIN,
// the client of the frame "Wardlock". The two options live only in the check
// marks of menu items 902 and 903; pass.ini is written by SaveData, and at
// the close when the check marks differ from what it holds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "account_owner.h"
#include "conflict_copies.h"
#include "data_file.h"
#include "data_file_update.h"
#include "dialog.h"
#include "entry_buffer.h"
#include "entry_merge.h"
#include "file_merge.h"
#include "file_session.h"
#include "master_password.h"
#include "secret_buffer.h"
#include "settings.h"

class TButton;
class TListBox;
class TMenu;
class TFileWatcher;
class TDesktopLockWatch;
class TIdleWatch;

// Menu commands and controls of DIALOG_MAIN and MENU_MAIN.
enum TMainCommand : int {
    CM_EXIT = 901,
    CM_CONFIRM_REMOVE = 902,
    CM_AUTO_SAVE = 903,
    CM_CHANGE_PASSWORD = 904,
    CM_COPY_USERNAME = 905,
    CM_COPY_PASSWORD = 906,
    CM_SAVE = 907,
    CM_FIND = 908,
    CM_FIND_NEXT = 909,
    CM_FIND_PREVIOUS = 910,
    CM_SETTLE = 911,
    CM_LOCK = 912,
    CM_LOCK_TIME = 913,
    CM_ABOUT = 24346,
    IDC_ADD = 101,
    IDC_REMOVE = 102,
    IDC_EDIT = 103,
    IDC_QUIT = 104,
    IDC_ACCOUNTS = 111,
};

// At most this many entries can be added through the window.
inline constexpr std::size_t MaxAddedEntries = 128;

// Exit status of a run that stopped because pass.dat could not be read.
inline constexpr int UnreadableDataFileStatus = 1;
// Exit status after a lack of memory while loading.
inline constexpr int OutOfMemoryStatus = -1;

class TMainWindow : public TDialog, public TAccountOwner {
public:
    // No parent: the frame adopts the window as its client.
    TMainWindow();
    ~TMainWindow() override;

    TListBox* ListBox;     // 111
    TButton* RemoveButton; // 102
    TButton* EditButton;   // 103
    TButton* AddButton;    // 101
    // The key of every block of pass.dat: NUL-terminated, at most 31
    // characters. Wiped when the window goes.
    SecretBuffer<MasterPasswordSize> MasterPassword;

    // Copies at most 31 characters; the rest of the buffer is zero.
    void SetPassword(const char* password);
    // The session the password gate opened pass.dat in: the read it checked
    // (or the file it wrote) is the base, and the entries shown come from
    // these very bytes, never from a second read.
    void SetSession(std::unique_ptr<DataFileSession> session) { Session = std::move(session); }

    // Settings, then the data file, then the list, then row 0. A large file
    // waits for WindowShown: the window first, under a busy cursor.
    void WindowReady() override;
    void WindowShown() override;
    // True when the frame may close: saved, nothing to save, or No. Options
    // switched in this run are then stored, saved entries or not.
    bool MayClose() override;

    // Row i shows entry i; buttons and focus follow the number of entries.
    void RefreshList();

    bool AccountExists(const char* account) const override;

    // Fills PassList from pass.dat. False when the program has to end: the
    // user has been told, and the application's run ends without a save.
    bool LoadData();
    // Writes pass.dat, then pass.ini (whatever became of pass.dat). Under the
    // writers' lock it first reads pass.dat again: a file another program
    // changed is merged with this window's changes when it still opens with
    // the password it was loaded with, and otherwise left alone unless the
    // user says to save over it; one that opens with another master password
    // is merged under that password once the user types it, and the window
    // takes it as its own. With nothing edited (the dirty flag 0) and
    // the file as the list stands on it, nothing is written: an untouched
    // list is that file already. False when pass.dat was not written; the
    // user has been told why, and the old file is as it was.
    bool SaveData();
    void ReadSettings();
    void WriteSettings();

    void AddEntry();
    void RemoveEntry();
    void EditEntry();
    // The selected entry's user name or password to the clipboard, for a
    // while (CopySecretToClipboard), with a note beside the list until it is
    // cleared; nothing without a selected row.
    void CopyUserName();
    void CopyPassword();
    // File > Save: SaveData as Quit's Yes runs it, the window kept open and
    // the list marked as saved; a note beside the list says what it saved.
    void SaveCommand();
    // Edit > Find: the find dialog over the list. F3 and Shift+F3 look for
    // its last text again, forward and back, round the list's end; without a
    // text yet they open the dialog.
    void FindCommand();
    void FindNextCommand();
    void FindPreviousCommand();
    // Edit > Settle Conflict: the two versions a merge kept of one account
    // (the selected row's, else the first such) side by side; the user keeps
    // this window's, the other program's or both. Grey while there is none.
    void SettleCommand();
    void Quit();
    void ToggleConfirmRemove();
    void ToggleAutoSave();
    void ChangePassword();
    void ShowAbout();
    // Ctrl+L, the desktop's lock and the idle time: the list sealed under the
    // master password, every clear copy wiped (the list, the rows, the
    // password, the clipboard), open dialogs ended, and the Enter Password
    // dialog over the hidden list until the password opens it again as it
    // was. Cancel there (or a close request) closes the program; the list is
    // kept as KeepLockedList says.
    void Lock();
    bool IsLocked() const { return Locked; }
    // Options > Lock After: the idle minutes asked for, stored in pass.ini
    // when they changed.
    void ChooseLockTime();
    void ListNotify(unsigned code);

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

protected:
    // The reads and writes of pass.dat, so that a test can stand in for them.
    // LoadDataFile fills PassList from the read the gate checked (the
    // session's base, DataFileSession::DecodeInto); WriteThroughSession writes PassList
    // through the file session (DataFileSession::Commit), under the lock
    // SaveData holds.
    virtual DataFileResult LoadDataFile();
    virtual DataFileResult WriteThroughSession(SaveKind kind);

private:
    // What one try of a save came to.
    enum class TSaveStep : std::uint8_t {
        Saved,     // pass.dat written
        LeftAlone, // nothing of this window's to keep: the file stays as it is
        NotSaved,  // told why, nothing written; the window keeps its changes
        Failed,    // the save failed; the window keeps its changes
        Again,     // another file arrived at the last moment: read it and decide again
    };
    // Files put in place by others at the last moment before the save gives up.
    static constexpr int MaxSaveAttempts = 3;
    // What to do with the file found at a save.
    enum class TSaveChoice : std::uint8_t { Save, SaveAsNew, LeaveAlone, Stop };
    TSaveStep TrySave(std::vector<EntryMerge>& merges, DataFileResult& saved);
    FileCheck CheckBeforeSave(const Status& begun, std::vector<EntryMerge>& merges);
    Status BeginSave();
    TSaveChoice Decide(const FileCheck& check, std::vector<EntryMerge>& merges);
    // A file that opens with another master password: that password asked
    // for, the list merged under it, or saved over it on the user's word.
    TSaveChoice MergeUnderItsPassword(const FileCheck& check, std::vector<EntryMerge>& merges);
    // Asks whether to save over a file that could not be merged. True for Yes.
    bool MaySaveOver(const FileCheck& check);
    bool KeepDamagedCopy();
    void TellSaved(const DataFileResult& saved, const std::vector<EntryMerge>& merges);
    // The list after a merge, the selection on the same entry where it still is.
    void ShowMergedList(const TPassListEntry* selected);
    // Runs `reconcile` and shows the list it merged, if it did, keeping the selection.
    FileCheck ReconcileShown(const std::function<FileCheck()>& reconcile);
    // The sync tools' conflict copies of pass.dat beside it: each new one
    // offered once a run (Not Now: at the next start), merged into the list,
    // removed once the merged list is saved. False: not now (a save is under
    // way, or pass.dat is still being written). `fileFirst`: a change of
    // pass.dat is taken in before a copy is offered (false: just loaded).
    bool LookForCopies(bool fileFirst = true);
    void MergeCopy(const ConflictCopy& copy);
    // A copy that would not open, or is damaged: told, and true.
    bool TellCopyUnopened(const ConflictCopy& copy, const CopyOpening& opening);
    // After a save: the copies merged into the list it wrote.
    void RemoveMergedCopies();
    struct TMergedCopy {
        ConflictCopy Copy;
        CopyMerge Merge;
        bool OtherPassword = false; // opened with another master password: kept
        // The versions showed which password is newer, and pass.dat has it.
        bool NewerPasswordKnown = false;
        bool CopysPasswordTaken = false;
    };
    void RemoveCopy(const TMergedCopy& merged);
    // Merged, waiting for a save to succeed before they go.
    std::vector<TMergedCopy> MergedCopies;
    std::set<std::string> CopiesAsked;
    // Runs `change`; when it says it changed the list, the list is shown
    // again with the selection on the same entry where it still is.
    void KeepSelectionWhile(const std::function<bool()>& change);

    // A change of pass.dat seen while the window waits for its user; false
    // when it has to wait (a dialog is open, a save is under way).
    bool DataFileChanged();
    void WatchDataFile();
    void TellLiveChange(const FileCheck& check);

    // The lock's steps.
    void LockNow();
    void StayLocked();
    bool Unlock(const SecretBuffer<MasterPasswordSize>& password);
    // A close while locked: with changes not saved, the sealed list goes in
    // place of pass.dat when it is still the file loaded (as a save would put
    // it), and beside it otherwise (told at the next start). True when
    // nothing is lost.
    bool KeepLockedList();
    // At the start: lists a closed locked window kept beside pass.dat.
    void TellUnsavedCopies();
    bool Locked = false;
    bool LockedListKept = false;
    bool ChangedWhileLocked = false;
    bool CopiesWhileLocked = false;
    int LockedSelection = -1;
    std::vector<std::uint8_t> SealedList; // while locked
    std::unique_ptr<TDesktopLockWatch> DesktopLock;
    std::unique_ptr<TIdleWatch> Idle;
    int LockMinutes = DefaultLockMinutes; // as pass.ini holds them
    // The watches of the desktop's lock and of the idle time, once the list is shown.
    void WatchForLeaving();

    // The window's session with pass.dat: the file as loaded (the base of a
    // merge, kept sealed), the lock of a save, the damaged copy.
    std::unique_ptr<DataFileSession> Session = std::make_unique<DataFileSession>();
    TFileWatcher* Watcher = nullptr;
    bool SavingNow = false;
    // The last save that succeeded wrote pass.dat (rather than finding it
    // holding the list already).
    bool LastSaveWrote = false;
    // What the last save said beside the list while it ran, to be read a
    // while: File > Save's note keeps it behind its own.
    std::string SaveNote;
    static constexpr int SaveNoteSeconds = 10;
    // The master password is the one another program gave pass.dat, taken
    // at a merge under it; the save's note says so.
    bool TookTheirPassword = false;

    // Two versions of one account that a merge kept, until the user settles
    // them: entry 0 of each is this window's version, entry 1 the other
    // program's, by name and keyed digest alone (no secret kept here).
    std::vector<MergeBase> KeptTwice;
    // After a merge, from `before` (the list as it stood): the accounts it
    // kept two versions of. True when there was one.
    bool NoteKeptTwice(const MergeBase& before, const EntryMerge& merge);
    // The rows of KeptTwice[i]'s two versions, this window's first; -1 where
    // one is no longer in the list.
    std::pair<int, int> KeptTwiceRows(std::size_t i) const;
    // Forgets the pairs of which a row has gone (removed or edited); the menu
    // item follows.
    void ForgetSettledPairs();
    // Beside the list, when the selected row is one of two versions: whose it is.
    void TellWhoseRow();
    // The last note of TellWhoseRow, taken away once its pair is settled.
    std::string WhoseRowNote;
    // The last merge shown kept two versions: its live note offers to settle.
    bool MergeKeptTwice = false;
    // A merge of the save under way kept two versions: its note says how to settle.
    bool SaveKeptTwice = false;

    // Selects the next (or previous) row after the selected one whose entry
    // holds `text`, going round the end; false when no entry holds it.
    bool FindEntry(std::string_view text, bool forward);
    void FindAgain(bool forward);
    // What Find looked for last.
    std::string FindText;

    // Escape: the main window is no dialog to end.
    void IgnoreCancel() {}

    // The entries of pass.dat into the list; false when the run is ending.
    bool ShowEntries();
    bool LoadWhenShown = false;
    // Until then: the list says it is opening `entries` accounts, and Add,
    // Remove, Edit and the copy items wait.
    void ShowOpening(std::size_t entries);
    void CopyField(bool password);
    // The copy note's hold on the window: its clearing does nothing once
    // the window is gone.
    std::shared_ptr<int> CopyNoteHolder = std::make_shared<int>(0);
    void SetEnabled(int command, bool on);

    // The save question and the save; true when the frame may close.
    bool MayCloseAndSave();
    // The options as the check marks show them.
    Options ShownOptions() const;

    // What pass.ini holds as far as this run knows: read at the start,
    // written since.
    Options StoredOptions;

    // The frame's menu bar, where the options live.
    TMenu* MenuBar() const;
    TWindow* Frame() const;
    bool IsChecked(int command) const;
    void SetChecked(int command, bool on);
};
