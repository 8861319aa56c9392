#pragma once
// Finding an entry by the name a user typed. The lookup is exact, byte for
// byte, as the window's is; when nothing matches exactly, names that differ
// only in letter case (as the account order folds them) are offered instead.

#include "commands.h"
#include "pass_list.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The positions of the entries named `name` (UTF-8) exactly, in list order.
std::vector<std::size_t> ExactMatches(const TPassList& list, std::string_view name);

// The failure for a name that no entry has: "no account "bank"; did you mean
// "Bank"?" when names match with case folded, else that none is named so.
CommandOutcome NoSuchAccount(const TPassList& list, std::string_view name, const std::string& path);

// The one entry named `name`: with `nth` (counted from 1) the nth of the
// entries of that exact name in list order, as show numbers them; without
// it (0) the only one, since there is no telling which of two is meant.
CommandOutcome FindOneAccount(const TPassList& list, std::string_view name, const std::string& path,
                              std::size_t nth, std::size_t& position);

// The entries named `name`, or the nth of them alone (nth counted from 1; 0: all).
CommandOutcome FindAccounts(const TPassList& list, std::string_view name, const std::string& path,
                            std::size_t nth, std::vector<std::size_t>& positions);
