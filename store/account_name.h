#pragma once
// The rules an account name must meet before an entry takes it: not empty, an
// ASCII letter or digit first, and no other entry with the same name byte for
// byte. Checked in that order; the first rule that fails is the answer, and
// each caller (the Add/Edit dialog, wardlock-cli) says it in its own words.

#include "pass_list.h"

#include <cstdint>
#include <functional>

enum class AccountNameRule : std::uint8_t {
    Met,            // the name may be used
    Empty,          // it has no characters
    FirstCharacter, // its first character is not A-Z, a-z or 0-9
    InUse,          // another entry already has it
};

// Whether some entry has `account`, byte for byte.
using AccountLookup = std::function<bool(const char* account)>;

// `name`: NUL-terminated, as the entry's account field would hold it.
// `ownName`: when an entry is being changed, its name before the change. The
// entry is still in the list, so keeping its own name is no clash.
AccountNameRule CheckAccountName(const char* name, const AccountLookup& inUse,
                                 const char* ownName = nullptr);

// The same against the entries of `list`.
AccountNameRule CheckAccountName(const char* name, const TPassList& list,
                                 const char* ownName = nullptr);
