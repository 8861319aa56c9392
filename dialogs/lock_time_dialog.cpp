/*
 * Shows the current lock time as text and, on OK, parses the typed text into Minutes; a refusal
 * names the limit and keeps the dialog open.
 */
#include "lock_time_dialog.h"

#include <string>

#include "edit.h"
#include "settings.h"

namespace {

// "1440" and its terminator.
constexpr unsigned MinutesTextLength = 5;
// Four digits and the NUL fill the 5 bytes; a limit of 10000 would need 6 and no longer fit.
static_assert(MaxLockMinutes < 10000);

} // namespace

std::string LockMinutesRefusal() {
    return "Type a number of minutes from 0 to " + std::to_string(MaxLockMinutes) + ".";
}

TLockTimeDialog::TLockTimeDialog(TWindow* parent, int minutes)
    : TDialog(parent, "DIALOG_LOCK_TIME"),
      MinutesEdit(new TEdit(this, IDC_LOCK_MINUTES, MinutesTextLength)), Minutes(minutes) {}

TLockTimeDialog::~TLockTimeDialog() {
    delete MinutesEdit;
}

void TLockTimeDialog::WindowReady() {
    TDialog::WindowReady();
    MinutesEdit->SetWindowText(std::to_string(Minutes).c_str());
    MinutesEdit->SetFocus();
}

bool TLockTimeDialog::MayClose() {
    char text[MinutesTextLength] = "";
    MinutesEdit->GetWindowText(text, sizeof text);
    if (!ParseLockMinutes(text, Minutes)) {
        MessageBox(LockMinutesRefusal().c_str(), nullptr, MB_OK);
        MinutesEdit->SetFocus();
        return false;
    }
    return true;
}
