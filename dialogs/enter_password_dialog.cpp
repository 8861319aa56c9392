#include "enter_password_dialog.h"

#include <span>
#include <utility>

#include "edit.h"
#include "failure_sentence.h"
#include "password_check.h"
#include "wipe.h"

TEnterPasswordDialog::TEnterPasswordDialog(TWindow* parent, const char* templateName,
                                           std::string dataFile)
    : TDialog(parent, templateName), PasswordEdit(new TEdit(this, 304, 32)), Password{},
      FailedTries(0), DataFile(std::move(dataFile)) {}

TEnterPasswordDialog::~TEnterPasswordDialog() {
    SecureWipe(Password, sizeof Password);
    delete PasswordEdit;
}

bool TEnterPasswordDialog::MayClose() {
    PasswordEdit->GetWindowText(Password, sizeof Password);
    // Pads Password in place before it keys the header block.
    const PasswordCheckResult checked = CheckPassword(DataFile, std::span<char, 32>(Password));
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

    SecureWipe(Password, sizeof Password);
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

void TEnterPasswordDialog::RefuseDataFile(TDataFileProblem problem, const std::string& text) {
    SecureWipe(Password, sizeof Password);
    FileProblem = problem;
    MessageBox(text.c_str(), nullptr, MB_OK);
    EndDialog(IDCANCEL);
}
