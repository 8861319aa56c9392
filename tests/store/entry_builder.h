/*
 * MakeEntry turns strings into a fixed-width entry that can go into a TPassList, and Contents
 * reads a list back as short strings to compare with literals. Passwords and notes are left out
 * there, so tests must check them separately.
 */
#pragma once
// Builds entries for the store tests and lists what a list holds.

#include "pass_list.h"
#include "pass_list_entry.h"

#include <cstring>
#include <string>
#include <vector>

inline TPassListEntry MakeEntry(const std::string& account, const std::string& username = "",
                                const std::string& password = "", const std::string& notes = "") {
    TPassListEntry entry;
    // Zeroed first because std::string::copy writes no terminator. Stopping one byte short of each
    // field keeps its last byte zero, so longer texts are cut.
    std::memset(entry.account, 0, sizeof entry.account);
    std::memset(entry.username, 0, sizeof entry.username);
    std::memset(entry.password, 0, sizeof entry.password);
    std::memset(entry.notes, 0, sizeof entry.notes);
    account.copy(entry.account, sizeof entry.account - 1);
    username.copy(entry.username, sizeof entry.username - 1);
    password.copy(entry.password, sizeof entry.password - 1);
    notes.copy(entry.notes, sizeof entry.notes - 1);
    return entry;
}

// "account/username" of every entry, in position order.
inline std::vector<std::string> Contents(const TPassList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const TPassListEntry& e = list.EntryAt(i);
        out.push_back(std::string(FieldText(e.account)) + "/" + std::string(FieldText(e.username)));
    }
    return out;
}
