/*
 * Reads both edits, compares them and tells the user about a missing confirmation or a mismatch.
 * Every refusal runs through one exit that wipes the caller's password.
 */
#include "password_pair.h"

#include <cstring>

#include "dialog.h"
#include "edit.h"
#include "pad_password.h"

bool ReadPasswordPair(TDialog& dialog, TEdit& passwordEdit, TEdit& confirmEdit,
                      SecretBuffer<MasterPasswordSize>& password) {
    SecretBuffer<MasterPasswordSize> confirm;
    passwordEdit.GetWindowText(password.Data(), password.size());
    confirmEdit.GetWindowText(confirm.Data(), confirm.size());

    bool agree = false;
    // An empty first edit beside a filled second one passes both tests for emptiness and ends as a
    // mismatch.
    if (password[0] == '\0' && confirm[0] == '\0') {
        // Nothing typed yet: nothing to say.
    } else if (confirm[0] == '\0') {
        dialog.MessageBox("You must enter your password twice for confirmation", nullptr, MB_OK);
        confirmEdit.SetFocus();
    } else if (std::strcmp(password.Data(), confirm.Data()) != 0) {
        dialog.MessageBox("The passwords do not match. Please re-enter them.", nullptr, MB_OK);
        passwordEdit.Clear();
        confirmEdit.Clear();
        passwordEdit.SetFocus();
    } else {
        agree = true;
    }
    if (!agree) {
        password.Wipe();
        return false;
    }
    // Padding waits until the texts have been compared, so strcmp sees them as typed.
    PadPassword(password.Data());
    return true;
}
