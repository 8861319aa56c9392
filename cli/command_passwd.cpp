// passwd: re-seals every block of the file under a new master password.

#include "cli_files.h"
#include "data_file_access.h"
#include "pad_password.h"

#include <cstring>

CommandOutcome RunPasswd(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    SecretBuffer<32> master;
    TPassList list;
    DataFileResult read;
    if (CommandOutcome loaded = LoadAccountList(path, context.Passwords, master, list, read);
        !loaded.IsOk()) {
        return loaded;
    }
    if (IsDamaged(read)) {
        return CommandOutcome::Failed(path + " is damaged (wardlock-cli check tells how); "
                                             "the password was not changed");
    }

    SecretBuffer<32> fresh;
    SecretBuffer<32> again;
    if (Status typed = context.Passwords.Read("New master password: ", fresh.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    if (Status typed = context.Passwords.Read("New master password again: ", again.Span());
        !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    if (fresh.Data()[0] == '\0' && again.Data()[0] == '\0') {
        return CommandOutcome::Failed("the new password must not be empty");
    }
    if (std::strcmp(fresh.Data(), again.Data()) != 0) {
        return CommandOutcome::Failed("the new passwords do not match");
    }
    PadPassword(fresh.Data()); // as the dialogs do: the key is its first seven bytes

    const DataFileResult saved = SaveData(path, fresh.Span(), list);
    if (!saved) {
        return CommandOutcome::Failed(path + " could not be saved: " + saved.Reason.Reason);
    }
    const std::string done = path + " is sealed under the new master password\n";
    WriteAll(context.Out, done, "standard output"); // saved already; a lost note is no failure
    return {};
}
