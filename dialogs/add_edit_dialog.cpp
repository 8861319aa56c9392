/*
 * Runs the dialog around one entry: the constructors build the four edits, WindowReady fills them
 * from Entry in edit mode, and MayClose judges the account name before it copies anything back.
 * Entry thus keeps its opening texts through every refused OK. The edits are owned here and freed
 * by the destructor.
 */
#include "add_edit_dialog.h"

#include <cstring>

#include "account_name.h"
#include "account_owner.h"
#include "edit.h"
#include "password_generator.h"
#include "wipe.h"

TAddEditDialog::TAddEditDialog(TAccountOwner* owner, TWindow* parent, const char* templateName,
                               std::int16_t mode)
    : TDialog(parent, templateName), Mode(mode), Owner(owner) {
    CreateEdits();
}

TAddEditDialog::TAddEditDialog(TAccountOwner* owner, TWindow* parent, const char* templateName,
                               std::int16_t mode, const TPassListEntry& entry)
    : TDialog(parent, templateName), Mode(mode), Owner(owner) {
    CopyEntryTexts(entry, Entry);
    CreateEdits();
}

void TAddEditDialog::CreateEdits() {
    AccountEdit = new TEdit(this, IDC_ACCOUNT, TPassListEntry::AccountWidth);
    UsernameEdit = new TEdit(this, IDC_USERNAME, TPassListEntry::UsernameWidth);
    PasswordEdit = new TEdit(this, IDC_PASSWORD, TPassListEntry::PasswordWidth);
    // The same new passwords as wardlock-cli generate gives.
    PasswordEdit->SetGenerator([](std::span<char> made) {
        // The width counts the terminating NUL, so the longest generated password fills the array
        // exactly.
        static_assert(TPassListEntry::PasswordWidth == MaxGeneratedLength + 1);
        // The size is tested first because first<N>() on a shorter span is undefined; too short a
        // span yields false and nothing is generated.
        return made.size() >= TPassListEntry::PasswordWidth &&
               GeneratePassword(made.first<TPassListEntry::PasswordWidth>(), DefaultGeneratedLength,
                                true);
    });
    NotesEdit = new TEdit(this, IDC_NOTES, TPassListEntry::NotesWidth);
}

TAddEditDialog::~TAddEditDialog() {
    SecureWipe(&Entry, sizeof Entry);
    // This body runs before the TDialog base is destroyed, so the edits go while their parent
    // still exists.
    delete AccountEdit;
    delete UsernameEdit;
    delete PasswordEdit;
    delete NotesEdit;
}

void TAddEditDialog::WindowReady() {
    TDialog::WindowReady();
    if (Mode == EditMode) {
        AccountEdit->SetWindowText(Entry.account);
        UsernameEdit->SetWindowText(Entry.username);
        PasswordEdit->SetWindowText(Entry.password);
        NotesEdit->SetWindowText(Entry.notes);
        SetCaption("Edit");
    } else {
        SetCaption("Add");
    }
}

bool TAddEditDialog::MayClose() {
    char account[TPassListEntry::AccountWidth];
    AccountEdit->GetWindowText(account, sizeof account);

    // With no owner, no name counts as in use.
    const auto inUse = [this](const char* name) {
        return Owner != nullptr && Owner->AccountExists(name);
    };
    // Edit mode passes the name the entry opened with: the owner's list still holds it, so an
    // unchanged name would otherwise look taken.
    switch (CheckAccountName(account, inUse, Mode == EditMode ? Entry.account : nullptr)) {
    case AccountNameRule::Met:
        break;
    case AccountNameRule::Empty:
        MessageBox("Account name must be entered.", nullptr, MB_OK);
        return false;
    case AccountNameRule::FirstCharacter:
        MessageBox("The first character of your account name must be alphanumeric "
                   "(A-Z, a-z, or 0-9).",
                   nullptr, MB_OK);
        return false;
    case AccountNameRule::InUse:
        MessageBox("You already have an account with that name.\n"
                   "Please enter a unique account name.",
                   nullptr, MB_OK);
        return false;
    }

    // Only an accepted name overwrites the old one, which a further try must still be compared
    // with.
    std::memcpy(Entry.account, account, sizeof account);
    UsernameEdit->GetWindowText(Entry.username, sizeof Entry.username);
    PasswordEdit->GetWindowText(Entry.password, sizeof Entry.password);
    NotesEdit->GetWindowText(Entry.notes, sizeof Entry.notes);
    return true;
}
