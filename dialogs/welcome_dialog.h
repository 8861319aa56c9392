#pragma once
// The first-run dialog: the user chooses the master password, typed twice,
// and the dialog writes the first pass.dat (the header block alone) before it
// ends with IDOK. It never ends with IDOK without that file: a write that
// fails is reported and the dialog stays open.

#include <string>

#include "dialog.h"
#include "master_password.h"
#include "secret_buffer.h"

class TEdit;

class TWelcomeDialog : public TDialog {
public:
    // `dataFile`: where the first data file goes.
    TWelcomeDialog(TWindow* parent, const char* templateName, std::string dataFile = "pass.dat");
    // Password is wiped: the caller copies it first.
    ~TWelcomeDialog() override;

    TEdit* PasswordEdit; // 101
    TEdit* ConfirmEdit;  // 102
    // After IDOK: the master password, padded and NUL-terminated.
    SecretBuffer<MasterPasswordSize> Password;

    std::string DataFile;

    // The close check of OK.
    bool MayClose() override;
};
