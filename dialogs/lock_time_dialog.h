#pragma once
// Options > Lock After: the minutes without input after which the main
// window locks, 0 for never. OK takes only a whole number from 0 to
// MaxLockMinutes; anything else is told and the dialog stays.

#include "dialog.h"

class TEdit;

// Controls of DIALOG_LOCK_TIME.
enum TLockTimeControl : int {
    IDC_LOCK_MINUTES = 401,
};

class TLockTimeDialog : public TDialog {
public:
    TLockTimeDialog(TWindow* parent, int minutes);
    ~TLockTimeDialog() override;

    TEdit* MinutesEdit;
    // The minutes shown at the start; after IDOK, the ones chosen.
    int Minutes;

    void WindowReady() override;
    bool MayClose() override;
};

#include <string>

// Told when the typed minutes are not a number Wardlock takes.
std::string LockMinutesRefusal();
