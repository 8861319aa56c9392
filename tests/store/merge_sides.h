#pragma once
// The sides of a merge written as "account/password" per entry, every user
// name "user" and notes empty, so "a/1" and "b/1" differ in their account name
// alone (a rename); the merge's order is not what is judged.

#include "make_entry.h"
#include "pass_list_entry.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

using MergeNames = std::vector<std::string>;

inline std::vector<TPassListEntry> Make(const MergeNames& names) {
    std::vector<TPassListEntry> out;
    for (const std::string& name : names) {
        const auto slash = name.find('/');
        out.push_back(MakeEntry(name.substr(0, slash), "user", name.substr(slash + 1)));
    }
    return out;
}

// "account/password" of each entry, sorted.
inline MergeNames Sorted(std::span<const TPassListEntry> entries) {
    MergeNames out;
    for (const TPassListEntry& e : entries) {
        out.push_back(std::string(FieldText(e.account)) + "/" + std::string(FieldText(e.password)));
    }
    std::sort(out.begin(), out.end());
    return out;
}
