/*
 * Fills the table of file operations with Linux calls and hands out whichever table is in use.
 * Callers fetch it through CurrentFileSystemOps and call its members, which point to system
 * functions directly or to small wrappers that fix the flags. The wrappers keep the system's
 * convention, a negative result with the reason in errno, so they restore errno after cleanup that
 * could overwrite it. SetFileSystemOps swaps the table for the whole process.
 */
#include "file_system_ops.h"

#include "testing/file_system_seam.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>

namespace {

int OpenReadOnly(const char* path) {
    return ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// O_EXCL makes a taken name fail with EEXIST, even when it is a dangling symbolic link, so an
// existing file is never opened or truncated.
int CreateNew(const char* path, mode_t mode) {
    return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int OpenDirectoryForSync(const char* path) {
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// AT_EACCESS asks for the effective user; without it the answer would be for the real one, which
// can differ.
int EffectiveUserMayWrite(const char* path) {
    return ::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS);
}

// A file system without renameat2's RENAME_NOREPLACE still has hard links:
// link the new name, then drop the old one.
int RenameWithoutReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // These errors mean that the flag or the call is not supported. Any other, EEXIST above all,
    // is the answer itself and must not reach the fallback.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return -1;
    }
    // link fails with EEXIST on a taken name, which keeps the rule of never replacing; until the
    // unlink both names lead to the same file.
    if (::link(from, to) != 0) {
        return -1;
    }
    ::unlink(from);
    return 0;
}

int ExchangeNames(const char* first, const char* second) {
    return ::renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE);
}

int ListNames(const char* path, void (*each)(const char* name, void* context), void* context) {
    DIR* listing = ::opendir(path);
    if (listing == nullptr) {
        return -1;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again after each name because the callback may have set it.
    errno = 0;
    while (const dirent* item = ::readdir(listing)) {
        const std::string_view name = item->d_name;
        if (name != "." && name != "..") {
            each(item->d_name, context);
        }
        errno = 0;
    }
    const int error = errno;
    ::closedir(listing);
    errno = error;
    return error == 0 ? 0 : -1;
}

int ClearNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// A read lease is refused while any process has the file open for writing.
// It is let go at once; a writer that opens the file meanwhile breaks it,
// which is told with SIGURG (ignored unless handled) instead of SIGIO (which
// would end the program).
int NoWritersHoldIt(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return -1;
    }
    int result = -1;
    // The signal is chosen before the lease is taken, so at no moment could a broken lease send
    // SIGIO.
    if (::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        result = 0;
    }
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

int OpenNameOnly(int folder, const char* name, struct stat* info) {
    // Together with O_PATH, O_NOFOLLOW yields a handle on a symbolic link instead of failing with
    // ELOOP.
    const int fd = ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    if (::fstat(fd, info) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// The empty name makes readlinkat read the link that the handle itself refers to. The text has no
// terminating null; the result is its length, cut off at `size`.
ssize_t ReadLinkOfHandle(int link, char* buffer, std::size_t size) {
    return ::readlinkat(link, "", buffer, size);
}

// Several members share ::close or ::fsync but stay separate entries, so that a test can fail one
// step without the others.
const FileSystemOps SystemOps = {
    .OpenRead = OpenReadOnly,
    .Read = ::read,
    .CloseRead = ::close,
    .CreateTemporary = CreateNew,
    .SetMode = ::fchmod,
    .Write = ::write,
    .SyncFile = ::fsync,
    .CloseFile = ::close,
    .Rename = ::rename,
    .RemoveFile = ::unlink,
    .OpenDirectory = OpenDirectoryForSync,
    .SyncDirectory = ::fsync,
    .CloseDirectory = ::close,
    .Stat = ::stat,
    .LinkStat = ::lstat,
    .StatOpen = ::fstat,
    .ReadLink = ::readlink,
    .MayWrite = EffectiveUserMayWrite,
    .ChangeMode = ::chmod,
    .Lock = ::flock,
    .RenameNoReplace = RenameWithoutReplacing,
    .SetOwner = ::fchown,
    .Exchange = ExchangeNames,
    .ListDirectory = ListNames,
    .SetBlocking = ClearNonBlocking,
    .MakeDirectory = ::mkdir,
    .ProbeWriters = NoWritersHoldIt,
    .OpenPath = OpenNameOnly,
    .ReadPathLink = ReadLinkOfHandle,
    .ClosePath = ::close,
};

const FileSystemOps* Current = &SystemOps;

} // namespace

const FileSystemOps& SystemFileSystemOps() {
    return SystemOps;
}

const FileSystemOps& CurrentFileSystemOps() {
    return *Current;
}

// Keeps the pointer, not a copy, so the table must outlive its use; null puts the system's back.
// The pointer is not atomic, so no other thread may be using it during the swap.
void SetFileSystemOps(const FileSystemOps* ops) {
    Current = ops != nullptr ? ops : &SystemOps;
}
