/*
 * Tries the account, user name and notes in turn, stopping at the first that holds the text; case
 * is folded during the comparison, so no field is copied.
 */
#include "entry_search.h"

#include "ascii.h"

#include <algorithm>

namespace {

bool ContainsFolded(std::string_view text, std::string_view wanted) {
    const auto same = [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); };
    return std::search(text.begin(), text.end(), wanted.begin(), wanted.end(), same) != text.end();
}

} // namespace

bool EntryHolds(const TPassListEntry& entry, std::string_view text) {
    return ContainsFolded(FieldText(entry.account), text) ||
           ContainsFolded(FieldText(entry.username), text) ||
           ContainsFolded(FieldText(entry.notes), text);
}
