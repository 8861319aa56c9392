#pragma once
// Which symbolic links Wardlock follows to the files it keeps or writes:
// pass.dat, pass.ini, the copy of a damaged data file and an export.
//
// The rule: a link is followed only when it belongs to the effective user of
// the program or to root. It holds in every directory, and for every link of
// a chain. It is the kernel's protected-symlinks rule for sticky
// world-writable directories, made stricter twice over: a group-writable
// shared folder is as open to a planted link as /tmp is, and a link of the
// directory's owner is not trusted for that alone, since the owner of a
// shared folder is another user all the same. Root's links are the system's
// own. The kernel's own rule (fs.protected_symlinks) still applies: files are
// opened through the path as given, and a chain is only used when the kernel
// reaches the same file through it.
//
// Only the last part of the path is judged; a link among its directories is
// the kernel's to follow.

#include "status.h"

#include <sys/stat.h>

#include <string>

// True when the link whose own status (lstat) is `link` may be followed.
bool MayFollowLink(const struct stat& link);

// The refusal of the link `link` (Status::LinkRefused; the sentence says it
// all: "./pass.dat is a symbolic link of another user; Wardlock does not
// follow it").
Status LinkRefused(const std::string& link);
bool IsLinkRefused(const Status& status);

// Where the links at a path lead.
struct LinkTarget {
    std::string Path;         // the file at the end; the path itself when it is no link
    bool ThroughLink = false; // at least one link was followed
    bool Exists = false;      // something is at Path (Info says what)
    struct stat Info {};      // its own status (lstat) when it exists
};

// Follows the links at `path`, each under the rule, up to the first thing
// that is not a link or to a name where nothing is. Fails on a link the rule
// refuses (LinkRefused), a loop (ELOOP) or a status that cannot be read.
Status FollowLinks(const std::string& path, LinkTarget& target);
