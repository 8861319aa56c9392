#pragma once
// Adds or edits one account entry. The close check refuses an empty account
// name, one that does not start with an ASCII letter or digit, and one that
// another entry already has byte for byte; on OK the four texts stand in
// Entry for the caller. The dialog never changes the account list itself.

#include <cstdint>

#include "dialog.h"
#include "pass_list_entry.h"

class TAccountOwner;
class TEdit;

// Controls of DIALOG_ADDEDIT.
enum TAddEditControl : int {
    IDC_ACCOUNT = 201,
    IDC_USERNAME = 202,
    IDC_PASSWORD = 203,
    IDC_NOTES = 204,
};

class TAddEditDialog : public TDialog {
public:
    static constexpr std::int16_t AddMode = 0;
    static constexpr std::int16_t EditMode = 1;

    // Add: the fields start empty.
    TAddEditDialog(TAccountOwner* owner, TWindow* parent, const char* templateName,
                   std::int16_t mode);
    // Edit: the fields start with the entry's texts.
    TAddEditDialog(TAccountOwner* owner, TWindow* parent, const char* templateName,
                   std::int16_t mode, const TPassListEntry& entry);
    // Wipes Entry (it holds an account's password): the caller copies it first.
    ~TAddEditDialog() override;

    std::int16_t Mode;
    TEdit* AccountEdit;
    TEdit* UsernameEdit;
    TEdit* PasswordEdit;
    TEdit* NotesEdit;
    // Edit mode: the entry as it was when the dialog opened, until OK is
    // accepted. After IDOK: the four texts of the dialog.
    TPassListEntry Entry;
    TAccountOwner* Owner;

    // Caption and, in edit mode, the four texts.
    void WindowReady() override;
    // The close check of OK.
    bool MayClose() override;

private:
    void CreateEdits();
};
