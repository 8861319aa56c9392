#pragma once
// The file operations behind the safe replace and the settings-file reader, in
// one table, so that tests can make any single step fail (testing/file_faults.h).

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
};

// The operations of the running system.
const FileSystemOps& SystemFileSystemOps();
// The operations in use: the system's unless a test has put others in place.
const FileSystemOps& CurrentFileSystemOps();
