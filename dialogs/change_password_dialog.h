#pragma once
// A new master password, typed twice. The dialog writes nothing: the main
// window takes Password after IDOK and the next save seals with it.

#include "dialog.h"
#include "master_password.h"
#include "secret_buffer.h"

class TEdit;

// Controls of DIALOG_CHANGE_PASSWORD.
enum TChangePasswordControl : int {
    IDC_CHANGED_PASSWORD = 302,
    IDC_CHANGED_PASSWORD_AGAIN = 303,
};

class TChangePasswordDialog : public TDialog {
public:
    TChangePasswordDialog(TWindow* parent, const char* templateName);
    // Password is wiped: the caller copies it first.
    ~TChangePasswordDialog() override;

    // After IDOK: the new master password, padded and NUL-terminated.
    SecretBuffer<MasterPasswordSize> Password;
    TEdit* PasswordEdit;
    TEdit* ConfirmEdit;

    // The close check of OK.
    bool MayClose() override;
};
