#include "file_system_ops.h"

#include "testing/file_system_seam.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

int OpenReadOnly(const char* path) {
    return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

// A file system without renameat2's RENAME_NOREPLACE still has hard links:
// link the new name, then drop the old one.
int RenameWithoutReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    if (::link(from, to) != 0) {
        return -1;
    }
    ::unlink(from);
    return 0;
}

int ExchangeNames(const char* first, const char* second) {
    return ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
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
    ::flock,
    RenameWithoutReplacing,
    ::fchown,
    ExchangeNames,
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
