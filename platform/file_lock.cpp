/*
 * Takes an exclusive flock on a file and confirms that the path still names the file it locked.
 * Acquire opens the path, checks the type, tries the lock until the deadline, then compares the
 * descriptor's device and inode with those now at the path; a mismatch starts again with a fresh
 * open. The open descriptor carries the lock, so it stays in Fd until Release, the destructor or a
 * move takes it away.
 */
#include "file_lock.h"

#include "file_system_ops.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <thread>

namespace {

constexpr std::chrono::milliseconds RetryInterval{25};
constexpr int MaxReplacedWhileLocking = 100; // a path swapped this often is given up on

} // namespace

// Gives up its own lock before taking over the other's descriptor; the source is left with -1, so
// the descriptor is not closed twice.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        Fd = other.Fd;
        Identity = other.Identity;
        other.Fd = -1;
    }
    return *this;
}

void FileLock::Release() noexcept {
    if (Fd >= 0) {
        const FileSystemOps& ops = CurrentFileSystemOps();
        ops.Lock(Fd, LOCK_UN);
        ops.CloseRead(Fd);
        Fd = -1;
    }
}

Status FileLock::Acquire(const std::string& path, std::chrono::milliseconds wait,
                         const std::function<void()>& waiting) {
    // Without this, locking the same file again would wait on our own lock, since flock treats
    // separately opened descriptors as rivals. The old lock is gone even if this call fails.
    Release();
    const FileSystemOps& ops = CurrentFileSystemOps();
    // Set once for the whole call, so a replaced file does not restart the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool told = false;
    for (int replaced = 0; replaced < MaxReplacedWhileLocking;) {
        const int fd = ops.OpenRead(path.c_str());
        if (fd < 0) {
            const int error = errno;
            return Status::FromErrno(error, path + " could not be opened");
        }
        struct stat opened {};
        if (ops.StatOpen(fd, &opened) != 0) {
            const int error = errno;
            ops.CloseRead(fd);
            return Status::FromErrno(error, path + " could not be examined");
        }
        if (!S_ISREG(opened.st_mode)) {
            ops.CloseRead(fd);
            return NotRegularFile(path);
        }
        while (ops.Lock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            // A file system without locks: the save's check that the file is
            // still the one it read is all there is, as it is against a sync tool.
            if (error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL) {
                // Goes on as if locked: the path is still compared below, and IsHeld then reports
                // true.
                break;
            }
            // The deadline is looked at only after a failed try, so a wait of zero still makes one
            // attempt.
            if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                ops.CloseRead(fd);
                if (error == EWOULDBLOCK) {
                    return Status::Failure(EWOULDBLOCK,
                                           path + " is still being saved by another program");
                }
                return Status::FromErrno(error, path + " could not be locked");
            }
            if (!told && waiting) {
                waiting();
            }
            // Stays set across replaced files, which keeps `waiting` to one call per Acquire.
            told = true;
            std::this_thread::sleep_for(RetryInterval);
        }
        // The writer before us may have renamed a new file over the one we locked.
        struct stat named {};
        // Stat follows links as the open did, so both sides describe the target. A failed stat
        // counts as a replacement too; if the file is gone, the next open reports it.
        if (ops.Stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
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
