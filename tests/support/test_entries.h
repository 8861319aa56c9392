#pragma once
// Entries and master passwords for tests, and data files written with them
// by the store's own save.

#include "master_password.h"
#include "pass_list_entry.h"

#include <array>
#include <string>
#include <vector>

// A master password buffer holding `text` as typed (at most 31 bytes, zeros behind).
std::array<char, MasterPasswordSize> TypedPassword(const std::string& text);
// The same, padded as the dialogs pad it: the master password a save or load takes.
std::array<char, MasterPasswordSize> MasterPassword(const std::string& text);

// Writes a data file holding `entries`, sealed under `password` (padded first).
void SaveEntries(const std::string& path, const std::string& password,
                 const std::vector<TPassListEntry>& entries);
