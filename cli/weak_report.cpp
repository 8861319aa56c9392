/*
 * Builds the text of the weak password report from three parts: entries with a weak or empty
 * password, groups of entries with the same password, and the line for the master key. Both list
 * builders read the entries in place and collect their lines before writing the count, since the
 * count stands first. Messages name entries by account and by position from 1, and no password is
 * put into the text.
 */
#include "weak_report.h"

#include "shown_text.h"
#include "strength.h"
#include "windows_1252.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

constexpr std::string_view Indent = "  ";

std::string QuotedName(const TPassListEntry& entry, bool escape) {
    const std::string name = ToUtf8(FieldText(entry.account));
    return "\"" + (escape ? Escaped(name) : name) + "\"";
}

// The count, then one indented line for each entry.
std::string WeakLines(std::span<const TPassListEntry> entries, bool escape) {
    std::size_t count = 0;
    std::string lines;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TPassListEntry& entry = entries[i];
        const std::string_view password = FieldText(entry.password);
        // The entry's own names go in as related words, so a password built from the account or
        // user name gets a lower estimate.
        const std::array<std::string_view, 2> names = {FieldText(entry.account),
                                                       FieldText(entry.username)};
        std::string why;
        // An empty password is reported without an estimate, and counts as weak.
        if (password.empty()) {
            why = "empty";
        } else if (const StrengthEstimate estimate = EstimateStrength(password, names);
                   estimate.IsWeak()) {
            why = StrengthText(estimate);
        } else {
            continue;
        }
        ++count;
        lines += std::string(Indent) + QuotedName(entry, escape) + " (entry " +
                 std::to_string(i + 1) + "): " + why + "\n";
    }
    return (count == 0 ? std::string("none") : std::to_string(count)) + "\n" + lines;
}

// Entries that share a password, byte for byte; an empty one is no secret to
// share. The groups come in the order of their first entries, which tells
// nothing about the passwords themselves.
std::string ReusedLines(std::span<const TPassListEntry> entries, bool escape) {
    const auto password = [&entries](std::size_t i) { return FieldText(entries[i].password); };
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorting indices puts equal passwords side by side without moving or copying an entry. The
    // sort must be stable: within a run the indices then stay in file order, so the first of a run
    // is its lowest.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return password(a) < password(b); });
    std::vector<std::pair<std::size_t, std::string>> groups; // first entry, text
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        // Finds the end of the run that starts at i. If entries 2 and 5 share a password, their
        // indices 1 and 4 are neighbours in the order, j - i is 2, and the group reads "(entries
        // 2, 5)".
        while (j < order.size() && password(order[j]) == password(order[i])) {
            ++j;
        }
        if (j - i > 1 && !password(order[i]).empty()) {
            std::string names;
            std::string numbers;
            for (std::size_t k = i; k < j; ++k) {
                names += (k == i ? "" : ", ") + QuotedName(entries[order[k]], escape);
                numbers += (k == i ? "" : ", ") + std::to_string(order[k] + 1);
            }
            groups.emplace_back(order[i], names + " (entries " + numbers + ")");
        }
        i = j;
    }
    // Until here the groups are in password order. Each index belongs to one group, so the first
    // members differ and the texts never decide the order.
    std::sort(groups.begin(), groups.end());
    std::string lines =
        (groups.empty() ? std::string("none") : std::to_string(groups.size())) + "\n";
    for (const auto& group : groups) {
        lines += std::string(Indent) + group.second + "\n";
    }
    return lines;
}

} // namespace

std::string WeakReport(std::span<const TPassListEntry> entries, std::string_view storedMaster,
                       bool escape) {
    return "weak passwords: " + WeakLines(entries, escape) +
           "passwords shared by several entries: " + ReusedLines(entries, escape) +
           MasterKeyLine(storedMaster) + "\n";
}
