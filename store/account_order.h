#pragma once
// Account order: account names compared byte by byte as unsigned values,
// with only the letters a to z folded to capitals. Upper-half bytes keep
// their code value, so an accented capital and its small form differ.

#include "pass_list_entry.h"

// Negative when `a` sorts before `b`, zero for equal keys, positive after.
// Both are account fields: neither is read past its 32 bytes.
int CompareAccounts(const char* a, const char* b);

// True when `a` sorts strictly before `b` in account order.
inline bool SortsBefore(const TPassListEntry& a, const TPassListEntry& b) {
    return CompareAccounts(a.account, b.account) < 0;
}
