#include "safe_replace.h"

#include "file_system_ops.h"
#include "write_all.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int MaxLinkHops = 40;          // as the kernel allows
constexpr int MaxNameAttempts = 100;     // temporary names tried before giving up
constexpr std::size_t MaxNameStem = 100; // keeps the temporary name below NAME_MAX

struct Target {
    std::string Path;
    bool Exists = false;
    mode_t Mode = 0600;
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
            target = {current, false, 0600};
            return Status::Ok();
        }
        if (S_ISDIR(info.st_mode)) {
            return Status::FromErrno(EISDIR, "replacing " + current);
        }
        if (S_ISREG(info.st_mode)) {
            target = {current, true, static_cast<mode_t>(info.st_mode & 07777)};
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

std::string TemporaryName(const std::string& directory, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%d-%u-%llx", static_cast<int>(::getpid()),
                  counter.fetch_add(1), now & 0xffffffULL);
    return directory + "/." + name.substr(0, MaxNameStem) + suffix;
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

} // namespace

Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content) {
    Status directoryFlush;
    Status replaced = ReplaceFile(path, content, directoryFlush);
    return replaced ? std::move(directoryFlush) : std::move(replaced);
}

Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content,
                   Status& directoryFlush) {
    directoryFlush = Status::Ok();
    const FileSystemOps& ops = CurrentFileSystemOps();
    if (path.empty() || NameOf(path).empty()) {
        return Status::FromErrno(EINVAL, "replacing \"" + path + "\", not a file name");
    }

    Target target;
    if (Status resolved = ResolveTarget(path, target); !resolved) {
        return resolved;
    }
    // A file its owner made read-only stays as it is: the rename below would
    // otherwise get round its mode. (Root may write anything, as ever.)
    if (target.Exists && ops.MayWrite(target.Path.c_str()) != 0) {
        const int error = errno;
        return Status::FromErrno(error, "replacing " + target.Path);
    }
    const std::string directory = DirectoryOf(target.Path);
    const std::string name = NameOf(target.Path);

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

    if (ops.Rename(temporary.c_str(), target.Path.c_str()) != 0) {
        const int error = errno;
        return fail(error, "renaming " + temporary + " to " + target.Path);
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
