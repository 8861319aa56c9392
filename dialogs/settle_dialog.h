#pragma once
// Settle Conflict: the two versions of one account that a merge kept, side
// by side (this window's on the left, the other program's on the right):
// account names, user names and notes, and the passwords in secret edits that
// stay empty until Show Passwords. Execute returns the button that settles
// it, or IDCANCEL to leave both rows as they are, still told apart.

#include "dialog.h"
#include "pass_list_entry.h"

#include <string>

class TButton;
class TControl;
class TEdit;

// Controls of DIALOG_SETTLE. Each pair: this window's version, the other program's.
enum TSettleControl : int {
    IDC_SETTLE_QUESTION = 601,
    IDC_MINE_ACCOUNT = 611,
    IDC_THEIR_ACCOUNT = 612,
    IDC_MINE_USERNAME = 613,
    IDC_THEIR_USERNAME = 614,
    IDC_MINE_PASSWORD = 615,
    IDC_THEIR_PASSWORD = 616,
    IDC_MINE_NOTES = 617,
    IDC_THEIR_NOTES = 618,
    IDC_SHOW_PASSWORDS = 620,
    IDC_KEEP_MINE = 621,
    IDC_KEEP_THEIRS = 622,
    IDC_KEEP_BOTH = 623,
};

class TSettleDialog : public TDialog {
public:
    // Both entries must outlive the dialog (the window's list does not
    // change while a dialog is open).
    TSettleDialog(TWindow* parent, std::string question, const TPassListEntry& mine,
                  const TPassListEntry& theirs);
    ~TSettleDialog() override;

    void WindowReady() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

private:
    void ShowPasswords();
    void KeepMine();
    void KeepTheirs();
    void KeepBoth();

    std::string Question;
    const TPassListEntry& Mine;
    const TPassListEntry& Theirs;
    TControl* Texts[7];
    TEdit* MinePassword;
    TEdit* TheirPassword;
    TButton* ShowButton;
    TButton* CancelButton;
};
