// passwd: re-seals every block of the file under a new master password.

#include "block_format.h"
#include "data_file_access.h"
#include "pad_password.h"

#include <cstring>

// Opens the data file before prompting, so a file that cannot be opened for change ends the
// command before a new password is typed. Nothing is replaced until both entries have been read
// and found equal.
CommandOutcome RunPasswd(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFileToChange(context, "the password was not changed", file);
        !opened.IsOk()) {
        return opened;
    }

    SecretBuffer<MasterPasswordSize> fresh;
    SecretBuffer<MasterPasswordSize> again;
    if (Status typed = context.Passwords.Read("New master password: ", fresh.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    if (Status typed = context.Passwords.Read("New master password again: ", again.Span());
        !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    // Only two empty entries are caught here; one empty and one filled entry differ, so the
    // comparison below refuses them.
    if (fresh.Data()[0] == '\0' && again.Data()[0] == '\0') {
        return CommandOutcome::Failed("the new password must not be empty");
    }
    if (std::strcmp(fresh.Data(), again.Data()) != 0) {
        return CommandOutcome::Failed("the new passwords do not match");
    }
    PadPassword(fresh.Data()); // as the dialogs do: the key is its first seven bytes
    // Compared after padding, because a password shorter than the key has padding inside its key
    // bytes. "abcdefgh1" and "abcdefgh2" share "abcdefg", so they give the same key; the command
    // still succeeds, with a warning.
    const bool sameKey = std::memcmp(fresh.Data(), file.Master.Data(), CipherKeyLength) == 0;

    if (CommandOutcome saved = ReplaceOpened(path, file, fresh.Span(), file.List); !saved.IsOk()) {
        return saved;
    }
    const std::string done = path + " is sealed under the new master password\n";
    WriteNote(context, done);
    if (sameKey) {
        WriteWarning("the new password begins with the same seven characters as the old "
                     "one, and only those make the key: " +
                     path + " is still sealed under the same key");
    }
    return {};
}
