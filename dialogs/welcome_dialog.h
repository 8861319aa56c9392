#pragma once
// The first-run dialog: the user chooses the master password, typed twice,
// and the dialog writes the first pass.dat (the header block alone) before it
// ends with IDOK. It never ends with IDOK without that file: a write that
// fails is reported and the dialog stays open. It creates, never replaces: a
// pass.dat that appeared meanwhile (a sync tool, another window) is kept.

#include <string>

#include "data_file.h"
#include "data_file_update.h"
#include "dialog.h"
#include "master_password.h"
#include "secret_buffer.h"

class TEdit;

// Controls of DIALOG_WELCOME.
enum TWelcomeControl : int {
    IDC_NEW_PASSWORD = 101,
    IDC_CONFIRM_PASSWORD = 102,
};

class TWelcomeDialog : public TDialog {
public:
    // `dataFile`: where the first data file goes.
    TWelcomeDialog(TWindow* parent, const char* templateName, std::string dataFile = DataFileName);
    // Password is wiped: the caller copies it first.
    ~TWelcomeDialog() override;

    TEdit* PasswordEdit;
    TEdit* ConfirmEdit;
    // After IDOK: the master password, padded and NUL-terminated.
    SecretBuffer<MasterPasswordSize> Password;

    std::string DataFile;
    // After IDOK: the file written, as the main window's loaded file.
    DataFileImage Image;
    // Set when a pass.dat appeared while the dialog was open: it was left as
    // it is, and the dialog ended with IDCANCEL.
    bool FileAppeared = false;

    // The close check of OK.
    bool MayClose() override;
    // Names the two edits for a screen reader: no label stands beside them.
    void WindowReady() override;
};
