#include "data_file_access.h"

#include "password_check.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

std::string Reason(const Status& status) {
    return status.Reason;
}

} // namespace

CommandOutcome UnlockDataFile(const std::string& path, PasswordInput& passwords,
                              SecretBuffer<32>& master) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return CommandOutcome::Failed(path + " does not exist");
        }
        return CommandOutcome::Failed(Reason(Status::FromErrno(errno, path + " cannot be read")));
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
    switch (check.Outcome) {
    case PasswordCheckOutcome::Match:
        return {};
    case PasswordCheckOutcome::WrongPassword:
        return CommandOutcome::Failed("wrong master password for " + path);
    case PasswordCheckOutcome::Missing:
        return CommandOutcome::Failed(path + " does not exist");
    case PasswordCheckOutcome::Damaged:
        return CommandOutcome::Failed(path + " is damaged: it is shorter than one block");
    case PasswordCheckOutcome::Unreadable:
    case PasswordCheckOutcome::CipherFailed:
        break;
    }
    return CommandOutcome::Failed(Reason(check.Reason));
}

CommandOutcome ReadEntries(const std::string& path, const SecretBuffer<32>& master,
                           EntryBuffer& entries, DataFileResult& read) {
    read = ReadDataFile(path, master.Span(), entries);
    switch (read.Outcome) {
    case DataFileOutcome::Ok:
        return {};
    case DataFileOutcome::Missing:
        return CommandOutcome::Failed(path + " does not exist");
    case DataFileOutcome::OutOfMemory:
        return CommandOutcome::Failed("out of memory while reading " + path);
    case DataFileOutcome::IoFailed:
    case DataFileOutcome::CipherFailed:
        break;
    }
    return CommandOutcome::Failed(Reason(read.Reason));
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
        return CommandOutcome::Failed(path + " could not be saved: " + saved.Reason.Reason);
    }
    return {};
}
