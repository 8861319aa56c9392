#include "entry_merge.h"

#include <algorithm>
#include <map>

bool SameEntry(const TPassListEntry& a, const TPassListEntry& b) {
    return FieldText(a.account) == FieldText(b.account) &&
           FieldText(a.username) == FieldText(b.username) &&
           FieldText(a.password) == FieldText(b.password) &&
           FieldText(a.notes) == FieldText(b.notes);
}

namespace {

using Positions = std::vector<std::size_t>;

// Marks as used the first entry of `from` not used yet that equals `entry`;
// false when none is left.
bool TakeEqual(std::span<const TPassListEntry> from, std::vector<bool>& used,
               const TPassListEntry& entry) {
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (!used[i] && SameEntry(from[i], entry)) {
            used[i] = true;
            return true;
        }
    }
    return false;
}

// `of` less `less`, as multisets: positions of `of` left over.
Positions Difference(std::span<const TPassListEntry> of, std::span<const TPassListEntry> less) {
    std::vector<bool> used(less.size(), false);
    Positions left;
    for (std::size_t i = 0; i < of.size(); ++i) {
        if (!TakeEqual(less, used, of[i])) {
            left.push_back(i);
        }
    }
    return left;
}

std::size_t NameCount(std::span<const TPassListEntry> entries, std::string_view name) {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(),
                      [name](const TPassListEntry& e) { return FieldText(e.account) == name; }));
}

} // namespace

EntryMerge MergeEntries(std::span<const TPassListEntry> base, std::span<const TPassListEntry> mine,
                        std::span<const TPassListEntry> theirs) {
    const Positions added = Difference(mine, base);       // positions in mine
    const Positions removed = Difference(base, mine);     // positions in base
    const Positions theirsNew = Difference(theirs, base); // what the other side added

    // Theirs, less what this side removed and the other side still has as it was.
    std::vector<bool> dropped(theirs.size(), false);
    for (const std::size_t r : removed) {
        TakeEqual(theirs, dropped, base[r]);
    }
    // This side's additions, less those the other side made just the same.
    std::vector<bool> sameAdded(theirs.size(), false);
    for (const std::size_t t : theirsNew) {
        sameAdded[t] = true; // candidates only: matched one to one below
    }
    std::vector<bool> matched(theirs.size(), false);
    Positions toAdd;
    for (const std::size_t a : added) {
        bool twin = false;
        for (std::size_t t = 0; t < theirs.size() && !twin; ++t) {
            if (sameAdded[t] && !matched[t] && !dropped[t] && SameEntry(theirs[t], mine[a])) {
                matched[t] = twin = true;
            }
        }
        if (!twin) {
            toAdd.push_back(a);
        }
    }

    std::size_t kept = 0;
    for (std::size_t t = 0; t < theirs.size(); ++t) {
        kept += dropped[t] ? 0 : 1;
    }
    EntryMerge merge;
    merge.Entries = EntryBuffer(kept + toAdd.size());
    std::size_t out = 0;
    for (std::size_t t = 0; t < theirs.size(); ++t) {
        if (!dropped[t]) {
            merge.Entries[out++] = theirs[t];
        }
    }
    for (const std::size_t a : toAdd) {
        merge.Entries[out++] = mine[a];
    }

    // A name now held more often than either side held it.
    const std::span<const TPassListEntry> result = merge.Entries.View();
    std::map<std::string_view, bool> seen;
    for (const TPassListEntry& entry : result) {
        const std::string_view name = FieldText(entry.account);
        if (seen.contains(name)) {
            continue;
        }
        const std::size_t now = NameCount(result, name);
        seen[name] = now > 1 && now > NameCount(mine, name) && now > NameCount(theirs, name);
    }
    for (const TPassListEntry& entry : result) {
        const std::string_view name = FieldText(entry.account);
        if (auto it = seen.find(name); it != seen.end() && it->second) {
            merge.Doubled.emplace_back(name);
            it->second = false;
        }
    }
    return merge;
}
