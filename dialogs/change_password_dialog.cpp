#include "change_password_dialog.h"

#include "edit.h"
#include "pad_password.h"
#include "password_pair.h"
#include "wipe.h"

TChangePasswordDialog::TChangePasswordDialog(TWindow* parent, const char* templateName)
    : TDialog(parent, templateName), Password{}, PasswordEdit(new TEdit(this, 302, 32)),
      ConfirmEdit(new TEdit(this, 303, 32)) {}

TChangePasswordDialog::~TChangePasswordDialog() {
    SecureWipe(Password, sizeof Password);
    delete PasswordEdit;
    delete ConfirmEdit;
}

bool TChangePasswordDialog::MayClose() {
    if (!ReadPasswordPair(*this, *PasswordEdit, *ConfirmEdit, Password)) {
        return false;
    }
    PadPassword(Password);
    return true;
}
