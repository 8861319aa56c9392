#include "file_lock.h"

#include "file_system_ops.h"
#include "path_walk.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

namespace {

constexpr std::chrono::milliseconds RetryInterval{25};
constexpr int MaxReplacedWhileLocking = 100; // a path swapped this often is given up on

bool HasNoLocks(int error) {
    return error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

// Held by another writer for the whole wait (LockBusySentence tells the user).
Status StillBusy(const std::string& path) {
    return Status::FromErrno(EWOULDBLOCK, path + " could not be locked");
}

// Opens the file `path` names for locking: reached by the walk, a regular
// file, never a FIFO or a device (which are not opened at all); which file it
// is comes in `opened`.
Status OpenRegular(const std::string& path, int& fd, struct stat& opened) {
    struct stat info {};
    return OpenKeptFile(path, fd, info, &opened);
}

// Whether `path`, walked again, still leads to the file `opened`.
bool StillNames(const std::string& path, const struct stat& opened) {
    WalkedPath walked;
    return WalkPath(path, walked) && walked.Exists() && walked.Info().st_dev == opened.st_dev &&
           walked.Info().st_ino == opened.st_ino;
}

} // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        Fd = other.Fd;
        Identity = other.Identity;
        ByFile = std::move(other.ByFile);
        other.Fd = -1;
        other.ByFile = {};
    }
    return *this;
}

void FileLock::Release() noexcept {
    if (Fd >= 0) {
        const FileSystemOps& ops = CurrentFileSystemOps();
        if (ByFile.Path.empty()) {
            ops.Lock(Fd, LOCK_UN);
        }
        ops.CloseRead(Fd);
        Fd = -1;
    }
    ReleaseLockFile(ByFile);
}

// Holding the lock file, the file at `path` is the one locked.
Status FileLock::OpenLocked(const std::string& path) {
    int fd = -1;
    struct stat opened {};
    if (Status open = OpenRegular(path, fd, opened); !open) {
        return open;
    }
    Fd = fd;
    Identity = {opened.st_dev, opened.st_ino};
    return Status::Ok();
}

Status FileLock::AcquireLockFile(const std::string& path,
                                 std::chrono::steady_clock::time_point deadline,
                                 const std::function<void()>& waiting, bool& told) {
    for (;;) {
        const Status tried = TryLockFile(path, ByFile);
        if (tried) {
            break;
        }
        if (!tried.IsErrno(EEXIST)) {
            return tried.Reworded(path + " could not be locked: " + tried.Reason);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return StillBusy(path);
        }
        if (!told && waiting) {
            waiting();
        }
        told = true;
        std::this_thread::sleep_for(RetryInterval);
    }
    // The name is ours now: whatever file it names is the one locked.
    if (Status opened = OpenLocked(path); !opened) {
        ReleaseLockFile(ByFile);
        return opened;
    }
    return Status::Ok();
}

Status FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                         const std::function<void()>& waiting) {
    Release();
    const FileSystemOps& ops = CurrentFileSystemOps();
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    for (int replaced = 0; replaced < MaxReplacedWhileLocking;) {
        int fd = -1;
        struct stat opened {};
        if (Status open = OpenRegular(path, fd, opened); !open) {
            return open;
        }
        while (ops.Lock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            if (HasNoLocks(error)) {
                // Without the lock file the exchange alone is left, which
                // cannot keep three writers apart.
                ops.CloseRead(fd);
                return AcquireLockFile(path, deadline, waiting, told);
            }
            if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                ops.CloseRead(fd);
                if (error == EWOULDBLOCK) {
                    return StillBusy(path);
                }
                return Status::FromErrno(error, path + " could not be locked");
            }
            if (!told && waiting) {
                waiting();
            }
            told = true;
            std::this_thread::sleep_for(RetryInterval);
        }
        // The writer before us may have renamed a new file over the one we locked.
        if (StillNames(path, opened)) {
            Fd = fd;
            Identity = {opened.st_dev, opened.st_ino};
            return Status::Ok();
        }
        ops.Lock(fd, LOCK_UN);
        ops.CloseRead(fd);
        ++replaced;
    }
    return Status::Failure(EBUSY, path + " kept being replaced while it was being locked");
}
