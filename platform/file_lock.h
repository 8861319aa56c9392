#pragma once
// The lock every writer of a data file holds from the read its save is based
// on until the rename that replaces the file is done: an exclusive advisory
// lock (flock) on the file itself. The rename puts another file under the
// name, so after locking the path is checked to still name the locked file;
// when it does not, the new file is locked instead. Advisory only: a program
// that takes no lock (a sync tool) is not held back, which is why a save also
// compares what it reads with what it loaded. Where the file system gives no
// flock (ENOLCK, EOPNOTSUPP: a network file system without lock support), the
// lock is a lock file beside the file instead (lock_file.h).

#include "file_reading.h"
#include "lock_file.h"
#include "status.h"

#include <chrono>
#include <functional>
#include <string>

// How long a writer waits for another one before it gives up.
inline constexpr std::chrono::milliseconds DefaultLockWait{10000};

class FileLock {
public:
    FileLock() = default;
    ~FileLock() { Release(); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept
        : Fd(other.Fd), Identity(other.Identity), ByFile(std::move(other.ByFile)) {
        other.Fd = -1;
        other.ByFile = {};
    }
    FileLock& operator=(FileLock&& other) noexcept;

    // Locks the file `path` names. When another writer holds it, `waiting` is
    // called once and the lock is tried again for up to `wait`. Fails with
    // ENOENT when there is no file, EWOULDBLOCK when it stayed locked,
    // NotRegularFile for a FIFO or a device. On a file system that has no
    // locks the lock file is taken instead, waited for the same way. The
    // writer then removes what killed saves left behind
    // (RemoveStaleTemporaries, temporary_files.h).
    Status Acquire(const std::string& path, std::chrono::milliseconds wait = DefaultLockWait,
                   const std::function<void()>& waiting = {});
    bool IsHeld() const { return Fd >= 0; }
    // Which file is locked (valid while held).
    const FileIdentity& Locked() const { return Identity; }
    // The lock file held where the file system has no locks; empty otherwise.
    const std::string& LockFile() const { return ByFile.Path; }
    void Release() noexcept;

private:
    Status AcquireLockFile(const std::string& path, std::chrono::steady_clock::time_point deadline,
                           const std::function<void()>& waiting, bool& told);
    Status OpenLocked(const std::string& path);

    int Fd = -1;
    FileIdentity Identity;
    HeldLockFile ByFile;
};
