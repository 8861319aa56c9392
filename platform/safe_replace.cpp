#include "safe_replace.h"

#include "file_system_ops.h"
#include "write_all.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr int MaxLinkHops = 40;          // as the kernel allows
constexpr int MaxNameAttempts = 100;     // temporary names tried before giving up
constexpr std::size_t MaxNameStem = 100; // keeps the temporary name below NAME_MAX

struct Target {
    std::string Path;
    bool Exists = false;
    mode_t Mode = 0600;
    uid_t Owner = 0;
    gid_t Group = 0;
};

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Status ReadLink(const std::string& path, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length =
            CurrentFileSystemOps().ReadLink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            const int error = errno;
            return Status::FromErrno(error, "reading the link " + path);
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return Status::Ok();
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Follows symbolic links at `path` to the file they name, so that the link
// survives and its target is what gets replaced.
Status ResolveTarget(const std::string& path, Target& target) {
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (CurrentFileSystemOps().LinkStat(current.c_str(), &info) != 0) {
            const int error = errno;
            if (error != ENOENT) {
                return Status::FromErrno(error, "examining " + current);
            }
            target = {current, false, 0600, 0, 0};
            return Status::Ok();
        }
        if (S_ISDIR(info.st_mode)) {
            return Status::FromErrno(EISDIR, "replacing " + current);
        }
        if (S_ISREG(info.st_mode)) {
            target = {current, true, static_cast<mode_t>(info.st_mode & 07777), info.st_uid,
                      info.st_gid};
            return Status::Ok();
        }
        if (!S_ISLNK(info.st_mode)) { // a device or a pipe is never swapped for a plain file
            return Status::FromErrno(EINVAL, "replacing " + current + ", not a regular file");
        }
        if (hop == MaxLinkHops) {
            return Status::FromErrno(ELOOP, "following the links from " + path);
        }
        std::string link;
        if (Status read = ReadLink(current, link); !read) {
            return read;
        }
        if (link.empty()) {
            return Status::FromErrno(ENOENT, "following the link " + current);
        }
        current = link.front() == '/' ? link : DirectoryOf(current) + "/" + link;
    }
}

// ".NAME.tmp-": what every temporary name of a replace of NAME starts with.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name.substr(0, MaxNameStem) + ".tmp-";
}

std::string TemporaryName(const std::string& directory, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%d-%u-%llx", static_cast<int>(::getpid()),
                  counter.fetch_add(1), now & 0xffffffULL);
    return directory + "/" + TemporaryPrefix(name) + suffix;
}

// The process that made a temporary name of the pattern "PID-COUNT-HEX"
// behind the prefix; 0 when the name is not of that pattern.
pid_t CreatorOf(const std::string& rest) {
    std::size_t at = 0;
    const auto digits = [&](bool hex) {
        const std::size_t from = at;
        while (at < rest.size() &&
               (std::isdigit(static_cast<unsigned char>(rest[at])) != 0 ||
                (hex && std::isxdigit(static_cast<unsigned char>(rest[at])) != 0))) {
            ++at;
        }
        return at > from && at - from <= 20;
    };
    if (!digits(false)) {
        return 0;
    }
    const long long pid = std::atoll(rest.substr(0, at).c_str());
    if (at >= rest.size() || rest[at++] != '-' || !digits(false) || at >= rest.size() ||
        rest[at++] != '-' || !digits(true) || at != rest.size()) {
        return 0;
    }
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// A file-size limit (ulimit -f) would kill the process in the middle of the write,
// leaving the temporary file behind. Ignored for the replace, the write fails with
// EFBIG instead and is cleaned up. A handler the program set stays in place.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        Changed = ::sigaction(SIGXFSZ, nullptr, &Previous) == 0 && Previous.sa_handler == SIG_DFL &&
                  ::sigaction(SIGXFSZ, &ignore, nullptr) == 0;
    }
    ~FileSizeSignalIgnored() {
        if (Changed) {
            ::sigaction(SIGXFSZ, &Previous, nullptr);
        }
    }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction Previous {};
    bool Changed = false;
};

// The new content in a flushed and closed temporary file beside the target,
// with the target's mode (and, as root, its owner). On failure nothing is left.
Status WriteTemporary(const FileSystemOps& ops, const Target& target, const std::string& directory,
                      std::span<const std::uint8_t> content, std::string& temporary) {
    const std::string name = NameOf(target.Path);
    int fd = -1;
    for (int attempt = 0; attempt < MaxNameAttempts && fd < 0; ++attempt) {
        temporary = TemporaryName(directory, name);
        fd = ops.CreateTemporary(temporary.c_str(), 0600);
        if (const int error = errno; fd < 0 && error != EEXIST) {
            return Status::FromErrno(error, "creating " + temporary);
        }
    }
    if (fd < 0) {
        return Status::FromErrno(EEXIST, "creating a temporary file in " + directory);
    }

    const FileSizeSignalIgnored fileSizeSignalIgnored;
    // `error` is taken before the clean-up can change errno.
    auto fail = [&](int error, const std::string& what) {
        if (fd >= 0) {
            ops.CloseFile(fd);
        }
        ops.RemoveFile(temporary.c_str());
        return Status::FromErrno(error, what);
    };

    // Root replacing another user's file must not hand it to root. Others
    // cannot give a file away; their replacement is theirs, as any rename makes it.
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

enum class PutMode : std::uint8_t { Replace, CreateOnly, ReplaceIfUnchanged };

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

Status ChangedMeanwhile(const std::string& path) {
    return Status::Failure(Status::ChangedMeanwhile,
                           path + " was replaced by another program while it was being saved");
}

// Without a swap on this file system: look once more, as late as can be.
Status RenameIfUnchanged(const FileSystemOps& ops, const std::string& temporary,
                         const std::string& path, const ExpectedFile& expected) {
    if (!IsExpected(path, expected)) {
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
    if (IsExpected(temporary, expected)) {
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

// Checks that `path` may be replaced as `mode` says and finds the file behind it.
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
    // A file its owner made read-only stays as it is: the rename below would
    // otherwise get round its mode. (Root may write anything: the kernel lets it.)
    if (target.Exists && CurrentFileSystemOps().MayWrite(target.Path.c_str()) != 0) {
        const int error = errno;
        return Status::FromErrno(error, "replacing " + target.Path);
    }
    return Status::Ok();
}

Status PutFile(const std::string& path, std::span<const std::uint8_t> content, PutMode mode,
               Status& directoryFlush, const ExpectedFile* expected = nullptr) {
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
    if (Status written = WriteTemporary(ops, target, directory, content, temporary); !written) {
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

Status ReplaceFileIfUnchanged(const std::string& path, std::span<const std::uint8_t> content,
                              const ExpectedFile& expected, Status& directoryFlush) {
    return PutFile(path, content, PutMode::ReplaceIfUnchanged, directoryFlush, &expected);
}

Status CreateFileOnce(const std::string& path, std::span<const std::uint8_t> content,
                      Status& directoryFlush) {
    return PutFile(path, content, PutMode::CreateOnly, directoryFlush);
}

void RemoveStaleTemporaries(const std::string& path) {
    Target target;
    if (!ResolveTarget(path, target)) {
        return;
    }
    const std::string directory = DirectoryOf(target.Path);
    const std::string prefix = TemporaryPrefix(NameOf(target.Path));
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* item = ::readdir(listing)) {
        const std::string entry = item->d_name;
        if (entry.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const pid_t creator = CreatorOf(entry.substr(prefix.size()));
        // A live creator may be writing it still (a first run that takes no lock).
        if (creator != 0 && creator != ::getpid() && ::kill(creator, 0) != 0 && errno == ESRCH) {
            stale.push_back(directory + "/" + entry);
        }
    }
    ::closedir(listing);
    const FileSystemOps& ops = CurrentFileSystemOps();
    for (const std::string& file : stale) {
        struct stat info {};
        if (ops.LinkStat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            ops.RemoveFile(file.c_str());
        }
    }
}
