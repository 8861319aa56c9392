#pragma once
// The password gate of every run that finds pass.dat: the typed password,
// padded, must unseal the header block and equal the password stored there.
// Three wrong passwords in one showing end the dialog with IDCANCEL. A data
// file that is too short or cannot be read ends it with IDCANCEL at once,
// with FileProblem telling why, so that start-up can fail the run.

#include <cstdint>
#include <string>

#include "data_file.h"
#include "dialog.h"
#include "file_session.h"
#include "master_password.h"
#include "password_check.h"
#include "secret_buffer.h"

class TEdit;

// Controls of DIALOG_ENTER_PASSWORD, and the password edit of the dialogs
// made from it (DIALOG_OTHER_PASSWORD, DIALOG_COPY_PASSWORD).
enum TEnterPasswordControl : int {
    IDC_MASTER_PASSWORD = 304,
};

enum class TDataFileProblem : std::uint8_t {
    None,
    Damaged,    // shorter than one block: there is no header to compare
    Unreadable, // could not be opened, read or unsealed
};

class TEnterPasswordDialog : public TDialog {
public:
    // `dataFile`: the data file whose header block holds the password. With
    // `session` (on that file), the read whose header matched becomes its
    // base, for the main window to load its entries from.
    TEnterPasswordDialog(TWindow* parent, const char* templateName,
                         std::string dataFile = DataFileName, DataFileSession* session = nullptr);
    // Password is wiped: the caller copies it first.
    ~TEnterPasswordDialog() override;

    TEdit* PasswordEdit;
    // After IDOK: the checked master password, padded and NUL-terminated.
    SecretBuffer<MasterPasswordSize> Password;
    std::int16_t FailedTries;

    std::string DataFile;
    // Set when the dialog ended because of the data file, not the user.
    TDataFileProblem FileProblem = TDataFileProblem::None;

    // The close check of OK.
    bool MayClose() override;

protected:
    // Pads Password in place and checks it against the data file: here the
    // one read whose entries the main window then shows (the session's base).
    virtual PasswordCheckResult CheckTyped();

private:
    void RefuseDataFile(TDataFileProblem problem, const std::string& text);

    DataFileSession* Session;
};
