#pragma once
// pass.dat is shared: another window, wardlock-cli or a sync tool may change
// it at any moment. What a check, a load and a save rest on is one read of
// the file (a DataFileImage); a read-modify-write holds the writers' lock
// from that read until the rename of its save is done (DataFileUpdate).

#include "data_file.h"
#include "file_lock.h"
#include "file_quiet.h"
#include "file_reading.h"
#include "pass_list.h"
#include "status.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// One read of the data file: its bytes and which file they came from.
struct DataFileImage {
    std::vector<std::uint8_t> Bytes;
    FileIdentity Identity;

    std::span<const std::uint8_t> View() const { return Bytes; }
    // The same content: what a save compares with what it loaded.
    bool SameBytes(const DataFileImage& other) const { return Bytes == other.Bytes; }
};

// Reads `path` whole; a FIFO or a device is refused at once. ENOENT when missing.
Status ReadDataFileImage(const std::string& path, DataFileImage& image);

// The lock on a data file and the read it was taken for. The lock is
// released when the object goes.
class DataFileUpdate {
public:
    // Locks `path` (FileLock::Acquire: waits for another writer, telling
    // `waiting` once), then reads it. A read that is not the file `loaded`
    // (or the first one, without it) comes from a file left alone for a
    // moment (file_quiet.h): one another program is still writing in place
    // is waited for, `writing` told once, and read again; EWOULDBLOCK when
    // it is still being written after DefaultQuietWait. The save looks at the
    // file it displaces the same way, telling `writing` too.
    Status Begin(const std::string& path, const std::function<void()>& waiting = {},
                 std::chrono::milliseconds wait = DefaultLockWait,
                 const DataFileImage* loaded = nullptr, std::function<void()> writing = {});
    bool IsHeld() const { return Lock.IsHeld(); }
    // The lock file held where the file system has no locks; empty otherwise.
    const std::string& LockFile() const { return Lock.LockFile(); }
    const DataFileImage& Image() const { return Current; }

    // Replaces the file, still under the lock; Image() then holds what was written.
    DataFileResult ReplaceUnderLock(std::span<const char, MasterPasswordSize> masterPassword,
                                    const TPassList& list);
    // The same with a file sealed before (SealDataFileImage), put in as it is.
    DataFileResult ReplaceWithSealedUnderLock(std::span<const std::uint8_t> sealed);

    // Lets the next writer in.
    void End() { Lock.Release(); }

private:
    Status Read();
    DataFileResult PutUnderLock(
        const std::function<DataFileResult(const ExpectedFile&, std::vector<std::uint8_t>&)>& put);

    std::string Path;
    FileLock Lock;
    DataFileImage Current;
    FileState State; // of the file read, before the read
    std::function<void()> Writing;
};
