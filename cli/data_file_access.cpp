#include "data_file_access.h"

#include "cli_files.h"
#include "conflict_copies.h"
#include "conflict_copy_sentence.h"
#include "damage_sentence.h"
#include "failure_sentence.h"

#include <cerrno>
#include <vector>

namespace {

// Told on standard error while another writer holds the lock.
std::function<void()> WaitingNote(const std::string& path) {
    // The path is captured by value, so the returned function stays usable after the caller's
    // string is gone.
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

// A file that cannot be one: missing, not a regular file, plainly something
// else, or shorter than a block. Told before the password is asked for; a
// refused link is told by the read, as every read tells it.
CommandOutcome RefuseBeforePassword(const std::string& path, const DataFileProbe& probe) {
    switch (probe.Found) {
    case DataFileFound::DataFile:
    case DataFileFound::LinkRefused:
        return {};
    case DataFileFound::Missing:
        return MissingDataFile(path);
    case DataFileFound::NotExamined:
        if (probe.Reason.Errno != 0) {
            return CommandOutcome::Failed(
                StatFailureSentence(path, probe.Reason.Errno, LookedUp::BeforeRead));
        }
        [[fallthrough]];
    case DataFileFound::NotOpened: // in the words of the read that would fail
        return CommandOutcome::Failed(
            FailureSentence(path, FileAction::Read, probe.Reason, ShownIn::ErrorLine));
    case DataFileFound::Folder:
        return CommandOutcome::Failed(
            NotADataFileSentence(path, NotAFile::Directory, ShownIn::ErrorLine));
    case DataFileFound::Special: // a FIFO would hold the command up for good
        return CommandOutcome::Failed(
            NotADataFileSentence(path, NotAFile::Special, ShownIn::ErrorLine));
    case DataFileFound::Deleted:
        return CommandOutcome::Failed(DeletedFileSentence(path));
    case DataFileFound::Foreign:
        return CommandOutcome::Failed(ForeignFileSentence(path, probe.Foreign.Kind));
    case DataFileFound::Short:
        return CommandOutcome::Failed(ShortFileSentence(path, probe.Size));
    }
    return {};
}

// A password that does not open the file: a wrong one, unless the file cannot
// be a whole data file, when it is named for what it looks like. A file of
// whole blocks is a wrong password even when its start looks like another
// format: the signatures guessed here are short enough that one data file in
// several hundred starts with one by chance.
CommandOutcome WrongPassword(const std::string& path, const DataFileProbe& probe,
                             const PasswordCheckResult& check) {
    if (static_cast<std::size_t>(probe.Size) % DataBlockSize == 0) {
        return CommandOutcome::Failed(FailureSentence(path, check, ShownIn::ErrorLine));
    }
    if (probe.Foreign.Kind != ForeignKind::None) {
        return CommandOutcome::Failed(ForeignFileSentence(path, probe.Foreign.Kind));
    }
    return CommandOutcome::Failed(WrongPasswordOrNotADataFileSentence(path, probe.Size));
}

// Why the file was not opened, as an error line: a failed read says whether
// the file is missing or locked by another writer.
CommandOutcome RefusedOpening(const std::string& path, const DataFileProbe& probe,
                              const DataFileOpening& opening) {
    const PasswordCheckResult& check = opening.Check;
    if (check.Outcome == PasswordCheckOutcome::Missing ||
        check.Outcome == PasswordCheckOutcome::Unreadable) {
        return ReadFailure(path, check.Reason);
    }
    if (check.Outcome == PasswordCheckOutcome::WrongPassword) {
        return WrongPassword(path, probe, check);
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
                      SecretBuffer<MasterPasswordSize>& master, DataFileSession& session,
                      DataFileLock lock, TPassList* list, DataFileResult& opened) {
    session.SetFilePath(path);
    const DataFileProbe probe = session.Probe();
    if (CommandOutcome refused = RefuseBeforePassword(path, probe); !refused.IsOk()) {
        return refused;
    }
    // Plain text left beside the file goes before anything else is done.
    RemoveStaleExportsBeside(path);
    if (Status typed = passwords.Read("Master password: ", master.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    // The lock is taken after the password is typed, so a slow typist holds up
    // no one; a wrong password costs one block read.
    const ReadLock held{WaitingNote(path), DefaultLockWait, WritingNote(path)};
    const DataFileOpening opening =
        session.Load(master.Span(), list, lock == DataFileLock::HeldFromRead ? &held : nullptr);
    TellIfNoFileLocks(path, session);
    opened = opening.Opened;
    if (opening.IsOpen()) {
        return {};
    }
    return RefusedOpening(path, probe, opening);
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
                              SecretBuffer<MasterPasswordSize>& master, DataFileSession& session,
                              DataFileLock lock) {
    DataFileResult unopened;
    return Unlock(path, passwords, master, session, lock, nullptr, unopened);
}

CommandOutcome ReadEntries(const std::string& path, const SecretBuffer<MasterPasswordSize>& master,
                           const DataFileSession& session, EntryBuffer& entries,
                           DataFileResult& read) {
    read = DecodeDataFile(session.LoadedImage().View(), path, master.Span(), entries);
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
        Unlock(path, context.Passwords, file.Master, file.Session, lock, &file.List, file.Read);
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
    // Opening comes first because damage is known only from file.Read. A failure to open is passed
    // on unchanged and the damage test is then skipped.
    if (CommandOutcome opened = OpenDataFile(context, file, lock); !opened.IsOk()) {
        return opened;
    }
    return RefuseIfDamaged(context.Arguments.File, file.Read, untouched);
}

CommandOutcome HoldOpened(const std::string& path, OpenedDataFile& file) {
    DataFileSession& session = file.Session;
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
    DataFileSession& session = file.Session;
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
