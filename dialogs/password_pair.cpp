#include "password_pair.h"

#include <cstring>

#include "dialog.h"
#include "edit.h"
#include "wipe.h"
#include "wipe_guard.h"

bool ReadPasswordPair(TDialog& dialog, TEdit& passwordEdit, TEdit& confirmEdit,
                      char (&password)[32]) {
    char confirm[32];
    WipeGuard confirmGuard(confirm, sizeof confirm);
    passwordEdit.GetWindowText(password, sizeof password);
    confirmEdit.GetWindowText(confirm, sizeof confirm);

    bool agree = false;
    if (password[0] == '\0' && confirm[0] == '\0') {
        // Nothing typed yet: nothing to say.
    } else if (confirm[0] == '\0') {
        dialog.MessageBox("You must enter your password twice for confirmation", nullptr, MB_OK);
        confirmEdit.SetFocus();
    } else if (std::strcmp(password, confirm) != 0) {
        dialog.MessageBox("The passwords do not match. Please re-enter them.", nullptr, MB_OK);
        passwordEdit.Clear();
        confirmEdit.Clear();
        passwordEdit.SetFocus();
    } else {
        agree = true;
    }
    if (!agree) {
        SecureWipe(password, sizeof password);
    }
    return agree;
}
