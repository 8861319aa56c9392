#pragma once
// What a list holds, in a form that test failures show plainly.

#include "pass_list.h"

#include <string>
#include <vector>

// "account/username" of every entry, in position order.
inline std::vector<std::string> Contents(const TPassList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TPassListEntry& e = list.EntryAt(i);
        out.push_back(std::string(FieldText(e.account)) + "/" + std::string(FieldText(e.username)));
    }
    return out;
}
