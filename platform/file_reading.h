#pragma once
// Reading files whole or in part, with the system's reason on failure. A
// missing file shows as Errno == ENOENT. The reads go through the file
// operations of file_system_ops.h, so tests can make any of them fail.

#include "large_buffers.h"
#include "status.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Which files a reader takes. RegularOnly is for the files Wardlock keeps (a
// data file, a settings file): the path is walked as path_walk.h says, each
// symbolic link on the way followed only under the rule of file_links.h
// (LinkRefused otherwise), and one that is a FIFO or a device is refused
// without ever being opened.
enum class FileKind : std::uint8_t { Any, RegularOnly };

// Which file was read: the same device and inode mean the same file.
struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The refusal of `path`, a file that is not a regular file: no errno, and a
// reason that names the step ("./pass.dat could not be opened"); words/ says why.
Status NotRegularFile(const std::string& path);

// No bound on the size of a file read whole.
inline constexpr std::size_t NoReadLimit = SIZE_MAX;

// A file larger than its reader takes: EFBIG, which no read of the system gives.
bool IsFileTooLarge(const Status& status);

// The work of ReadWholeFile: `resize(size)` makes the caller's buffer `size`
// bytes long and returns where it starts; `used` tells how many hold the file.
// `identity`, when given, receives which file the bytes came from. A file of
// more than `limit` bytes fails with EFBIG: a regular one before anything is
// read, any other once limit + 1 bytes have come (the buffer never grows
// beyond that).
Status ReadWholeFileInto(const std::string& path, const std::function<char*(std::size_t)>& resize,
                         std::size_t& used, FileKind kind = FileKind::Any,
                         FileIdentity* identity = nullptr, std::size_t limit = NoReadLimit);

// The whole content of `path` in `content`: a string or a vector of bytes,
// one that wipes what it releases included. Room for the whole file is made
// from its size first, so a large file is read in one pass. Throws
// std::bad_alloc when it does not fit. On failure `content` is empty.
template <typename Bytes>
Status ReadWholeFile(const std::string& path, Bytes& content, FileKind kind = FileKind::Any,
                     FileIdentity* identity = nullptr, std::size_t limit = NoReadLimit) {
    content.clear();
    std::size_t used = 0;
    const Status read = ReadWholeFileInto(
        path,
        [&content](std::size_t size) {
            ReserveOnLargePages(content, size);
            content.resize(size);
            return reinterpret_cast<char*>(content.data());
        },
        used, kind, identity, limit);
    content.resize(read ? used : 0);
    return read;
}

// Up to `size` bytes from the start of `path`; `got` tells how many came.
Status ReadFilePrefix(const std::string& path, std::uint8_t* buffer, std::size_t size,
                      std::size_t& got, FileKind kind = FileKind::Any);
// The same from a file opened before (at its current offset), left open.
Status ReadOpenFilePrefix(int fd, const std::string& path, std::uint8_t* buffer, std::size_t size,
                          std::size_t& got);
