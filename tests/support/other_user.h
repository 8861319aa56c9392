#pragma once
// Another user for tests of what one user may do to another's files: a child
// process that takes a uid (no account is needed) and reports back in text.

#include "call_site.h"

#include <sys/types.h>

#include <functional>
#include <string>

// Two uids that no real account on a test machine holds.
inline constexpr uid_t OtherUid = 4242;
inline constexpr uid_t ThirdUid = 4343;

// Runs `body` in a child process whose real, effective and saved user and
// group ids are `uid` (root's when `uid` is 0), without supplementary groups,
// and returns what it returned; "child failed: ..." when the ids could not be
// taken or the child died. Taking another uid needs root.
std::string RunAsUser(uid_t uid, const std::function<std::string()>& body);

// `fileOwner`'s file `link`.target holding `text`, writable by all (so that
// only the link rule can stop a writer), and `linkOwner`'s symbolic link
// `link` to it. Returns `link`; a step that fails fails the caller's test at
// its line. Giving files away needs root.
std::string PlantLink(const std::string& link, uid_t linkOwner, uid_t fileOwner,
                      const std::string& text, CallSite caller = {});

// `program` where another user can run it: the program itself when every
// folder above it lets others through, otherwise a copy in a folder under
// /tmp that others may enter but not write, made once per test process and removed
// at its exit. A checkout in a 0700 home folder is the usual case.
std::string ProgramOtherUsersCanRun(const std::string& program);
