// init: the first data file, under a new master password, with the rules of
// the window's welcome dialog: typed twice, padded as the dialog pads it, and
// written only where no file is, never over one.

#include "data_file_access.h"
#include "failure_sentence.h"
#include "file_system_ops.h"
#include "file_versions.h"
#include "new_master_password.h"

#include <sys/stat.h>

namespace {

CommandOutcome AlreadyThere(const std::string& path) {
    return CommandOutcome::Failed(AlreadyThereSentence(path, ShownIn::ErrorLine));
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
    if (CommandOutcome typed = ReadNewMasterPassword(context.Passwords, password); !typed.IsOk()) {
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
    ReportNewMasterKey(context, path + " is created, sealed under the new master password",
                       password.Data());
    return {};
}
