#pragma once
// An entry built from its four texts in one expression, for tables of cases.

#include "pass_list_entry.h"

#include <string_view>

inline TPassListEntry MakeEntry(std::string_view account, std::string_view username = {},
                                std::string_view password = {}, std::string_view notes = {}) {
    TPassListEntry entry;
    SetEntryTexts(entry, account, username, password, notes);
    return entry;
}
