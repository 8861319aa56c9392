#pragma once
// A new master password, typed twice. The dialog writes nothing: the main
// window takes Password after IDOK and the next save seals with it.

#include "dialog.h"
#include "master_password.h"
#include "secret_buffer.h"

class TEdit;

class TChangePasswordDialog : public TDialog {
public:
    TChangePasswordDialog(TWindow* parent, const char* templateName);
    // Password is wiped: the caller copies it first.
    ~TChangePasswordDialog() override;

    // After IDOK: the new master password, padded and NUL-terminated.
    SecretBuffer<MasterPasswordSize> Password;
    TEdit* PasswordEdit; // 302
    TEdit* ConfirmEdit;  // 303

    // The close check of OK.
    bool MayClose() override;
};
