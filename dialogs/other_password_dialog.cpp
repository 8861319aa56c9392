#include "other_password_dialog.h"

#include "control.h"
#include "file_change_sentence.h"
#include "password_check.h"

TOtherPasswordDialog::TOtherPasswordDialog(TWindow* parent, const char* templateName,
                                           const DataFileImage& file)
    : TEnterPasswordDialog(parent, templateName), Message(new TControl(this, 403)), File(file) {}

TOtherPasswordDialog::~TOtherPasswordDialog() {
    delete Message;
}

void TOtherPasswordDialog::WindowReady() {
    TEnterPasswordDialog::WindowReady();
    Message->SetWindowText(OtherPasswordSentence().c_str());
}

PasswordCheckResult TOtherPasswordDialog::CheckTyped() {
    // The very bytes the save read under the lock, not a read of its own.
    return CheckPasswordIn(File.View(), DataFile, Password.Span());
}

void TOtherPasswordDialog::SaveOver() {
    EndDialog(IDC_SAVE_OVER);
}

const TResponseTable TOtherPasswordDialog::Responses{
    &TDialog::Responses,
    {
        EvCommand(IDC_SAVE_OVER, &TOtherPasswordDialog::SaveOver),
    }};
