#include "safe_replace.h"

#include "file_links.h"
#include "file_system_ops.h"
#include "path_parts.h"
#include "temporary_files.h"
#include "write_all.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

constexpr int MaxNameAttempts = 100; // temporary names tried before giving up

struct Target {
    std::string Path;
    bool Exists = false;
    mode_t Mode = 0600;
    uid_t Owner = 0;
    gid_t Group = 0;
    bool ThroughLink = false;
};

// The file a replace of `path` puts new content in: the end of its links,
// each followed under the rule of file_links.h. The kernel must reach the same
// file through `path`, so that its own link rule is not stepped around.
Status ResolveTarget(const std::string& path, Target& target) {
    LinkTarget end;
    if (Status followed = FollowLinks(path, end); !followed) {
        return followed;
    }
    target = {end.Path, end.Exists, 0600, 0, 0, end.ThroughLink};
    if (!end.Exists) {
        return Status::Ok();
    }
    const struct stat& info = end.Info;
    if (S_ISDIR(info.st_mode)) {
        return Status::FromErrno(EISDIR, "replacing " + end.Path);
    }
    if (!S_ISREG(info.st_mode)) { // a device or a pipe is never swapped for a plain file
        return Status::FromErrno(EINVAL, "replacing " + end.Path + ", not a regular file");
    }
    target.Mode = static_cast<mode_t>(info.st_mode & 07777);
    target.Owner = info.st_uid;
    target.Group = info.st_gid;
    struct stat reached {};
    if (end.ThroughLink && CurrentFileSystemOps().Stat(path.c_str(), &reached) != 0) {
        const int error = errno;
        return Status::FromErrno(error, "following the link " + path);
    }
    if (end.ThroughLink && (reached.st_dev != info.st_dev || reached.st_ino != info.st_ino)) {
        return Status::FromErrno(EAGAIN,
                                 "following the link " + path + ", which changed meanwhile");
    }
    return Status::Ok();
}

// How the temporary file of a put is named (temporary_files.h): an export's
// apart, so that one a killed export left is found whatever its file's name.
using TemporaryNaming = std::string (*)(const std::string& directory, const std::string& name);

// The new content in a flushed and closed temporary file beside the target,
// with the target's mode (and, as root, its owner). On failure nothing is left.
Status WriteTemporary(const FileSystemOps& ops, const Target& target, const std::string& directory,
                      std::span<const std::uint8_t> content, TemporaryNaming naming,
                      std::string& temporary) {
    const std::string name = NameOf(target.Path);
    int fd = -1;
    for (int attempt = 0; attempt < MaxNameAttempts && fd < 0; ++attempt) {
        temporary = naming(directory, name);
        fd = ops.CreateTemporary(temporary.c_str(), 0600);
        if (const int error = errno; fd < 0 && error != EEXIST) {
            return Status::FromErrno(error, "creating " + temporary);
        }
    }
    if (fd < 0) {
        return Status::FromErrno(EEXIST, "creating a temporary file in " + directory);
    }

    // A file-size limit (ulimit -f) fails the write with EFBIG rather than
    // killing the process here: both programs ignore SIGXFSZ (HardenProcess).
    // `error` is taken before the clean-up can change errno.
    auto fail = [&](int error, const std::string& what) {
        if (fd >= 0) {
            ops.CloseFile(fd);
        }
        ops.RemoveFile(temporary.c_str());
        return Status::FromErrno(error, what);
    };

    // Root replacing another user's file must not hand it to root. Others
    // cannot give a file away (chown is root's alone): their replacement is
    // their own.
    if (target.Exists && ::geteuid() == 0 &&
        (target.Owner != ::geteuid() || target.Group != ::getegid()) &&
        ops.SetOwner(fd, target.Owner, target.Group) != 0) {
        const int error = errno;
        return fail(error, "giving " + temporary + " the owner of " + target.Path);
    }
    // Set explicitly: the umask must neither widen nor narrow it.
    if (ops.SetMode(fd, target.Mode) != 0) {
        const int error = errno;
        return fail(error, "setting the mode of " + temporary);
    }

    if (Status written = WriteAll(fd, content, "writing " + temporary); !written) {
        return fail(written.Error, "writing " + temporary);
    }

    if (ops.SyncFile(fd) != 0) {
        const int error = errno;
        return fail(error, "flushing " + temporary + " to disk");
    }
    const int closed = ops.CloseFile(fd);
    const int closeError = errno;
    fd = -1; // closed even when close reports an error
    if (closed != 0) {
        return fail(closeError, "closing " + temporary);
    }
    return Status::Ok();
}

enum class PutMode : std::uint8_t {
    Replace,            // the new file keeps the old one's mode (and, as root, owner)
    ReplaceAsNew,       // the new file is the running user's, mode 0600, whatever the old one was
    CreateOnly,         // only where no file is
    ReplaceIfUnchanged, // only over the file the caller read
};

// Whether the file now at `path` is the one the caller read.
bool IsExpected(const std::string& path, const ExpectedFile& expected) {
    const bool identityKnown = expected.Identity.Device != 0 || expected.Identity.Inode != 0;
    std::vector<std::uint8_t> bytes;
    FileIdentity identity;
    if (!ReadWholeFile(path, bytes, FileKind::RegularOnly, &identity)) {
        return false; // gone or unreadable: not what was read
    }
    return (!identityKnown || identity == expected.Identity) &&
           std::equal(bytes.begin(), bytes.end(), expected.Bytes.begin(), expected.Bytes.end());
}

// The same, once the file is quiet: another program writing it in place may
// be in a pause (cp, rsync --inplace), and what it writes next goes into this
// very file. The change time is not watched: the swap has just set it.
bool IsExpectedOnceQuiet(const std::string& path, const ExpectedFile& expected) {
    if (expected.State.IsKnown()) {
        FileState now;
        if (!ReadFileState(path, now)) {
            return false;
        }
        if ((!SameState(now, expected.State, WatchedTimes::ModifiedOnly) ||
             MayBeBeingWritten(path, now, WatchedTimes::ModifiedOnly)) &&
            !WaitUntilQuiet(path, WatchedTimes::ModifiedOnly, DefaultQuietWait, expected.Writing,
                            now)) {
            return false; // written all that time: not the file read
        }
    }
    return IsExpected(path, expected);
}

Status ChangedMeanwhile(const std::string& path) {
    return Status::Failure(Status::ChangedMeanwhile,
                           path + " was replaced by another program while it was being saved");
}

// Without a swap on this file system: look once more, as late as can be.
Status RenameIfUnchanged(const FileSystemOps& ops, const std::string& temporary,
                         const std::string& path, const ExpectedFile& expected) {
    if (!IsExpectedOnceQuiet(path, expected)) {
        ops.RemoveFile(temporary.c_str());
        return ChangedMeanwhile(path);
    }
    if (ops.Rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ops.RemoveFile(temporary.c_str());
        return Status::FromErrno(error, "renaming " + temporary + " as " + path);
    }
    return Status::Ok();
}

// Swaps the new file in, then looks at what it displaced: another program's
// file that arrived after the caller's read is swapped back, never lost.
Status ExchangeIfUnchanged(const FileSystemOps& ops, const std::string& temporary,
                           const std::string& path, const ExpectedFile& expected) {
    if (ops.Exchange(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
            return RenameIfUnchanged(ops, temporary, path, expected);
        }
        ops.RemoveFile(temporary.c_str());
        if (error == ENOENT) { // no file to swap with: it was taken away
            return ChangedMeanwhile(path);
        }
        return Status::FromErrno(error, "exchanging " + temporary + " with " + path);
    }
    // `temporary` now names the file that was in place.
    if (IsExpectedOnceQuiet(temporary, expected)) {
        ops.RemoveFile(temporary.c_str());
        return Status::Ok();
    }
    if (ops.Exchange(temporary.c_str(), path.c_str()) != 0) {
        // The other file cannot go back: it is kept beside, under a name of its own.
        const int error = errno;
        return Status::FromErrno(error, "putting back the file that arrived at " + path +
                                            " while it was being saved; it is " + temporary);
    }
    ops.RemoveFile(temporary.c_str());
    return ChangedMeanwhile(path);
}

// Puts the written temporary file at `target` as `mode` says.
Status PutInPlace(const FileSystemOps& ops, const std::string& temporary, const std::string& target,
                  PutMode mode, const ExpectedFile* expected) {
    if (mode == PutMode::ReplaceIfUnchanged) {
        return ExchangeIfUnchanged(ops, temporary, target, *expected);
    }
    // Creating, the name is taken only if it is still free: a file that
    // appeared meanwhile (a sync tool, another first run) is never replaced.
    const int put = mode == PutMode::CreateOnly
                        ? ops.RenameNoReplace(temporary.c_str(), target.c_str())
                        : ops.Rename(temporary.c_str(), target.c_str());
    if (put != 0) {
        const int error = errno;
        ops.RemoveFile(temporary.c_str());
        return Status::FromErrno(error, (mode == PutMode::CreateOnly ? "creating " : "renaming ") +
                                            temporary + " as " + target);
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
    if (target.Exists && CurrentFileSystemOps().MayWrite(target.Path.c_str()) != 0) {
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
    const std::string directory = DirectoryOf(target.Path);

    // Opened first, so that failing to open it changes nothing.
    const int directoryFd = ops.OpenDirectory(directory.c_str());
    if (directoryFd < 0) {
        const int error = errno;
        return Status::FromErrno(error, "opening the directory " + directory);
    }
    struct DirectoryCloser {
        const FileSystemOps& Ops;
        int Fd;
        ~DirectoryCloser() { Ops.CloseDirectory(Fd); } // read-only; nothing to learn from it
    } directoryCloser{ops, directoryFd};

    std::string temporary;
    if (Status written = WriteTemporary(ops, target, directory, content, naming, temporary);
        !written) {
        return written;
    }
    if (Status put = PutInPlace(ops, temporary, target.Path, mode, expected); !put) {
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
