/*
 * Judges a link by its owner's uid alone, and copies the outcome of a path walk into a plain
 * LinkTarget.
 */
#include "file_links.h"

#include "path_walk.h"

#include <unistd.h>

#include <string_view>

namespace {

constexpr std::string_view RefusedEnd =
    " is a symbolic link of another user; Wardlock does not follow it";

} // namespace

bool MayFollowLink(const struct stat& link) {
    // Effective, not real, uid: run set-uid, the caller's own links are refused unless the caller
    // is root.
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

Status LinkRefused(const std::string& link) {
    return Status::Refused(StatusOutcome::LinkRefused, link + std::string(RefusedEnd));
}

Status FollowLinks(const std::string& path, LinkTarget& target) {
    // Reset first, so a failed walk leaves no earlier result behind.
    target = {};
    WalkedPath walked;
    if (Status done = WalkPath(path, walked); !done) {
        return done;
    }
    target.Path = walked.Shown();
    target.ThroughLink = walked.ThroughLink();
    target.Exists = walked.Exists();
    // Otherwise Info stays zeroed; test Exists before using it.
    if (walked.Exists()) {
        target.Info = walked.Info();
    }
    return Status::Ok();
}
