/*
 * Turns a typed UTF-8 name into the bytes an account field would hold and scans the list for
 * entries with that text. Each lookup starts from the exact matches; when there are none, a second
 * scan with CompareAccounts gathers near misses for the error text. The functions keep no state
 * and return positions in the list, which stop being right once the list changes.
 */
#include "account_lookup.h"

#include "account_order.h"
#include "shown_text.h"
#include "windows_1252.h"

#include <algorithm>
#include <cstring>

namespace {

// `name` as an account field holds it, or false when it cannot be one.
bool AsAccountField(std::string_view utf8, char (&field)[TPassListEntry::AccountWidth]) {
    // The name must be shorter than the field, so that a zero byte still follows it.
    SecretText name;
    if (!AppendWindows1252(name, utf8).IsOk() || name.size() >= sizeof field) {
        return false;
    }
    std::memset(field, 0, sizeof field);
    std::copy(name.begin(), name.end(), field);
    return true;
}

} // namespace

// A name that does not convert or does not fit gives no positions, the same as one that is absent.
std::vector<std::size_t> ExactMatches(const TPassList& list, std::string_view name) {
    std::vector<std::size_t> positions;
    char field[TPassListEntry::AccountWidth];
    if (!AsAccountField(name, field)) {
        return positions;
    }
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (FieldText(list.EntryAt(i).account) == FieldText(field)) {
            positions.push_back(i);
        }
    }
    return positions;
}

CommandOutcome NoSuchAccount(const TPassList& list, std::string_view name,
                             const std::string& path) {
    std::vector<std::string> similar;
    char field[TPassListEntry::AccountWidth];
    if (AsAccountField(name, field)) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const TPassListEntry& entry = list.EntryAt(i);
            if (CompareAccounts(entry.account, field) == 0) {
                // Names are compared as they will be shown, so two entries called Bank are offered
                // once.
                const std::string shown = Quoted(ToUtf8(FieldText(entry.account)));
                if (std::find(similar.begin(), similar.end(), shown) == similar.end()) {
                    similar.push_back(shown);
                }
            }
        }
    }
    if (similar.empty()) {
        return CommandOutcome::Failed("there is no account named " + Quoted(name) + " in " + path);
    }
    std::string offer;
    for (std::size_t i = 0; i < similar.size(); ++i) {
        // Three names join as "A", "B" or "C": nothing before the first, a comma before the
        // second, "or" before the last.
        offer += (i == 0 ? "" : i + 1 == similar.size() ? " or " : ", ") + similar[i];
    }
    return CommandOutcome::Failed("no account " + Quoted(name) + "; did you mean " + offer + "?");
}

CommandOutcome FindAccounts(const TPassList& list, std::string_view name, const std::string& path,
                            std::size_t nth, std::vector<std::size_t>& positions) {
    positions = ExactMatches(list, name);
    if (positions.empty()) {
        return NoSuchAccount(list, name, path);
    }
    if (nth == 0) {
        return {};
    }
    if (nth > positions.size()) {
        const std::string count = positions.size() == 1
                                      ? "only 1 entry is"
                                      : std::to_string(positions.size()) + " entries are";
        return CommandOutcome::Failed("--nth " + std::to_string(nth) + ": " + count + " named " +
                                      Quoted(name) + " in " + path);
    }
    // With positions 4, 9 and 12, an nth of 2 leaves 9 alone.
    positions = {positions[nth - 1]};
    return {};
}

// Writes the position on success only; several matches without nth are a failure.
CommandOutcome FindOneAccount(const TPassList& list, std::string_view name, const std::string& path,
                              std::size_t nth, std::size_t& position) {
    std::vector<std::size_t> found;
    if (CommandOutcome got = FindAccounts(list, name, path, nth, found); !got.IsOk()) {
        return got;
    }
    if (found.size() > 1) {
        return CommandOutcome::Failed(std::to_string(found.size()) + " entries of " + path +
                                      " are named " + Quoted(name) + "; --nth 1 to --nth " +
                                      std::to_string(found.size()) +
                                      " picks one of them, in the order show numbers them");
    }
    position = found.front();
    return {};
}
