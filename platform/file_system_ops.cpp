#include "file_system_ops.h"

#include "testing/file_system_seam.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

int OpenReadOnly(const char* path) {
    return ::open(path, O_RDONLY | O_CLOEXEC);
}

int CreateNew(const char* path, mode_t mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int OpenDirectoryForSync(const char* path) {
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int EffectiveUserMayWrite(const char* path) {
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}

const FileSystemOps SystemOps = {
    OpenReadOnly,
    ::read,
    ::close,
    CreateNew,
    ::fchmod,
    ::write,
    ::fsync,
    ::close,
    ::rename,
    ::unlink,
    OpenDirectoryForSync,
    ::fsync,
    ::close,
    ::stat,
    ::lstat,
    ::fstat,
    ::readlink,
    EffectiveUserMayWrite,
    ::chmod,
};

const FileSystemOps* Current = &SystemOps;

} // namespace

const FileSystemOps& SystemFileSystemOps() {
    return SystemOps;
}

const FileSystemOps& CurrentFileSystemOps() {
    return *Current;
}

void SetFileSystemOps(const FileSystemOps* ops) {
    Current = ops != nullptr ? ops : &SystemOps;
}
