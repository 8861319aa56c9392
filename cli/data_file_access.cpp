#include "data_file_access.h"

#include "failure_sentence.h"
#include "file_system_ops.h"
#include "password_check.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// Told on standard error while another writer holds the lock.
std::function<void()> WaitingNote(const std::string& path) {
    return [path] { WriteWarning(path + " is being saved by another program; waiting\u2026"); };
}

CommandOutcome ReadFailure(const std::string& path, const Status& status) {
    if (status.Error == ENOENT) {
        return CommandOutcome::Failed(path + " does not exist");
    }
    if (status.Error == EWOULDBLOCK) {
        return CommandOutcome::Failed(path + " is still being saved by another program; try again");
    }
    return CommandOutcome::Failed(
        FailureSentence(path, FileAction::Read, status, ShownIn::ErrorLine));
}

// The whole read the entries come from, once the header has matched.
Status ReadOnce(const std::string& path, DataFileRead& file, DataFileUse use,
                DataFileImage& image) {
    if (use == DataFileUse::Update) {
        if (Status begun = file.Update.Begin(path, WaitingNote(path)); !begun) {
            return begun;
        }
        image = file.Update.Image();
        return Status::Ok();
    }
    return ReadDataFileImage(path, image);
}

} // namespace

CommandOutcome UnlockDataFile(const std::string& path, PasswordInput& passwords,
                              SecretBuffer<MasterPasswordSize>& master, DataFileRead& file,
                              DataFileUse use) {
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return CommandOutcome::Failed(MissingFileSentence(path));
        }
        return CommandOutcome::Failed(Status::FromErrno(errno, path + " cannot be read").Reason);
    }
    if (S_ISDIR(info.st_mode)) {
        return CommandOutcome::Failed(path + " is a directory, not a data file");
    }
    if (!S_ISREG(info.st_mode)) { // a FIFO would hold the command up for good
        return CommandOutcome::Failed(path + " is not a regular file, not a data file");
    }
    const auto shortFile = [&path](long long size) {
        return CommandOutcome::Failed(path + " is damaged: it is shorter than one block (" +
                                      std::to_string(size) + " bytes)");
    };
    if (static_cast<std::size_t>(info.st_size) < DataBlockSize) {
        return shortFile(static_cast<long long>(info.st_size));
    }

    if (Status typed = passwords.Read("Master password: ", master.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    // The lock is taken after the password is typed, so a slow typist holds up
    // no one; a wrong password costs one block read.
    const PasswordCheckResult check =
        CheckPasswordThenRead(path, master.Span(), file.Image, [&](DataFileImage& image) {
            return ReadOnce(path, file, use, image);
        });
    if (check.IsMatch()) {
        return {};
    }
    if (check.Outcome == PasswordCheckOutcome::Missing ||
        check.Outcome == PasswordCheckOutcome::Unreadable) {
        return ReadFailure(path, check.Reason);
    }
    return CommandOutcome::Failed(FailureSentence(path, check, ShownIn::ErrorLine));
}

CommandOutcome ReadEntries(const std::string& path, const SecretBuffer<MasterPasswordSize>& master,
                           const DataFileRead& file, EntryBuffer& entries, DataFileResult& read) {
    read = DecodeDataFile(file.Image.View(), path, master.Span(), entries);
    if (read) {
        return {};
    }
    return CommandOutcome::Failed(
        FailureSentence(path, FileAction::Read, read, ShownIn::ErrorLine));
}

CommandOutcome OpenDataFile(const CommandContext& context, OpenedDataFile& file, DataFileUse use) {
    const std::string& path = context.Arguments.File;
    if (CommandOutcome unlocked =
            UnlockDataFile(path, context.Passwords, file.Master, file.File, use);
        !unlocked.IsOk()) {
        return unlocked;
    }
    EntryBuffer entries;
    if (CommandOutcome got = ReadEntries(path, file.Master, file.File, entries, file.Read);
        !got.IsOk()) {
        return got;
    }
    if (!file.List.InsertMany(entries.View())) { // out of memory passes out as bad_alloc
        return CommandOutcome::Failed("the entries of " + path + " do not fit in the list");
    }
    return {};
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

CommandOutcome OpenDataFileToChange(const CommandContext& context, const std::string& untouched,
                                    OpenedDataFile& file, bool waitsForUser) {
    const DataFileUse use = waitsForUser ? DataFileUse::Read : DataFileUse::Update;
    if (CommandOutcome opened = OpenDataFile(context, file, use); !opened.IsOk()) {
        return opened;
    }
    return RefuseIfDamaged(context.Arguments.File, file.Read, untouched);
}

CommandOutcome SaveDataFile(const std::string& path, OpenedDataFile& file,
                            std::span<const char, MasterPasswordSize> master,
                            const TPassList& list) {
    DataFileUpdate& update = file.File.Update;
    if (!update.IsHeld()) {
        if (Status begun = update.Begin(path, WaitingNote(path)); !begun) {
            return ReadFailure(path, begun);
        }
        if (!update.Image().SameBytes(file.File.Image)) {
            return CommandOutcome::Failed(path +
                                          " was changed by another program meanwhile; nothing "
                                          "was saved");
        }
    }
    const DataFileResult saved = update.Save(master, list);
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
