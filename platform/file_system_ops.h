#pragma once
// Every file operation of both programs, in one table, so that tests can make
// any single step fail (testing/file_faults.h). Terminal input and output are
// not in it. OpenRead never blocks: a FIFO opens at once, and a reader that
// wants a regular file refuses it.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

struct FileSystemOps {
    int (*OpenRead)(const char* path); // an existing file, for reading
    ssize_t (*Read)(int fd, void* data, std::size_t size);
    int (*CloseRead)(int fd);
    int (*CreateTemporary)(const char* path, mode_t mode); // a new file, never an existing one
    int (*SetMode)(int fd, mode_t mode);
    ssize_t (*Write)(int fd, const void* data, std::size_t size);
    int (*SyncFile)(int fd);
    int (*CloseFile)(int fd); // the file just written; its result counts
    int (*Rename)(const char* from, const char* to);
    int (*RemoveFile)(const char* path);
    int (*OpenDirectory)(const char* path);
    int (*SyncDirectory)(int fd);
    int (*CloseDirectory)(int fd);
    int (*Stat)(const char* path, struct stat* info);     // through symbolic links
    int (*LinkStat)(const char* path, struct stat* info); // the link itself
    int (*StatOpen)(int fd, struct stat* info);
    ssize_t (*ReadLink)(const char* path, char* buffer, std::size_t size);
    int (*MayWrite)(const char* path); // 0 when the effective user may write the file
    int (*ChangeMode)(const char* path, mode_t mode);
    int (*Lock)(int fd, int operation);                       // flock: LOCK_EX, LOCK_NB, LOCK_UN
    int (*RenameNoReplace)(const char* from, const char* to); // fails with EEXIST, never replaces
    int (*SetOwner)(int fd, uid_t owner, gid_t group);
    // Swaps the two names atomically (renameat2's RENAME_EXCHANGE); EINVAL or
    // ENOSYS where the file system or kernel cannot.
    int (*Exchange)(const char* first, const char* second);
    // Calls `each(name, context)` for every name in the directory but "." and "..".
    int (*ListDirectory)(const char* path, void (*each)(const char* name, void* context),
                         void* context);
    int (*SetBlocking)(int fd); // clears O_NONBLOCK, so reads wait for data again
    int (*MakeDirectory)(const char* path, mode_t mode); // EEXIST when the name is taken
    // 0 when no process has the file open for writing (a read lease can be
    // taken); EAGAIN when one has; another errno where the system cannot tell
    // (a network file system).
    int (*ProbeWriters)(const char* path);
    // The name `name` in the directory `folder` (AT_FDCWD: the working one) as
    // a handle that opens nothing (O_PATH): a symbolic link is the link itself,
    // a FIFO or a device is not opened. Its status comes in `info`.
    int (*OpenPath)(int folder, const char* name, struct stat* info);
    // The text of the link `link` holds, a handle of OpenPath.
    ssize_t (*ReadPathLink)(int link, char* buffer, std::size_t size);
    int (*ClosePath)(int fd);
};

// The operations of the running system.
const FileSystemOps& SystemFileSystemOps();
// The operations in use: the system's unless a test has put others in place.
const FileSystemOps& CurrentFileSystemOps();
