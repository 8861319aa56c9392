#pragma once
// Entries and master passwords for tests, data files written with them by the
// store's own save, and the one way a test reads a data file back.

#include "call_site.h"
#include "make_entry.h"
#include "master_password.h"
#include "pass_list.h"
#include "pass_list_entry.h"

#include <array>
#include <ostream>
#include <string>
#include <vector>

// An entry's four texts as a test writes and compares them; the fields left
// out of a brace list are empty.
struct TestEntry {
    std::string Account, Username = {}, Password = {}, Notes = {};
    bool operator==(const TestEntry&) const = default;
};

// {"account", "username", "password", "notes"}, each quoted with its escapes,
// so gtest shows which field differs and any control byte in it.
void PrintTo(const TestEntry& entry, std::ostream* out);
// A store entry prints the same way (rather than as 352 bytes).
void PrintTo(const TPassListEntry& entry, std::ostream* out);

TestEntry TestEntryOf(const TPassListEntry& entry);
// Every entry of `list`, in position order.
std::vector<TestEntry> EntriesOf(const TPassList& list);

// A master password buffer holding `text` as typed (at most 31 bytes, zeros behind).
std::array<char, MasterPasswordSize> TypedPassword(const std::string& text);
// The same, padded as the dialogs pad it: the master password a save or load takes.
std::array<char, MasterPasswordSize> MasterPassword(const std::string& text);

// Writes a data file holding `entries`, sealed under `password` (padded first).
void SaveEntries(const std::string& path, const std::string& password,
                 const std::vector<TPassListEntry>& entries);

// What the data file at `path` holds, opened under the typed `password` the way
// the programs open it (the header checked, then every block into a list), in
// list order. A file that does not open whole (unreadable, the wrong password,
// a partial block at the end, a field without its terminator) fails the test
// at the caller's line with the reason, and gives no entries.
std::vector<TestEntry> ReadBack(const std::string& path, const std::string& password,
                                CallSite caller = {});
