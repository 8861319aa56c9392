// The program that an assistive technology looks at in the AT-SPI test: it
// shows one dialog (welcome, change or add) on a real X server and keeps it
// open until it is killed.

#include <cstdio>
#include <cstring>
#include <string>

#include "account_owner.h"
#include "add_edit_dialog.h"
#include "change_password_dialog.h"
#include "welcome_dialog.h"

namespace {

class TNoAccounts : public TAccountOwner {
public:
    bool AccountExists(const char*) const override { return false; }
};

} // namespace

int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "";
    if (which == "welcome") {
        // A folder of its own: OK is never pressed, but nothing is written here anyway.
        TWelcomeDialog dialog(nullptr, "DIALOG_WELCOME", "/nonexistent/pass.dat");
        return dialog.Execute() == -1 ? 1 : 0;
    }
    if (which == "change") {
        TChangePasswordDialog dialog(nullptr, "DIALOG_CHANGE_PASSWORD");
        return dialog.Execute() == -1 ? 1 : 0;
    }
    if (which == "add") {
        TNoAccounts owner;
        TAddEditDialog dialog(&owner, nullptr, "DIALOG_ADDEDIT", TAddEditDialog::AddMode);
        return dialog.Execute() == -1 ? 1 : 0;
    }
    std::fprintf(stderr, "usage: accessibility_subject welcome|change|add\n");
    return 2;
}
