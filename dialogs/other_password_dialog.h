#pragma once
// A master password other than the window's, for a file the window wants to
// merge: pass.dat when a save finds it opening with another one (another
// window or wardlock-cli passwd changed it), or a sync tool's conflict copy
// saved under another. The message (IDC_OTHER_PASSWORD_MESSAGE) says which
// and why. OK (Merge) is the default; on DIALOG_OTHER_PASSWORD, saving over
// pass.dat takes its own button and a second question, never Enter alone. A
// wrong password is refused as the enter-password dialog refuses it, three
// times at most.

#include "data_file_update.h"
#include "enter_password_dialog.h"

#include <string>

class TControl;

// Controls of DIALOG_OTHER_PASSWORD and DIALOG_COPY_PASSWORD, beside the
// enter-password dialog's.
enum TOtherPasswordControl : int {
    IDC_SAVE_OVER = 402, // Save Over It, DIALOG_OTHER_PASSWORD's third button, and its result
    IDC_OTHER_PASSWORD_MESSAGE = 403,
};

class TOtherPasswordDialog : public TEnterPasswordDialog {
public:
    // `file`: the file whose header the password must open; `read`, when
    // given, the read of it to check against (it must outlive the dialog),
    // else the dialog reads it (into Image).
    TOtherPasswordDialog(TWindow* parent, const char* templateName, std::string file,
                         std::string message, const DataFileImage* read = nullptr);
    ~TOtherPasswordDialog() override;

    TControl* Message;

    void WindowReady() override;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }

protected:
    PasswordCheckResult CheckTyped() override;

private:
    void SaveOver();
    std::string Text;
    const DataFileImage* Read;
};
