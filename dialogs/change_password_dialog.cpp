/*
 * Collects a new master password from two edits and leaves the whole check to ReadPasswordPair,
 * whose result decides whether OK closes the dialog.
 */
#include "change_password_dialog.h"

#include "edit.h"
#include "password_pair.h"

TChangePasswordDialog::TChangePasswordDialog(TWindow* parent, const char* templateName)
    : TDialog(parent, templateName),
      PasswordEdit(new TEdit(this, IDC_CHANGED_PASSWORD, MasterPasswordSize)),
      ConfirmEdit(new TEdit(this, IDC_CHANGED_PASSWORD_AGAIN, MasterPasswordSize)) {}

TChangePasswordDialog::~TChangePasswordDialog() {
    delete PasswordEdit;
    delete ConfirmEdit;
}

bool TChangePasswordDialog::MayClose() {
    return ReadPasswordPair(*this, *PasswordEdit, *ConfirmEdit, Password);
}
