#include "data_file_access.h"

#include "cli_files.h"
#include "conflict_copies.h"
#include "conflict_copy_sentence.h"
#include "damage_sentence.h"
#include "data_file_open.h"
#include "failure_sentence.h"
#include "file_reading.h"
#include "file_system_ops.h"
#include "foreign_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

namespace {

// Told on standard error while another writer holds the lock.
std::function<void()> WaitingNote(const std::string& path) {
    return [path] { WriteWarning(LockWaitSentence(path, ShownIn::ErrorLine)); };
}

// Told on standard error while another program still writes the file in place.
std::function<void()> WritingNote(const std::string& path) {
    return [path] { WriteWarning(StillWrittenSentence(path, ShownIn::ErrorLine)); };
}

// Said once a run: the later saves of the run take the lock file as well.
void TellIfNoFileLocks(const std::string& path, const DataFileSession& session) {
    static bool told = false;
    if (!told && !session.LockFile().empty()) {
        WriteWarning(NoFileLocksSentence(path, session.LockFile()));
        told = true;
    }
}

CommandOutcome ReadFailure(const std::string& path, const Status& status) {
    if (status.IsErrno(ENOENT)) {
        return MissingDataFile(path);
    }
    if (status.IsErrno(EWOULDBLOCK)) {
        return CommandOutcome::Failed(LockBusySentence(path, ShownIn::ErrorLine));
    }
    return CommandOutcome::Failed(
        FailureSentence(path, FileAction::Read, status, ShownIn::ErrorLine));
}

// The whole read the entries come from, once the header has matched. It is
// the session's base from now on (a read the check then refuses ends the
// command, session and all), taken before the entries are decoded, so that
// no decoded password is left on the stack that the clip server's fork
// inherits.
Status ReadOnce(const std::string& path, DataFileRead& file, DataFileLock lock,
                DataFileImage& image) {
    file.Session.SetFilePath(path);
    if (lock == DataFileLock::HeldFromRead) {
        if (Status begun =
                file.Session.Begin(WaitingNote(path), DefaultLockWait, WritingNote(path));
            !begun) {
            return begun;
        }
        TellIfNoFileLocks(path, file.Session);
        image = file.Session.ReadImage();
    } else if (Status read = ReadDataFileImage(path, image); !read) {
        return read;
    }
    file.Session.Open(image);
    return Status::Ok();
}

// What the file plainly is when it is not a data file; None when it cannot be read.
ForeignFile Recognise(const std::string& path) {
    std::uint8_t start[ForeignFilePrefixSize];
    std::size_t got = 0;
    if (!ReadFilePrefix(path, start, sizeof start, got, FileKind::RegularOnly)) {
        return {}; // the read that follows says why
    }
    return RecogniseForeignFile({start, got});
}

// A file that cannot be one: missing, not a regular file, plainly something
// else, or shorter than a block. Told before the password is asked for.
CommandOutcome RefuseBeforePassword(const std::string& path) {
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return MissingDataFile(path);
        }
        return CommandOutcome::Failed(StatFailureSentence(path, errno, LookedUp::BeforeRead));
    }
    if (S_ISDIR(info.st_mode)) {
        return CommandOutcome::Failed(
            NotADataFileSentence(path, NotAFile::Directory, ShownIn::ErrorLine));
    }
    if (!S_ISREG(info.st_mode)) { // a FIFO would hold the command up for good
        return CommandOutcome::Failed(
            NotADataFileSentence(path, NotAFile::Special, ShownIn::ErrorLine));
    }
    if (info.st_nlink == 0) { // reached only through a descriptor some program keeps open
        return CommandOutcome::Failed(DeletedFileSentence(path));
    }
    // A file shorter than a block has no password to try: a guess is named too.
    const bool shortFile = static_cast<std::size_t>(info.st_size) < DataBlockSize;
    if (const ForeignFile foreign = Recognise(path);
        foreign.Certain || (shortFile && foreign.Kind != ForeignKind::None)) {
        return CommandOutcome::Failed(ForeignFileSentence(path, foreign.Kind));
    }
    if (shortFile) {
        return CommandOutcome::Failed(
            ShortFileSentence(path, static_cast<long long>(info.st_size)));
    }
    return {};
}

// A password that does not open the file: a wrong one, unless the file looks
// like another format or cannot be a whole data file.
CommandOutcome WrongPassword(const std::string& path, const PasswordCheckResult& check) {
    if (const ForeignFile foreign = Recognise(path); foreign.Kind != ForeignKind::None) {
        return CommandOutcome::Failed(ForeignFileSentence(path, foreign.Kind));
    }
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) == 0 &&
        static_cast<std::size_t>(info.st_size) % DataBlockSize != 0) {
        return CommandOutcome::Failed(
            WrongPasswordOrNotADataFileSentence(path, static_cast<long long>(info.st_size)));
    }
    return CommandOutcome::Failed(FailureSentence(path, check, ShownIn::ErrorLine));
}

// Why the file was not opened, as an error line: a failed read says whether
// the file is missing or locked by another writer.
CommandOutcome RefusedOpening(const std::string& path, const DataFileOpening& opening) {
    const PasswordCheckResult& check = opening.Check;
    if (check.Outcome == PasswordCheckOutcome::Missing ||
        check.Outcome == PasswordCheckOutcome::Unreadable) {
        return ReadFailure(path, check.Reason);
    }
    if (check.Outcome == PasswordCheckOutcome::WrongPassword) {
        return WrongPassword(path, check);
    }
    if (!check.IsMatch()) {
        return CommandOutcome::Failed(FailureSentence(path, check, ShownIn::ErrorLine));
    }
    return CommandOutcome::Failed(
        FailureSentence(path, FileAction::Read, opening.Opened, ShownIn::ErrorLine));
}

// Asks for the password, then opens the file with it: checked, read once and,
// with `list`, its entries put in account order (`opened` tells what was found).
CommandOutcome Unlock(const std::string& path, PasswordInput& passwords,
                      SecretBuffer<MasterPasswordSize>& master, DataFileRead& file,
                      DataFileLock lock, TPassList* list, DataFileResult& opened) {
    if (CommandOutcome refused = RefuseBeforePassword(path); !refused.IsOk()) {
        return refused;
    }
    // Plain text left beside the file goes before anything else is done.
    RemoveStaleExportsBeside(path);
    if (Status typed = passwords.Read("Master password: ", master.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    // The lock is taken after the password is typed, so a slow typist holds up
    // no one; a wrong password costs one block read.
    const DataFileOpening opening =
        OpenWithPassword(path, master.Span(), file.Image, list,
                         [&](DataFileImage& image) { return ReadOnce(path, file, lock, image); });
    opened = opening.Opened;
    if (opening.IsOpen()) {
        return {};
    }
    return RefusedOpening(path, opening);
}

// The command that names the data file as the user gave it: "wardlock-cli
// init", "wardlock-cli -f vault.dat init".
std::string CommandOn(const std::string& path, const std::string& command) {
    return path == DataFileName ? "wardlock-cli " + command
                                : "wardlock-cli -f " + path + " " + command;
}

} // namespace

void WarnOfConflictCopies(const std::string& path) {
    std::vector<ConflictCopy> copies;
    // A folder that cannot be listed has no copies to tell of; the command goes on.
    if (!FindConflictCopies(path, copies) || copies.empty()) {
        return;
    }
    WriteWarning(ConflictCopySentence(path, copies, ShownIn::ErrorLine, CommandOn(path, "merge")));
}

CommandOutcome MissingDataFile(const std::string& path) {
    return CommandOutcome::Failed(MissingFileSentence(path, CommandOn(path, "init")));
}

CommandOutcome UnlockDataFile(const std::string& path, PasswordInput& passwords,
                              SecretBuffer<MasterPasswordSize>& master, DataFileRead& file,
                              DataFileLock lock) {
    DataFileResult unopened;
    return Unlock(path, passwords, master, file, lock, nullptr, unopened);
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

CommandOutcome OpenDataFile(const CommandContext& context, OpenedDataFile& file,
                            DataFileLock lock) {
    const std::string& path = context.Arguments.File;
    CommandOutcome opened =
        Unlock(path, context.Passwords, file.Master, file.File, lock, &file.List, file.Read);
    // merge names the copies itself.
    if (opened.IsOk() && context.Arguments.Command != CliCommand::Merge) {
        WarnOfConflictCopies(path);
    }
    return opened;
}

CommandOutcome RefuseIfDamaged(const std::string& path, const DataFileResult& read,
                               const std::string& untouched) {
    // Saving would drop a partial block and keep cut fields cut.
    if (IsDamaged(read)) {
        return CommandOutcome::Failed(DamagedFileRefusedSentence(path, untouched));
    }
    return {};
}

CommandOutcome OpenDataFileToChange(const CommandContext& context, const std::string& untouched,
                                    OpenedDataFile& file, DataFileLock lock) {
    if (CommandOutcome opened = OpenDataFile(context, file, lock); !opened.IsOk()) {
        return opened;
    }
    return RefuseIfDamaged(context.Arguments.File, file.Read, untouched);
}

CommandOutcome HoldOpened(const std::string& path, OpenedDataFile& file) {
    DataFileSession& session = file.File.Session;
    if (!session.IsHeld()) {
        if (Status begun = session.Begin(WaitingNote(path), DefaultLockWait, WritingNote(path));
            !begun) {
            return ReadFailure(path, begun);
        }
        TellIfNoFileLocks(path, session);
        // wardlock-cli never merges: a file changed since its read is the user's to look at.
        if (!session.StillAsLoaded()) {
            return CommandOutcome::Failed(ChangedSinceReadSentence(path));
        }
    }
    return {};
}

CommandOutcome ReplaceOpened(const std::string& path, OpenedDataFile& file,
                             std::span<const char, MasterPasswordSize> master,
                             const TPassList& list, VersionHow how) {
    if (CommandOutcome held = HoldOpened(path, file); !held.IsOk()) {
        return held;
    }
    DataFileSession& session = file.File.Session;
    const DataFileResult saved = session.Commit(master, list, SaveKind::OverRead, how);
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
