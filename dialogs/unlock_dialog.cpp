#include "unlock_dialog.h"

#include "data_file.h"

TUnlockDialog::TUnlockDialog(TWindow* parent, std::span<const std::uint8_t> sealed)
    : TEnterPasswordDialog(parent, "DIALOG_ENTER_PASSWORD", DataFileName), Sealed(sealed) {
    EndsOnCloseRequest = true;
    CentredOverOwner = true;
}

bool TUnlockDialog::MayClose() {
    // Never the three tries of the start: a wrong one must not end the program.
    FailedTries = 0;
    return TEnterPasswordDialog::MayClose();
}

PasswordCheckResult TUnlockDialog::CheckTyped() {
    PasswordCheckResult checked = CheckPasswordIn(Sealed, DataFile, Password.Span());
    if (checked.Outcome != PasswordCheckOutcome::Match) {
        // The list in memory is whole: anything but a match is a wrong password.
        checked.Outcome = PasswordCheckOutcome::WrongPassword;
    }
    return checked;
}
