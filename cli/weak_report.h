#pragma once
// What `check --weak` adds to the report: the entries whose passwords a
// guesser would find soon, the passwords that several entries share, and the
// strength of the master password's key.

#include "pass_list_entry.h"

#include <span>
#include <string>
#include <string_view>

// "weak passwords: N" and "passwords shared by several entries: N", each
// followed by one indented line per entry or group ("none" for 0), then
// "master password key (its first 7 characters): …". Entries are counted from
// 1 in file order and named by their account names (escaped when `escape`);
// no password is shown. `storedMaster`: the master password as the header block
// holds it.
std::string WeakReport(std::span<const TPassListEntry> entries, std::string_view storedMaster,
                       bool escape);
