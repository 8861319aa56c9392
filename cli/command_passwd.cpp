// passwd: re-seals every block of the file under a new master password.

#include "block_format.h"
#include "data_file_access.h"
#include "new_master_password.h"

#include <cstring>

CommandOutcome RunPasswd(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFileToChange(context, "the password was not changed", file);
        !opened.IsOk()) {
        return opened;
    }

    SecretBuffer<MasterPasswordSize> fresh;
    if (CommandOutcome typed = ReadNewMasterPassword(context.Passwords, fresh); !typed.IsOk()) {
        return typed;
    }
    // Only the first CipherKeyLength bytes are compared, so "abcdefgh" and "abcdefgX" count as the
    // same key although the passwords differ.
    const bool sameKey = std::memcmp(fresh.Data(), file.Master.Data(), CipherKeyLength) == 0;

    // The list goes back as it was read; only the password changes. A failed save returns here,
    // before a new key is reported.
    if (CommandOutcome saved = ReplaceOpened(path, file, fresh.Span(), file.List); !saved.IsOk()) {
        return saved;
    }
    ReportNewMasterKey(context, path + " is sealed under the new master password", fresh.Data());
    // A warning and not a failure: the save has succeeded by now, so the command still ends with
    // ExitOk.
    if (sameKey) {
        WriteWarning("the new password begins with the same seven characters as the old "
                     "one, and only those make the key: " +
                     path + " is still sealed under the same key");
    }
    return {};
}
