/*
 * Takes a new master password from two edits and leaves the comparison, the messages and the
 * padding to ReadPasswordPair, whose verdict decides whether OK may close the dialog.
 */
#include "change_password_dialog.h"

#include "edit.h"
#include "password_pair.h"

TChangePasswordDialog::TChangePasswordDialog(TWindow* parent, const char* templateName)
    : TDialog(parent, templateName), PasswordEdit(new TEdit(this, 302, MasterPasswordSize)),
      ConfirmEdit(new TEdit(this, 303, MasterPasswordSize)) {}

TChangePasswordDialog::~TChangePasswordDialog() {
    delete PasswordEdit;
    delete ConfirmEdit;
}

bool TChangePasswordDialog::MayClose() {
    return ReadPasswordPair(*this, *PasswordEdit, *ConfirmEdit, Password);
}
