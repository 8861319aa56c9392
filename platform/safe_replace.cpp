#include "safe_replace.h"

#include "file_system_ops.h"
#include "kept_file_names.h"
#include "path_parts.h"
#include "path_walk.h"
#include "write_all.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr int MaxNameAttempts = 100; // temporary names tried before giving up

struct Target {
    WalkedPath Walk;  // the folder and the name the walk reached
    std::string Path; // as messages name it
    bool Exists = false;
    mode_t Mode = 0600;
    uid_t Owner = 0;
    gid_t Group = 0;
    bool ThroughLink = false;

    // The target's name in the folder the walk judged, for system calls.
    std::string At() const { return Walk.InFolder(Walk.Name()); }
};

// A name beside the target: as messages give it and for system calls.
struct Beside {
    std::string Name;
    std::string Shown;
    std::string At;
};

Beside BesideTarget(const Target& target, const std::string& name) {
    return {name, target.Walk.ShownIn(name), target.Walk.InFolder(name)};
}

// The file a replace of `path` puts new content in: the end of the walk
// (path_walk.h), each link on the way followed under the rule of file_links.h.
Status ResolveTarget(const std::string& path, Target& target) {
    if (Status walked = WalkPath(path, target.Walk); !walked) {
        return walked;
    }
    target.Path = target.Walk.Shown();
    target.Exists = target.Walk.Exists();
    target.ThroughLink = target.Walk.ThroughLink();
    if (!target.Exists) {
        return Status::Ok();
    }
    const struct stat& info = target.Walk.Info();
    if (S_ISDIR(info.st_mode)) {
        return Status::FromErrno(EISDIR, "replacing " + target.Path);
    }
    if (!S_ISREG(info.st_mode)) { // a device or a pipe is never swapped for a plain file
        return Status::Refused(StatusOutcome::NotRegularFile, "replacing " + target.Path);
    }
    target.Mode = static_cast<mode_t>(info.st_mode & 07777);
    target.Owner = info.st_uid;
    target.Group = info.st_gid;
    return Status::Ok();
}

// How the temporary file of a put is named (kept_file_names.h): an export's
// apart, so that one a killed export left is found whatever its file's name.
using TemporaryNaming = std::string (*)(const std::string& directory, const std::string& name);

// The new content in a flushed and closed temporary file beside the target,
// with the target's mode (and, as root, its owner). On failure nothing is left.
Status WriteTemporary(const FileSystemOps& ops, const Target& target,
                      std::span<const std::uint8_t> content, TemporaryNaming naming,
                      Beside& temporary) {
    int fd = -1;
    for (int attempt = 0; attempt < MaxNameAttempts && fd < 0; ++attempt) {
        temporary = BesideTarget(target, NameOf(naming(".", target.Walk.Name())));
        fd = ops.CreateTemporary(temporary.At.c_str(), 0600);
        if (const int error = errno; fd < 0 && error != EEXIST) {
            return Status::FromErrno(error, "creating " + temporary.Shown);
        }
    }
    if (fd < 0) {
        return Status::FromErrno(EEXIST,
                                 "creating a temporary file in " + target.Walk.ShownFolder());
    }

    // A file-size limit (ulimit -f) fails the write with EFBIG rather than
    // killing the process here: both programs ignore SIGXFSZ (HardenProcess).
    // `error` is taken before the clean-up can change errno.
    auto fail = [&](int error, const std::string& what) {
        if (fd >= 0) {
            ops.CloseFile(fd);
        }
        ops.RemoveFile(temporary.At.c_str());
        return Status::FromErrno(error, what);
    };

    // Root replacing another user's file must not hand it to root. Others
    // cannot give a file away (chown is root's alone): their replacement is
    // their own.
    if (target.Exists && ::geteuid() == 0 &&
        (target.Owner != ::geteuid() || target.Group != ::getegid()) &&
        ops.SetOwner(fd, target.Owner, target.Group) != 0) {
        const int error = errno;
        return fail(error, "giving " + temporary.Shown + " the owner of " + target.Path);
    }
    // Set explicitly: the umask must neither widen nor narrow it.
    if (ops.SetMode(fd, target.Mode) != 0) {
        const int error = errno;
        return fail(error, "setting the mode of " + temporary.Shown);
    }

    if (Status written = WriteAll(fd, content, "writing " + temporary.Shown); !written) {
        return fail(written.Errno, "writing " + temporary.Shown);
    }

    if (ops.SyncFile(fd) != 0) {
        const int error = errno;
        return fail(error, "flushing " + temporary.Shown + " to disk");
    }
    const int closed = ops.CloseFile(fd);
    const int closeError = errno;
    fd = -1; // closed even when close reports an error
    if (closed != 0) {
        return fail(closeError, "closing " + temporary.Shown);
    }
    return Status::Ok();
}

enum class PutMode : std::uint8_t {
    Replace,            // the new file keeps the old one's mode (and, as root, owner)
    ReplaceAsNew,       // the new file is the running user's, mode 0600, whatever the old one was
    CreateOnly,         // only where no file is
    ReplaceIfUnchanged, // only over the file the caller read
};

// Whether the file now at `name`, beside the target, is the one the caller
// read: judged by a walk from the target's folder, then read through it.
bool IsExpected(const Target& target, const Beside& name, const ExpectedFile& expected) {
    const bool identityKnown = expected.Identity.Device != 0 || expected.Identity.Inode != 0;
    WalkedPath file;
    if (!WalkPathIn(target.Walk, name.Name, file) || !file.Exists() ||
        !S_ISREG(file.Info().st_mode)) {
        return false; // gone, or not a file the caller could have read
    }
    std::vector<std::uint8_t> bytes;
    FileIdentity identity;
    if (!ReadWholeFile(file.Held(), bytes, FileKind::Any, &identity)) {
        return false; // unreadable: not what was read
    }
    // The last look: the name still holds the file just read.
    struct stat now {};
    if (CurrentFileSystemOps().LinkStat(name.At.c_str(), &now) != 0 ||
        now.st_dev != file.Info().st_dev || now.st_ino != file.Info().st_ino) {
        return false;
    }
    return (!identityKnown || identity == expected.Identity) &&
           std::equal(bytes.begin(), bytes.end(), expected.Bytes.begin(), expected.Bytes.end());
}

// The same, once the file is quiet: another program writing it in place may
// be in a pause (cp, rsync --inplace), and what it writes next goes into this
// very file. The change time is not watched: the swap has just set it.
bool IsExpectedOnceQuiet(const Target& target, const Beside& name, const ExpectedFile& expected) {
    if (expected.State.IsKnown()) {
        FileState now;
        if (!ReadFileState(name.At, now)) {
            return false;
        }
        if ((!SameState(now, expected.State, WatchedTimes::ModifiedOnly) ||
             MayBeBeingWritten(name.At, now, WatchedTimes::ModifiedOnly)) &&
            !WaitUntilQuiet(name.At, WatchedTimes::ModifiedOnly, DefaultQuietWait, expected.Writing,
                            now)) {
            return false; // written all that time: not the file read
        }
    }
    return IsExpected(target, name, expected);
}

Status ChangedMeanwhile(const std::string& path) {
    return Status::Refused(StatusOutcome::ChangedMeanwhile, "replacing " + path);
}

// Without a swap on this file system: look once more, as late as can be.
Status RenameIfUnchanged(const FileSystemOps& ops, const Beside& temporary, const Target& target,
                         const ExpectedFile& expected) {
    if (!IsExpectedOnceQuiet(target, BesideTarget(target, target.Walk.Name()), expected)) {
        ops.RemoveFile(temporary.At.c_str());
        return ChangedMeanwhile(target.Path);
    }
    if (ops.Rename(temporary.At.c_str(), target.At().c_str()) != 0) {
        const int error = errno;
        ops.RemoveFile(temporary.At.c_str());
        return Status::FromErrno(error, "renaming " + temporary.Shown + " as " + target.Path);
    }
    return Status::Ok();
}

// Swaps the new file in, then looks at what it displaced: another program's
// file that arrived after the caller's read is swapped back, never lost.
Status ExchangeIfUnchanged(const FileSystemOps& ops, const Beside& temporary, const Target& target,
                           const ExpectedFile& expected) {
    if (ops.Exchange(temporary.At.c_str(), target.At().c_str()) != 0) {
        const int error = errno;
        if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
            return RenameIfUnchanged(ops, temporary, target, expected);
        }
        ops.RemoveFile(temporary.At.c_str());
        if (error == ENOENT) { // no file to swap with: it was taken away
            return ChangedMeanwhile(target.Path);
        }
        return Status::FromErrno(error, "exchanging " + temporary.Shown + " with " + target.Path);
    }
    // `temporary` now names the file that was in place.
    if (IsExpectedOnceQuiet(target, temporary, expected)) {
        ops.RemoveFile(temporary.At.c_str());
        return Status::Ok();
    }
    if (ops.Exchange(temporary.At.c_str(), target.At().c_str()) != 0) {
        // The other file cannot go back: it is kept beside, under a name of its own.
        const int error = errno;
        return Status::FromErrno(error, "putting back the file that arrived at " + target.Path +
                                            " while it was being saved; it is " + temporary.Shown);
    }
    ops.RemoveFile(temporary.At.c_str());
    return ChangedMeanwhile(target.Path);
}

// Puts the written temporary file at `target` as `mode` says.
Status PutInPlace(const FileSystemOps& ops, const Beside& temporary, const Target& target,
                  PutMode mode, const ExpectedFile* expected) {
    if (mode == PutMode::ReplaceIfUnchanged) {
        return ExchangeIfUnchanged(ops, temporary, target, *expected);
    }
    // Creating, the name is taken only if it is still free: a file that
    // appeared meanwhile (a sync tool, another first run) is never replaced.
    const int put = mode == PutMode::CreateOnly
                        ? ops.RenameNoReplace(temporary.At.c_str(), target.At().c_str())
                        : ops.Rename(temporary.At.c_str(), target.At().c_str());
    if (put != 0) {
        const int error = errno;
        ops.RemoveFile(temporary.At.c_str());
        return Status::FromErrno(error, (mode == PutMode::CreateOnly ? "creating " : "renaming ") +
                                            temporary.Shown + " as " + target.Path);
    }
    return Status::Ok();
}

// Checks that `path` may be replaced as `mode` says and finds the file behind
// it: a name, a target under the link rule, and one that may be written (or,
// creating, one that is not there yet).
Status PrepareTarget(const std::string& path, PutMode mode, Target& target) {
    if (path.empty() || NameOf(path).empty()) {
        return Status::FromErrno(EINVAL, "replacing \"" + path + "\", not a file name");
    }
    if (Status resolved = ResolveTarget(path, target); !resolved) {
        return resolved;
    }
    if (mode == PutMode::CreateOnly && target.Exists) {
        return Status::FromErrno(EEXIST, "creating " + target.Path);
    }
    if (mode == PutMode::ReplaceIfUnchanged && !target.Exists) {
        return ChangedMeanwhile(target.Path);
    }
    // A link that leads nowhere yet may have been put there to choose where a
    // new file goes: a first data file or an export is never made through one.
    if ((mode == PutMode::CreateOnly || mode == PutMode::ReplaceAsNew) && target.ThroughLink &&
        !target.Exists) {
        return Status::Failure(path + " is a symbolic link to " + target.Path +
                               ", which does not exist; a new file is not made through a link");
    }
    if (mode == PutMode::ReplaceAsNew) {
        target.Mode = 0600;
        target.Owner = ::geteuid();
        target.Group = ::getegid();
    }
    // A file its owner made read-only stays as it is: the rename below would
    // otherwise get round its mode. (Root may write anything: the check lets
    // root through, as the system does.)
    if (target.Exists && CurrentFileSystemOps().MayWrite(target.Walk.Held().c_str()) != 0) {
        const int error = errno;
        return Status::FromErrno(error, "replacing " + target.Path);
    }
    return Status::Ok();
}

Status PutFile(const std::string& path, std::span<const std::uint8_t> content, PutMode mode,
               Status& directoryFlush, const ExpectedFile* expected = nullptr,
               TemporaryNaming naming = TemporaryName) {
    directoryFlush = Status::Ok();
    const FileSystemOps& ops = CurrentFileSystemOps();
    Target target;
    if (Status prepared = PrepareTarget(path, mode, target); !prepared) {
        return prepared;
    }
    const std::string directory = target.Walk.ShownFolder();

    // Opened first, so that failing to open it changes nothing.
    const int directoryFd = ops.OpenDirectory(target.Walk.Folder().c_str());
    if (directoryFd < 0) {
        const int error = errno;
        return Status::FromErrno(error, "opening the directory " + directory);
    }
    struct DirectoryCloser {
        const FileSystemOps& Ops;
        int Fd;
        ~DirectoryCloser() { Ops.CloseDirectory(Fd); } // read-only; nothing to learn from it
    } directoryCloser{ops, directoryFd};

    Beside temporary;
    if (Status written = WriteTemporary(ops, target, content, naming, temporary); !written) {
        return written;
    }
    if (Status put = PutInPlace(ops, temporary, target, mode, expected); !put) {
        return put;
    }

    // The new file is in place from here on; a failed flush of the directory
    // means the rename may not survive a power cut, so it is still reported.
    // Some file systems cannot flush a directory at all (EINVAL); nothing more can be done there.
    if (ops.SyncDirectory(directoryFd) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOTSUP) {
            directoryFlush =
                Status::FromErrno(error, "flushing the directory " + directory + " to disk");
        }
    }
    return Status::Ok();
}

} // namespace

Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content) {
    Status directoryFlush;
    Status replaced = ReplaceFile(path, content, directoryFlush);
    return replaced ? std::move(directoryFlush) : std::move(replaced);
}

Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content,
                   Status& directoryFlush) {
    return PutFile(path, content, PutMode::Replace, directoryFlush);
}

Status ReplaceWithNewFile(const std::string& path, std::span<const std::uint8_t> content) {
    Status directoryFlush;
    Status replaced =
        PutFile(path, content, PutMode::ReplaceAsNew, directoryFlush, nullptr, ExportTemporaryName);
    return replaced ? std::move(directoryFlush) : std::move(replaced);
}

Status CreateNewFileOnce(const std::string& path, std::span<const std::uint8_t> content) {
    Status directoryFlush;
    Status created =
        PutFile(path, content, PutMode::CreateOnly, directoryFlush, nullptr, ExportTemporaryName);
    return created ? std::move(directoryFlush) : std::move(created);
}

Status ReplaceFileIfUnchanged(const std::string& path, std::span<const std::uint8_t> content,
                              const ExpectedFile& expected, Status& directoryFlush) {
    return PutFile(path, content, PutMode::ReplaceIfUnchanged, directoryFlush, &expected);
}

Status CreateFileOnce(const std::string& path, std::span<const std::uint8_t> content,
                      Status& directoryFlush) {
    return PutFile(path, content, PutMode::CreateOnly, directoryFlush);
}
