/*
 * Walks a chain of symbolic links one hop at a time, judging the owner of each link before its
 * text is read. FollowLinks examines the current name with lstat, ends at a missing name or a
 * non-link, and otherwise lets ReadLink supply the next name. The result is a snapshot: names can
 * change afterwards, so a caller holding an open file must compare its device and inode with Info.
 */
#include "file_links.h"

#include "file_system_ops.h"
#include "path_parts.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace {

constexpr int MaxLinkHops = 40; // as the kernel allows
constexpr std::string_view RefusedEnd =
    " is a symbolic link of another user; Wardlock does not follow it";

Status ReadLink(const std::string& path, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length =
            CurrentFileSystemOps().ReadLink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            const int error = errno;
            return Status::FromErrno(error, "reading the link " + path);
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return Status::Ok();
        }
        // readlink cuts long text without an error, so a full buffer may be incomplete: 256 bytes
        // in a buffer of 256 lead to another try with 512.
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

bool MayFollowLink(const struct stat& link) {
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

Status LinkRefused(const std::string& link) {
    return Status::Failure(Status::LinkRefused, link + std::string(RefusedEnd));
}

bool IsLinkRefused(const Status& status) {
    return status.Error == Status::LinkRefused;
}

Status FollowLinks(const std::string& path, LinkTarget& target) {
    target = {};
    std::string current = path;
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (CurrentFileSystemOps().LinkStat(current.c_str(), &info) != 0) {
            const int error = errno;
            if (error != ENOENT) {
                return Status::FromErrno(error, "examining " + current);
            }
            // A missing name is a success with Exists still false; for a dangling link, Path is
            // the name it points to.
            target.Path = current;
            return Status::Ok();
        }
        if (!S_ISLNK(info.st_mode)) {
            target.Path = current;
            target.Exists = true;
            target.Info = info;
            return Status::Ok();
        }
        if (!MayFollowLink(info)) {
            return LinkRefused(current);
        }
        // hop counts the links already followed, so 40 links are followed and a 41st fails.
        if (hop == MaxLinkHops) {
            return Status::FromErrno(ELOOP, "following the links from " + path);
        }
        std::string link;
        if (Status read = ReadLink(current, link); !read) {
            return read;
        }
        if (link.empty()) {
            return Status::FromErrno(ENOENT, "following the link " + current);
        }
        // A relative text starts at the directory of its link, not the working directory: "/a/b"
        // holding "c" leads to "/a/c".
        current = link.front() == '/' ? link : DirectoryOf(current) + "/" + link;
        target.ThroughLink = true;
    }
}
