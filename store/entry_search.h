#pragma once
// What finding an account looks at, for wardlock-cli search and the window's
// Find: the account name, the user name and the notes, never the password,
// with a to z matched without regard to case (text/ascii.h).

#include "pass_list_entry.h"

#include <string_view>

// True when `text` (Windows-1252) stands in one of the three fields. An empty
// text stands in every entry.
bool EntryHolds(const TPassListEntry& entry, std::string_view text);
