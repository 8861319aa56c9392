#pragma once
// The question of a save that finds pass.dat opening with another master
// password than the window's (another window or wardlock-cli passwd changed
// it): typed here, that password lets the window merge its list into the
// file, which keeps it. Merge is the default; saving over the file takes its
// own button and a second question, never Enter alone. A wrong password is
// refused as the enter-password dialog refuses it, three times at most.

#include "data_file_update.h"
#include "enter_password_dialog.h"

class TControl;

// The result of Save Over It, the dialog's third button.
inline constexpr int IDC_SAVE_OVER = 402;

class TOtherPasswordDialog : public TEnterPasswordDialog {
public:
    // `file`: the read of pass.dat the save found, which the typed password
    // is checked against; it must outlive the dialog.
    TOtherPasswordDialog(TWindow* parent, const char* templateName, const DataFileImage& file);
    ~TOtherPasswordDialog() override;

    TControl* Message; // 403: what happened, and what the password is for

    void WindowReady() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

protected:
    PasswordCheckResult CheckTyped() override;

private:
    void SaveOver();
    const DataFileImage& File;
};
