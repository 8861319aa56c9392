/*
 * Takes a command from a path to an unlocked, decoded data file, and back from a list to a saved
 * one. Unlocking turns away unsuitable paths, reads the password and, on a match, keeps one image
 * of the file; decoding works on that image and does not go back to the disk. The session beside
 * the image carries the path and the lock, so a file has to be unlocked here before it can be
 * saved. Each step that fails ends the chain with a CommandOutcome holding the sentence to show.
 */
#include "data_file_access.h"

#include "damage_sentence.h"
#include "failure_sentence.h"
#include "file_reading.h"
#include "file_system_ops.h"
#include "password_check.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

// Told on standard error while another writer holds the lock.
std::function<void()> WaitingNote(const std::string& path) {
    // The path is captured by value, so the returned function stays usable after the caller's
    // string is gone.
    return [path] { WriteWarning(LockWaitSentence(path, ShownIn::ErrorLine)); };
}

// Serves both the read and the taking of the lock at save time. ENOENT can still turn up after
// UnlockDataFile has seen the file, because it may be removed while the password is typed.
CommandOutcome ReadFailure(const std::string& path, const Status& status) {
    if (status.Error == ENOENT) {
        return MissingDataFile(path);
    }
    if (status.Error == EWOULDBLOCK) {
        return CommandOutcome::Failed(LockBusySentence(path, ShownIn::ErrorLine));
    }
    return CommandOutcome::Failed(
        FailureSentence(path, FileAction::Read, status, ShownIn::ErrorLine));
}

// The whole read the entries come from, once the header has matched.
Status ReadOnce(const std::string& path, DataFileRead& file, DataFileLock lock,
                DataFileImage& image) {
    // Set even when no lock is taken here: SaveDataFile may later call Begin on this same session,
    // which then needs the path.
    file.Session.SetFilePath(path);
    if (lock == DataFileLock::HeldFromRead) {
        // The lock comes before the image. In the other order another writer could replace the
        // file in between, and the save would overwrite that change with older entries.
        if (Status begun = file.Session.Begin(WaitingNote(path)); !begun) {
            return begun;
        }
        image = file.Session.ReadImage();
        return Status::Ok();
    }
    return ReadDataFileImage(path, image);
}

} // namespace

CommandOutcome MissingDataFile(const std::string& path) {
    // The hint repeats -f only for a path other than the default: "work.dat" gives "wardlock-cli
    // -f work.dat init".
    const std::string init =
        path == DataFileName ? "wardlock-cli init" : "wardlock-cli -f " + path + " init";
    return CommandOutcome::Failed(MissingFileSentence(path, init));
}

CommandOutcome UnlockDataFile(const std::string& path, PasswordInput& passwords,
                              SecretBuffer<MasterPasswordSize>& master, DataFileRead& file,
                              DataFileLock lock) {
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
    // The password is checked against the header block, so anything shorter has nothing to check.
    // A file of exactly DataBlockSize bytes passes.
    if (static_cast<std::size_t>(info.st_size) < DataBlockSize) {
        return CommandOutcome::Failed(
            ShortFileSentence(path, static_cast<long long>(info.st_size)));
    }

    if (Status typed = passwords.Read("Master password: ", master.Span()); !typed) {
        return CommandOutcome::Failed(typed.Reason);
    }
    // The lock is taken after the password is typed, so a slow typist holds up
    // no one; a wrong password costs one block read.
    const PasswordCheckResult check =
        CheckPasswordThenRead(path, master.Span(), file.Image, [&](DataFileImage& image) {
            return ReadOnce(path, file, lock, image);
        });
    if (check.IsMatch()) {
        // Reached only on a match. SaveDataFile later asks this session whether the file is still
        // as loaded.
        file.Session.Open(file.Image);
        return {};
    }
    // These two outcomes are failures to get at the file, so their errno picks the wording in
    // ReadFailure; every other mismatch is worded from the check result itself.
    if (check.Outcome == PasswordCheckOutcome::Missing ||
        check.Outcome == PasswordCheckOutcome::Unreadable) {
        return ReadFailure(path, check.Reason);
    }
    return CommandOutcome::Failed(FailureSentence(path, check, ShownIn::ErrorLine));
}

CommandOutcome ReadEntries(const std::string& path, const SecretBuffer<MasterPasswordSize>& master,
                           const DataFileRead& file, EntryBuffer& entries, DataFileResult& read) {
    // `read` is assigned before it is tested, so the caller has the details of the decoding after
    // a failure too.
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
    if (CommandOutcome unlocked =
            UnlockDataFile(path, context.Passwords, file.Master, file.File, lock);
        !unlocked.IsOk()) {
        return unlocked;
    }
    // Needs the image and the padded password that UnlockDataFile has just filled in, hence the
    // early return above when unlocking fails.
    file.Read = OpenImageIntoList(file.File.Image.View(), path, file.Master.Span(), file.List);
    if (!file.Read) {
        return CommandOutcome::Failed(
            FailureSentence(path, FileAction::Read, file.Read, ShownIn::ErrorLine));
    }
    return {};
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

CommandOutcome SaveDataFile(const std::string& path, OpenedDataFile& file,
                            std::span<const char, MasterPasswordSize> master,
                            const TPassList& list) {
    DataFileSession& session = file.File.Session;
    // With HeldFromRead the lock has been in place since the read, so no other writer that honours
    // it can have changed the file, and the comparison is not needed.
    if (!session.IsHeld()) {
        // StillAsLoaded is asked only once the lock is held; asked earlier, its answer could be
        // out of date by the time of the save.
        if (Status begun = session.Begin(WaitingNote(path)); !begun) {
            return ReadFailure(path, begun);
        }
        // wardlock-cli never merges: a file changed since its read is the user's to look at.
        if (!session.StillAsLoaded()) {
            return CommandOutcome::Failed(ChangedSinceReadSentence(path));
        }
    }
    // The password is passed apart from file.Master, so the list can be sealed under a different
    // one than the file was opened with.
    const DataFileResult saved = session.Save(master, list);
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
