#include "enter_password_dialog.h"

#include <cerrno>
#include <span>
#include <utility>

#include "data_file_open.h"
#include "edit.h"
#include "failure_sentence.h"

TEnterPasswordDialog::TEnterPasswordDialog(TWindow* parent, const char* templateName,
                                           std::string dataFile, DataFileSession* session)
    : TDialog(parent, templateName),
      PasswordEdit(new TEdit(this, IDC_MASTER_PASSWORD, MasterPasswordSize)), FailedTries(0),
      DataFile(std::move(dataFile)), Session(session) {}

TEnterPasswordDialog::~TEnterPasswordDialog() {
    delete PasswordEdit;
}

bool TEnterPasswordDialog::MayClose() {
    PasswordEdit->GetWindowText(Password.Data(), Password.size());
    const PasswordCheckResult checked = CheckTyped();
    switch (checked.Outcome) {
    case PasswordCheckOutcome::Match:
        return true;
    case PasswordCheckOutcome::WrongPassword:
        break;
    case PasswordCheckOutcome::Damaged:
        // A header that was never read in full must not be compared.
        RefuseDataFile(TDataFileProblem::Damaged,
                       FailureSentence(DataFile, checked, ShownIn::MessageBox));
        return false;
    case PasswordCheckOutcome::Missing:
    case PasswordCheckOutcome::Unreadable:
    case PasswordCheckOutcome::CipherFailed:
        RefuseDataFile(TDataFileProblem::Unreadable,
                       FailureSentence(DataFile, checked, ShownIn::MessageBox));
        return false;
    }

    Password.Wipe();
    MessageBox(FailureSentence(DataFile, checked, ShownIn::MessageBox).c_str(),
               "Incorrect Password", MB_OK);
    ++FailedTries;
    PasswordEdit->Clear();
    if (FailedTries > 2) {
        EndDialog(IDCANCEL);
        return false;
    }
    PasswordEdit->SetFocus();
    return false;
}

PasswordCheckResult TEnterPasswordDialog::CheckTyped() {
    // A wrong password costs one block read; the entries shown come from the
    // read whose header matched. Pads Password in place before it keys the header.
    if (Session != nullptr) {
        return Session->CheckAndRead(Password.Span());
    }
    DataFileImage read; // no window loads from it
    return ReadWithPassword(DataFile, Password.Span(), read);
}

void TEnterPasswordDialog::RefuseDataFile(TDataFileProblem problem, const std::string& text) {
    Password.Wipe();
    FileProblem = problem;
    MessageBox(text.c_str(), nullptr, MB_OK);
    EndDialog(IDCANCEL);
}
