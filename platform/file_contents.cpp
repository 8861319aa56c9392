/*
 * Reads a file of unknown size into a string, 16 KB at a time, until a read returns zero bytes.
 */
#include "file_contents.h"

#include "file_system_ops.h"

#include <cerrno>

Status ReadFileContents(const std::string& path, std::string& content) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    content.clear();
    const int fd = ops.OpenRead(path.c_str());
    if (fd < 0) {
        // Saved first, because building the message may allocate and change errno.
        const int error = errno;
        return Status::FromErrno(error, "opening " + path);
    }
    char chunk[16384];
    for (;;) {
        const ssize_t n = ops.Read(fd, chunk, sizeof chunk);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR)
                continue;
            ops.CloseRead(fd);
            // Bytes appended before the failure are dropped, so the caller never gets part of a
            // file.
            content.clear();
            return Status::FromErrno(error, "reading " + path);
        }
        if (n == 0)
            break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    ops.CloseRead(fd); // read-only: everything wanted is already in hand
    return Status::Ok();
}
