#include "welcome_dialog.h"

#include <utility>

#include "data_file.h"
#include "edit.h"
#include "failure_sentence.h"
#include "file_versions.h"
#include "password_pair.h"

TWelcomeDialog::TWelcomeDialog(TWindow* parent, const char* templateName, std::string dataFile)
    : TDialog(parent, templateName),
      PasswordEdit(new TEdit(this, IDC_NEW_PASSWORD, MasterPasswordSize)),
      ConfirmEdit(new TEdit(this, IDC_CONFIRM_PASSWORD, MasterPasswordSize)),
      DataFile(std::move(dataFile)) {}

TWelcomeDialog::~TWelcomeDialog() {
    delete PasswordEdit;
    delete ConfirmEdit;
}

void TWelcomeDialog::WindowReady() {
    TDialog::WindowReady();
    PasswordEdit->SetAccessibleName("Master password");
    ConfirmEdit->SetAccessibleName("Master password again");
}

bool TWelcomeDialog::MayClose() {
    if (!ReadPasswordPair(*this, *PasswordEdit, *ConfirmEdit, Password)) {
        return false;
    }

    const DataFileResult written = CreateDataFile(DataFile, Password.Span(), &Image.Bytes);
    if (written.Outcome == DataFileOutcome::Exists) {
        Password.Wipe();
        Image = {};
        FileAppeared = true;
        MessageBox(AlreadyThereSentence(DataFile, ShownIn::MessageBox).c_str(), nullptr, MB_OK);
        EndDialog(IDCANCEL);
        return false;
    }
    if (!written) {
        // Without the file every entry made in this run would be lost at the
        // first save; let the user fix the cause or cancel.
        Password.Wipe();
        const std::string text =
            FailureSentence(DataFile, FileAction::Create, written, ShownIn::MessageBox);
        MessageBox(text.c_str(), nullptr, MB_OK);
        return false;
    }
    RecordWrittenHere(DataFile, Image, nullptr); // a first file: no parent
    if (!written.DirectoryFlush) {
        // The file is there: the run goes on with it, and the user knows.
        const std::string text =
            DirectoryFlushSentence(DataFile, FileAction::Create, written.DirectoryFlush);
        MessageBox(text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}
