/*
 * Reuses the enter-password dialog's close check and changes where the password is tested: against
 * an image the caller has already read, if there is one. It also shows a message and adds a button
 * that ends the dialog with its own ID.
 */
#include "other_password_dialog.h"

#include <utility>

#include "control.h"
#include "password_check.h"

TOtherPasswordDialog::TOtherPasswordDialog(TWindow* parent, const char* templateName,
                                           std::string file, std::string message,
                                           const DataFileImage* read)
    : TEnterPasswordDialog(parent, templateName, std::move(file)),
      Message(new TControl(this, IDC_OTHER_PASSWORD_MESSAGE)), Text(std::move(message)),
      Read(read) {}

TOtherPasswordDialog::~TOtherPasswordDialog() {
    delete Message;
}

void TOtherPasswordDialog::WindowReady() {
    TEnterPasswordDialog::WindowReady();
    Message->SetWindowText(Text.c_str());
}

PasswordCheckResult TOtherPasswordDialog::CheckTyped() {
    if (Read == nullptr) {
        // The constructor gives the base no session, so this path reads DataFile into a local
        // image that is then dropped.
        return TEnterPasswordDialog::CheckTyped();
    }
    // The very bytes the save read under the lock, not a read of its own.
    return CheckPasswordIn(Read->View(), DataFile, Password.Span());
}

void TOtherPasswordDialog::SaveOver() {
    EndDialog(IDC_SAVE_OVER);
}

const TResponseTable TOtherPasswordDialog::Responses{
    &TDialog::Responses,
    {
        EvCommand(IDC_SAVE_OVER, &TOtherPasswordDialog::SaveOver),
    }};
