#include "cli_files.h"

#include "safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>

namespace {

Status WriteLoop(int fd, std::string_view text, const std::string& what) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Status::FromErrno(errno, what + " could not be written");
        }
        done += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

Status WriteNewFile(const std::string& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            return Status::Failure(EEXIST, path + " already exists (--force replaces it)");
        }
        return Status::FromErrno(errno, path + " could not be created");
    }
    Status status;
    if (::fchmod(fd, 0600) != 0) { // the umask may have taken bits off, never added
        status = Status::FromErrno(errno, path + " could not be given mode 0600");
    }
    if (status) {
        status = WriteLoop(fd, content, path);
    }
    if (status && ::fsync(fd) != 0) {
        status = Status::FromErrno(errno, path + " could not be flushed to disk");
    }
    if (::close(fd) != 0 && status) {
        status = Status::FromErrno(errno, path + " could not be written");
    }
    if (!status) {
        ::unlink(path.c_str()); // ours alone: O_EXCL made it
    }
    return status;
}

Status ReplaceExportFile(const std::string& path, std::string_view content) {
    // The replacement keeps the old file's mode, so the old file gets 0600 first:
    // plaintext never lands in a file others may read.
    struct stat info {};
    mode_t oldMode = 0;
    bool restoreMode = false;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & 07777) != 0600) {
        oldMode = info.st_mode & 07777;
        if (::chmod(path.c_str(), 0600) != 0) {
            return Status::FromErrno(errno, path + " could not be given mode 0600");
        }
        restoreMode = true;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content.data()),
                                              content.size());
    Status replaced = ReplaceFile(path, bytes);
    if (!replaced && restoreMode) {
        ::chmod(path.c_str(), oldMode); // the old file stays as it was
    }
    return replaced;
}

} // namespace

Status WriteAll(int fd, std::string_view text, const std::string& what) {
    return WriteLoop(fd, text, what);
}

Status WriteExportFile(const std::string& path, std::string_view content, bool replace) {
    return replace ? ReplaceExportFile(path, content) : WriteNewFile(path, content);
}
