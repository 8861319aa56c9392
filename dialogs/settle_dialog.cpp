#include "settle_dialog.h"

#include <string_view>
#include <utility>

#include "button.h"
#include "control.h"
#include "edit.h"

namespace {

// The statics that show texts in the clear, in the order of Texts.
constexpr int TextIds[] = {IDC_SETTLE_QUESTION, IDC_MINE_ACCOUNT,   IDC_THEIR_ACCOUNT,
                           IDC_MINE_USERNAME,   IDC_THEIR_USERNAME, IDC_MINE_NOTES,
                           IDC_THEIR_NOTES};

} // namespace

TSettleDialog::TSettleDialog(TWindow* parent, std::string question, const TPassListEntry& mine,
                             const TPassListEntry& theirs)
    : TDialog(parent, "DIALOG_SETTLE"), Question(std::move(question)), Mine(mine), Theirs(theirs),
      MinePassword(new TEdit(this, IDC_MINE_PASSWORD)),
      TheirPassword(new TEdit(this, IDC_THEIR_PASSWORD)),
      ShowButton(new TButton(this, IDC_SHOW_PASSWORDS)), CancelButton(new TButton(this, IDCANCEL)) {
    for (std::size_t i = 0; i < std::size(TextIds); ++i) {
        Texts[i] = new TControl(this, TextIds[i]);
    }
}

TSettleDialog::~TSettleDialog() {
    for (TControl* text : Texts) {
        delete text;
    }
    delete MinePassword;
    delete TheirPassword;
    delete ShowButton;
    delete CancelButton;
}

void TSettleDialog::WindowReady() {
    TDialog::WindowReady();
    const std::string_view texts[] = {Question,
                                      FieldText(Mine.account),
                                      FieldText(Theirs.account),
                                      FieldText(Mine.username),
                                      FieldText(Theirs.username),
                                      FieldText(Mine.notes),
                                      FieldText(Theirs.notes)};
    for (std::size_t i = 0; i < std::size(texts); ++i) {
        Texts[i]->SetWindowText(std::string(texts[i]).c_str());
    }
    // Both edits are "Password" by their row's label; say whose each is.
    MinePassword->SetAccessibleName("This window's password");
    TheirPassword->SetAccessibleName("The other program's password");
    // Nothing to type here: the passwords are only shown.
    MinePassword->EnableWindow(false);
    TheirPassword->EnableWindow(false);
}

void TSettleDialog::ShowPasswords() {
    // Straight from the entries into the secret edits: no copy on the way.
    MinePassword->SetWindowText(Mine.password);
    TheirPassword->SetWindowText(Theirs.password);
    // Away from the button that is going grey, to the one that changes nothing:
    // Enter must never drop a version by chance.
    CancelButton->SetFocus();
    ShowButton->EnableWindow(false);
}

void TSettleDialog::KeepMine() {
    EndDialog(IDC_KEEP_MINE);
}

void TSettleDialog::KeepTheirs() {
    EndDialog(IDC_KEEP_THEIRS);
}

void TSettleDialog::KeepBoth() {
    EndDialog(IDC_KEEP_BOTH);
}

const TResponseTable TSettleDialog::Responses{
    &TDialog::Responses,
    {
        EvCommand(IDC_SHOW_PASSWORDS, &TSettleDialog::ShowPasswords),
        EvCommand(IDC_KEEP_MINE, &TSettleDialog::KeepMine),
        EvCommand(IDC_KEEP_THEIRS, &TSettleDialog::KeepTheirs),
        EvCommand(IDC_KEEP_BOTH, &TSettleDialog::KeepBoth),
    }};
