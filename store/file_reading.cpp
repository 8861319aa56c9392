/*
 * Reads a file through a descriptor that is closed on every return path, either whole into a
 * vector or up to a given size into the caller's buffer. Both ways share one loop that stops only
 * when the space is full, the file ends or a read fails, so space left over after a success means
 * the end was reached.
 */
#include "file_reading.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes on scope exit, also when growing the vector throws. Copies are deleted because two owners
// would close the same descriptor twice.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    ~FileDescriptor() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return Fd; }

private:
    int Fd;
};

Status OpenForReading(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Status::FromErrno(errno, path + " could not be opened");
    }
    return Status::Ok();
}

// Reads until `size` bytes or the end of the file; retries interrupted reads.
Status ReadUpTo(int fd, const std::string& path, std::uint8_t* buffer, std::size_t size,
                std::size_t& got) {
    got = 0;
    // One read may return fewer bytes than asked before the end, so only a return of 0 counts as
    // the end.
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Status::FromErrno(errno, path + " could not be read");
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

} // namespace

Status ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& content) {
    content.clear();
    int raw = -1;
    if (Status opened = OpenForReading(path, raw); !opened) {
        return opened;
    }
    FileDescriptor fd(raw);

    // Room for the whole file and one byte more, so one pass sees its end.
    constexpr std::size_t chunk = 1 << 16;
    struct stat info {};
    std::size_t room = chunk;
    // The size is only a first guess: if it is unknown or 0, reading starts with 65536 bytes and
    // grows.
    if (::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // A 100-byte file gets 101 bytes of room; 100 arrive, and 100 < 101 ends the loop below.
        room = static_cast<std::size_t>(info.st_size) + 1;
    }
    content.resize(room);
    std::size_t used = 0;
    for (;;) {
        std::size_t got = 0;
        Status read = ReadUpTo(fd.Get(), path, content.data() + used, content.size() - used, got);
        if (!read) {
            content.clear();
            return read;
        }
        used += got;
        if (used < content.size()) {
            break; // a short read is the end of the file
        }
        content.resize(content.size() + chunk); // the file grew, or has no size
    }
    content.resize(used);
    return Status::Ok();
}

Status ReadFilePrefix(const std::string& path, std::uint8_t* buffer, std::size_t size,
                      std::size_t& got) {
    got = 0;
    int raw = -1;
    if (Status opened = OpenForReading(path, raw); !opened) {
        return opened;
    }
    FileDescriptor fd(raw);
    // A file shorter than `size` is still Ok, so the caller must check `got`.
    return ReadUpTo(fd.Get(), path, buffer, size, got);
}
