#pragma once
// The Enter Password dialog over a locked main window: the typed password
// must open the list the window sealed when it locked (its header block
// holds the master password, as pass.dat's does). Wrong tries are told as
// at the start and the dialog stays, however many there are; Cancel and a
// close request end it with IDCANCEL, which closes the program.

#include <cstdint>
#include <span>

#include "enter_password_dialog.h"

class TUnlockDialog : public TEnterPasswordDialog {
public:
    // `sealed`: the locked list, as SealDataFileImage made it; it outlives the dialog.
    TUnlockDialog(TWindow* parent, std::span<const std::uint8_t> sealed);

    bool MayClose() override;

protected:
    PasswordCheckResult CheckTyped() override;

private:
    std::span<const std::uint8_t> Sealed;
};
