/*
 * Offers a buffer to the Write operation in use until all of it is taken or a write fails; empty
 * input succeeds without a write. The text overload shares the loop.
 */
#include "write_all.h"

#include "file_system_ops.h"

#include <cerrno>

Status WriteAll(int fd, std::span<const std::uint8_t> data, const std::string& what) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    std::size_t written = 0;
    while (written < data.size()) {
        // Resumes behind what was taken: with 60 of 100 bytes written, it offers 40 from offset
        // 60.
        const ssize_t n = ops.Write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            return Status::FromErrno(error, what);
        }
        if (n == 0) { // no progress and no reason: give up rather than spin
            return Status::FromErrno(EIO, what);
        }
        written += static_cast<std::size_t>(n);
    }
    return Status::Ok();
}

Status WriteAll(int fd, std::string_view text, const std::string& what) {
    return WriteAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                    what);
}
