#include "change_password_dialog.h"

#include "edit.h"
#include "pad_password.h"
#include "password_pair.h"

TChangePasswordDialog::TChangePasswordDialog(TWindow* parent, const char* templateName)
    : TDialog(parent, templateName), PasswordEdit(new TEdit(this, 302, MasterPasswordSize)),
      ConfirmEdit(new TEdit(this, 303, MasterPasswordSize)) {}

TChangePasswordDialog::~TChangePasswordDialog() {
    delete PasswordEdit;
    delete ConfirmEdit;
}

bool TChangePasswordDialog::MayClose() {
    if (!ReadPasswordPair(*this, *PasswordEdit, *ConfirmEdit, Password)) {
        return false;
    }
    PadPassword(Password.Data());
    return true;
}
