/*
 * Tests a proposed account name with early returns, so the lookup runs only for a name that passed
 * the cheaper checks. The TPassList overload wraps AccountExists in a callback and shares the same
 * tests.
 */
#include "account_name.h"

#include "ascii.h"

#include <cstring>

AccountNameRule CheckAccountName(const char* name, const AccountLookup& inUse,
                                 const char* ownName) {
    if (name[0] == '\0') {
        return AccountNameRule::Empty;
    }
    // The ASCII ranges only: accented letters, spaces and punctuation do not count.
    if (!IsAsciiAlphanumeric(name[0])) {
        return AccountNameRule::FirstCharacter;
    }
    // Changing "bank" to "bank" skips the lookup, which would find the entry itself.
    const bool keepsOwnName = ownName != nullptr && std::strcmp(name, ownName) == 0;
    if (!keepsOwnName && inUse && inUse(name)) {
        return AccountNameRule::InUse;
    }
    return AccountNameRule::Met;
}

AccountNameRule CheckAccountName(const char* name, const TPassList& list, const char* ownName) {
    return CheckAccountName(
        name, [&list](const char* account) { return list.AccountExists(account); }, ownName);
}
