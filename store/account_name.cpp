#include "account_name.h"

#include <cstring>

namespace {

// The ASCII ranges only: accented letters, spaces and punctuation do not count.
bool IsAsciiAlphanumeric(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

AccountNameRule CheckAccountName(const char* name, const AccountLookup& inUse,
                                 const char* ownName) {
    if (name[0] == '\0') {
        return AccountNameRule::Empty;
    }
    if (!IsAsciiAlphanumeric(static_cast<unsigned char>(name[0]))) {
        return AccountNameRule::FirstCharacter;
    }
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
