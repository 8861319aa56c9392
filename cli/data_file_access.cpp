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

CommandOutcome LoadAccountList(const std::string& path, PasswordInput& passwords,
                               SecretBuffer<32>& master, TPassList& list, DataFileResult& read) {
    if (CommandOutcome unlocked = UnlockDataFile(path, passwords, master); !unlocked.IsOk()) {
        return unlocked;
    }
    EntryBuffer entries;
    if (CommandOutcome got = ReadEntries(path, master, entries, read); !got.IsOk()) {
        return got;
    }
    if (!list.InsertMany(entries.View())) { // out of memory passes out as bad_alloc
        return CommandOutcome::Failed("the entries of " + path + " do not fit in the list");
    }
    return {};
}

bool IsDamaged(const DataFileResult& read) {
    return read.IgnoredBytes > 0 || read.CutEntries > 0;
}
