#pragma once
// Which symbolic links Wardlock follows to the files it keeps or writes:
// pass.dat, pass.ini, the copy of a damaged data file and an export.
//
// The rule: a link is followed only when it belongs to the effective user of
// the program or to root. It holds in every directory, for every link of a
// chain and for every link among the directories of a path. It is the
// kernel's protected-symlinks rule for sticky world-writable directories,
// made stricter twice over: a group-writable shared folder is as open to a
// planted link as /tmp is, and a link of the directory's owner is not trusted
// for that alone, since the owner of a shared folder is another user all the
// same. Root's links are the system's own. The links are followed by the walk
// of path_walk.h, never by the kernel, so that no link is met unjudged and
// nothing swapped in after the judgement is taken.

#include "status.h"

#include <sys/stat.h>

#include <string>

// True when the link whose own status (lstat) is `link` may be followed.
bool MayFollowLink(const struct stat& link);

// The refusal of the link `link` (StatusOutcome::LinkRefused; the sentence says it
// all: "./pass.dat is a symbolic link of another user; Wardlock does not
// follow it").
Status LinkRefused(const std::string& link);

// Where the links at a path lead, as the walk found them.
struct LinkTarget {
    std::string Path;         // the file at the end; the path itself when no link was followed
    bool ThroughLink = false; // at least one link was followed
    bool Exists = false;      // something is at Path (Info says what)
    struct stat Info {};      // its own status when it exists
};

// Walks `path` (path_walk.h) and says where it led. Fails on a link the rule
// refuses (LinkRefused), a loop (ELOOP) or a part that cannot be examined.
// For a caller that only needs a name: one that opens or writes keeps the walk.
Status FollowLinks(const std::string& path, LinkTarget& target);
