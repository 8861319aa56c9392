#include "data_file_access.h"

#include "failure_sentence.h"
#include "file_system_ops.h"
#include "password_check.h"

#include <sys/stat.h>

#include <cerrno>

CommandOutcome UnlockDataFile(const std::string& path, PasswordInput& passwords,
                              SecretBuffer<MasterPasswordSize>& master) {
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return CommandOutcome::Failed(path + " does not exist");
        }
        return CommandOutcome::Failed(Status::FromErrno(errno, path + " cannot be read").Reason);
    }
    if (S_ISDIR(info.st_mode)) {
        return CommandOutcome::Failed(path + " is a directory, not a data file");
    }
    const auto shortFile = [&path](long long size) {
        return CommandOutcome::Failed(path + " is damaged: it is shorter than one block (" +
                                      std::to_string(size) + " bytes)");
    };
    if (S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) < DataBlockSize) {
        return shortFile(static_cast<long long>(info.st_size));
    }

    if (Status typed = passwords.Read("Master password: ", master.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    const PasswordCheckResult check = CheckPassword(path, master.Span());
    if (check.IsMatch()) {
        return {};
    }
    return CommandOutcome::Failed(FailureSentence(path, check, ShownIn::ErrorLine));
}

CommandOutcome ReadEntries(const std::string& path, const SecretBuffer<MasterPasswordSize>& master,
                           EntryBuffer& entries, DataFileResult& read) {
    read = ReadDataFile(path, master.Span(), entries);
    if (read) {
        return {};
    }
    return CommandOutcome::Failed(
        FailureSentence(path, FileAction::Read, read, ShownIn::ErrorLine));
}

CommandOutcome OpenDataFile(const CommandContext& context, OpenedDataFile& file) {
    const std::string& path = context.Arguments.File;
    if (CommandOutcome unlocked = UnlockDataFile(path, context.Passwords, file.Master);
        !unlocked.IsOk()) {
        return unlocked;
    }
    EntryBuffer entries;
    if (CommandOutcome got = ReadEntries(path, file.Master, entries, file.Read); !got.IsOk()) {
        return got;
    }
    if (!file.List.InsertMany(entries.View())) { // out of memory passes out as bad_alloc
        return CommandOutcome::Failed("the entries of " + path + " do not fit in the list");
    }
    return {};
}

bool IsDamaged(const DataFileResult& read) {
    return read.IgnoredBytes > 0 || read.CutEntries > 0;
}

CommandOutcome RefuseIfDamaged(const std::string& path, const DataFileResult& read,
                               const std::string& untouched) {
    // Saving would drop a partial block and keep cut fields cut.
    if (IsDamaged(read)) {
        return CommandOutcome::Failed(path + " is damaged (wardlock-cli check tells how); " +
                                      untouched);
    }
    return {};
}

CommandOutcome SaveDataFile(const std::string& path, std::span<const char, 32> master,
                            const TPassList& list) {
    const DataFileResult saved = SaveData(path, master, list);
    if (!saved) {
        return CommandOutcome::Failed(
            FailureSentence(path, FileAction::Save, saved, ShownIn::ErrorLine));
    }
    if (!saved.DirectoryFlush) {
        // The save is done: the command goes on and succeeds, with the warning.
        WriteWarning(DirectoryFlushSentence(path, FileAction::Save, saved.DirectoryFlush));
    }
    return {};
}
