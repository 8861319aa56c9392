#include "file_reading.h"

#include "file_system_ops.h"
#include "path_walk.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// An open file, closed on every way out (bad_alloc included).
class ReadDescriptor {
public:
    ReadDescriptor() = default;
    ~ReadDescriptor() {
        if (Fd >= 0) {
            CurrentFileSystemOps().CloseRead(Fd); // read-only: nothing to lose
        }
    }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;

    // The open never blocks; a FIFO is refused or, when any file will do,
    // read as usual (blocking) from here on. The files Wardlock keeps are
    // reached by the walk of path_walk.h and opened only once judged.
    Status Open(const std::string& path, FileKind kind, struct stat& info) {
        if (kind == FileKind::RegularOnly) {
            return OpenKeptFile(path, Fd, info);
        }
        Fd = CurrentFileSystemOps().OpenRead(path.c_str());
        if (Fd < 0) {
            const int error = errno;
            return Status::FromErrno(error, path + " could not be opened");
        }
        // Without its status the file is read as one of unknown size; it was
        // opened without blocking, so a FIFO still holds nothing up.
        if (CurrentFileSystemOps().StatOpen(Fd, &info) != 0) {
            info = {};
            info.st_mode = S_IFREG;
            return Status::Ok();
        }
        if (!S_ISREG(info.st_mode)) {
            // Should it stay non-blocking, a read that finds no data fails
            // with EAGAIN and says so.
            static_cast<void>(CurrentFileSystemOps().SetBlocking(Fd));
        }
        return Status::Ok();
    }
    int Get() const { return Fd; }

private:
    int Fd = -1;
};

// Reads until `size` bytes or the end of the file; retries interrupted reads.
Status ReadUpTo(int fd, const std::string& path, char* buffer, std::size_t size, std::size_t& got) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    got = 0;
    while (got < size) {
        const ssize_t n = ops.Read(fd, buffer + got, size - got);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            return Status::FromErrno(error, path + " could not be read");
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

} // namespace

Status NotRegularFile(const std::string& path) {
    return Status::Refused(StatusOutcome::NotRegularFile, path + " could not be opened");
}

bool IsFileTooLarge(const Status& status) {
    return status.IsErrno(EFBIG);
}

Status ReadWholeFileInto(const std::string& path, const std::function<char*(std::size_t)>& resize,
                         std::size_t& used, FileKind kind, FileIdentity* identity,
                         std::size_t limit) {
    used = 0;
    ReadDescriptor fd;
    struct stat info {};
    if (Status opened = fd.Open(path, kind, info); !opened) {
        return opened;
    }
    if (identity != nullptr) {
        *identity = {info.st_dev, info.st_ino};
    }

    // Room for the whole file and one byte more, so one pass sees its end.
    constexpr std::size_t chunk = 1 << 16;
    const auto more = [limit](std::size_t from) { // at most limit + 1 in all
        return from + (limit - from < chunk ? limit - from + 1 : chunk);
    };
    std::size_t room = more(0);
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        if (static_cast<std::uintmax_t>(info.st_size) > limit) {
            return Status::FromErrno(EFBIG, path + " could not be read");
        }
        room = static_cast<std::size_t>(info.st_size) + 1;
    }
    for (;;) {
        char* buffer = resize(room);
        std::size_t got = 0;
        if (Status read = ReadUpTo(fd.Get(), path, buffer + used, room - used, got); !read) {
            used = 0;
            return read;
        }
        used += got;
        if (used < room) {
            return Status::Ok(); // a short read is the end of the file
        }
        if (used > limit) {
            used = 0;
            return Status::FromErrno(EFBIG, path + " could not be read");
        }
        room = more(used); // the file grew, or has no size
    }
}

Status ReadFilePrefix(const std::string& path, std::uint8_t* buffer, std::size_t size,
                      std::size_t& got, FileKind kind) {
    got = 0;
    ReadDescriptor fd;
    struct stat info {};
    if (Status opened = fd.Open(path, kind, info); !opened) {
        return opened;
    }
    return ReadOpenFilePrefix(fd.Get(), path, buffer, size, got);
}

Status ReadOpenFilePrefix(int fd, const std::string& path, std::uint8_t* buffer, std::size_t size,
                          std::size_t& got) {
    return ReadUpTo(fd, path, reinterpret_cast<char*>(buffer), size, got);
}
