// init: the first data file, under a new master password, with the rules of
// the window's welcome dialog: typed twice, padded as the dialog pads it, and
// written only where no file is, never over one.

#include "data_file_access.h"
#include "failure_sentence.h"
#include "file_system_ops.h"
#include "file_versions.h"
#include "pad_password.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

CommandOutcome AlreadyThere(const std::string& path) {
    return CommandOutcome::Failed(AlreadyThereSentence(path, ShownIn::ErrorLine));
}

// The new master password, typed twice; on success padded as it is stored.
CommandOutcome ReadNewPassword(PasswordInput& input, SecretBuffer<MasterPasswordSize>& password) {
    SecretBuffer<MasterPasswordSize> again;
    if (Status typed = input.Read("New master password: ", password.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    if (Status typed = input.Read("New master password again: ", again.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    if (password.Data()[0] == '\0' && again.Data()[0] == '\0') {
        return CommandOutcome::Failed("the new password must not be empty");
    }
    if (again.Data()[0] == '\0') {
        return CommandOutcome::Failed("the new password must be given twice for confirmation");
    }
    if (std::strcmp(password.Data(), again.Data()) != 0) {
        return CommandOutcome::Failed("the new passwords do not match");
    }
    PadPassword(password.Data()); // the key is its first seven bytes
    return {};
}

} // namespace

CommandOutcome RunInit(const CommandContext& context) {
    const std::string& path = context.Arguments.File;
    // Before the password is asked: a file there (a dangling link too) stays
    // as it is. The creation below refuses one that appears meanwhile.
    if (struct stat info{}; CurrentFileSystemOps().LinkStat(path.c_str(), &info) == 0) {
        return AlreadyThere(path);
    }
    SecretBuffer<MasterPasswordSize> password;
    if (CommandOutcome typed = ReadNewPassword(context.Passwords, password); !typed.IsOk()) {
        return typed;
    }
    DataFileImage first;
    const DataFileResult written = CreateDataFile(path, password.Span(), &first.Bytes);
    if (written.Outcome == DataFileOutcome::Exists) {
        return AlreadyThere(path);
    }
    if (!written) {
        return CommandOutcome::Failed(
            FailureSentence(path, FileAction::Create, written, ShownIn::ErrorLine));
    }
    RecordWrittenHere(path, first, nullptr); // a first file: no parent
    if (!written.DirectoryFlush) {
        // The file is there: the command succeeds, with the warning.
        WriteWarning(DirectoryFlushSentence(path, FileAction::Create, written.DirectoryFlush));
    }
    WriteNote(context, path + " is created, sealed under the new master password\n");
    return {};
}
