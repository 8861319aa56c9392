// What each side did to the base, paired into changes and renames, and where
// the two sides' changes met. Every step is one pass with hash lookups.

#include "merge_slots.h"

#include <unordered_map>

namespace {

enum class EditKind : std::uint8_t { Added, Removed, Changed, Renamed };

// One copy's fate: From is the base slot it left (NoSlot for an addition),
// To the slot it became (NoSlot for a removal).
struct Edit {
    EditKind Kind;
    std::uint32_t From = NoSlot;
    std::uint32_t To = NoSlot;
};

struct DigestHash {
    std::size_t operator()(const EntryDigest& digest) const { return digest.Low; }
};

// The copies a side lacks or has more of than the base, one slot per copy,
// and which of them a pairing has taken.
struct SideCopies {
    std::vector<std::uint32_t> Removed, Added;
    std::vector<bool> RemovedTaken, AddedTaken;
};

SideCopies CopiesOf(const std::vector<MergeSlot>& slots, std::uint32_t MergeSlot::*side) {
    SideCopies copies;
    for (std::uint32_t s = 0; s < slots.size(); ++s) {
        const std::uint32_t base = slots[s].Base;
        const std::uint32_t now = slots[s].*side;
        copies.Removed.insert(copies.Removed.end(), base > now ? base - now : 0, s);
        copies.Added.insert(copies.Added.end(), now > base ? now - base : 0, s);
    }
    copies.RemovedTaken.assign(copies.Removed.size(), false);
    copies.AddedTaken.assign(copies.Added.size(), false);
    return copies;
}

// Pairs each untaken addition with the first untaken removal of the same key.
template <typename Key, typename Hash, typename KeyOf>
void PairBy(SideCopies& copies, KeyOf keyOf, EditKind kind, std::vector<Edit>& edits) {
    struct Queue {
        std::vector<std::size_t> Items;
        std::size_t Next = 0;
    };
    std::unordered_map<Key, Queue, Hash> removed;
    for (std::size_t r = 0; r < copies.Removed.size(); ++r) {
        if (!copies.RemovedTaken[r]) {
            removed[keyOf(copies.Removed[r])].Items.push_back(r);
        }
    }
    for (std::size_t a = 0; a < copies.Added.size(); ++a) {
        if (copies.AddedTaken[a]) {
            continue;
        }
        auto it = removed.find(keyOf(copies.Added[a]));
        if (it == removed.end() || it->second.Next == it->second.Items.size()) {
            continue;
        }
        const std::size_t r = it->second.Items[it->second.Next++];
        copies.RemovedTaken[r] = copies.AddedTaken[a] = true;
        edits.push_back(Edit{kind, copies.Removed[r], copies.Added[a]});
    }
}

std::vector<Edit> SideEdits(const std::vector<MergeSlot>& slots, std::uint32_t MergeSlot::*side) {
    SideCopies copies = CopiesOf(slots, side);
    std::vector<Edit> edits;
    PairBy<std::string_view, std::hash<std::string_view>>(
        copies, [&slots](std::uint32_t s) { return slots[s].Account; }, EditKind::Changed, edits);
    PairBy<EntryDigest, DigestHash>(
        copies, [&slots](std::uint32_t s) { return slots[s].Rest; }, EditKind::Renamed, edits);
    for (std::size_t r = 0; r < copies.Removed.size(); ++r) {
        if (!copies.RemovedTaken[r]) {
            edits.push_back(Edit{EditKind::Removed, copies.Removed[r], NoSlot});
        }
    }
    for (std::size_t a = 0; a < copies.Added.size(); ++a) {
        if (!copies.AddedTaken[a]) {
            edits.push_back(Edit{EditKind::Added, NoSlot, copies.Added[a]});
        }
    }
    return edits;
}

// A side's edits that left a base entry, grouped by that entry (the base's order).
struct ByBase {
    std::vector<std::size_t> Start; // per slot, into Items; one more at the end
    std::vector<std::size_t> Items; // indices of edits
    std::vector<bool> Met;          // per edit: matched with the other side's
};

ByBase GroupByBase(const std::vector<Edit>& edits, std::size_t slots) {
    ByBase by;
    by.Start.assign(slots + 1, 0);
    for (const Edit& edit : edits) {
        if (edit.From != NoSlot) {
            ++by.Start[edit.From + 1];
        }
    }
    for (std::size_t s = 0; s < slots; ++s) {
        by.Start[s + 1] += by.Start[s];
    }
    by.Items.resize(by.Start[slots]);
    std::vector<std::size_t> fill(by.Start.begin(), by.Start.end() - 1);
    for (std::size_t e = 0; e < edits.size(); ++e) {
        if (edits[e].From != NoSlot) {
            by.Items[fill[edits[e].From]++] = e;
        }
    }
    by.Met.assign(edits.size(), false);
    return by;
}

struct SameChangeKey {
    std::uint32_t From, To;
    bool operator==(const SameChangeKey&) const = default;
};
struct SameChangeHash {
    std::size_t operator()(const SameChangeKey& key) const {
        return (static_cast<std::size_t>(key.From) << 32) ^ key.To;
    }
};

// Both sides removed the same copy, or made it the same new entry: no conflict.
void MatchSameChanges(const std::vector<Edit>& mine, ByBase& mineBy,
                      const std::vector<Edit>& theirs, ByBase& theirsBy) {
    std::unordered_map<SameChangeKey, std::vector<std::size_t>, SameChangeHash> mineChanges;
    for (const std::size_t e : mineBy.Items) {
        mineChanges[{mine[e].From, mine[e].To}].push_back(e);
    }
    for (const std::size_t e : theirsBy.Items) {
        auto it = mineChanges.find({theirs[e].From, theirs[e].To});
        if (it != mineChanges.end() && !it->second.empty()) {
            mineBy.Met[it->second.back()] = theirsBy.Met[e] = true;
            it->second.pop_back();
        }
    }
}

MergeConflictKind KindOf(EditKind here, EditKind there) {
    if (here == EditKind::Removed) {
        return MergeConflictKind::RemovedHereChangedThere;
    }
    if (there == EditKind::Removed) {
        return MergeConflictKind::ChangedHereRemovedThere;
    }
    if (here == EditKind::Renamed) {
        return there == EditKind::Renamed ? MergeConflictKind::RenamedOnBoth
                                          : MergeConflictKind::RenamedHereChangedThere;
    }
    return there == EditKind::Renamed ? MergeConflictKind::ChangedHereRenamedThere
                                      : MergeConflictKind::ChangedOnBoth;
}

std::string NameOf(const std::vector<MergeSlot>& slots, std::uint32_t slot) {
    return slot == NoSlot ? std::string() : std::string(slots[slot].Account);
}

// Per base entry, this side's and the other side's remaining edits of its
// copies, taken pairwise: each pair is a conflict.
std::vector<MergeConflict> Conflicts(const std::vector<MergeSlot>& slots,
                                     const std::vector<Edit>& mine,
                                     const std::vector<Edit>& theirs) {
    ByBase mineBy = GroupByBase(mine, slots.size());
    ByBase theirsBy = GroupByBase(theirs, slots.size());
    MatchSameChanges(mine, mineBy, theirs, theirsBy);
    std::vector<MergeConflict> conflicts;
    for (std::uint32_t s = 0; s < slots.size(); ++s) {
        std::size_t m = mineBy.Start[s];
        std::size_t t = theirsBy.Start[s];
        while (true) {
            while (m < mineBy.Start[s + 1] && mineBy.Met[mineBy.Items[m]]) {
                ++m;
            }
            while (t < theirsBy.Start[s + 1] && theirsBy.Met[theirsBy.Items[t]]) {
                ++t;
            }
            if (m == mineBy.Start[s + 1] || t == theirsBy.Start[s + 1]) {
                break;
            }
            const Edit& here = mine[mineBy.Items[m++]];
            const Edit& there = theirs[theirsBy.Items[t++]];
            conflicts.push_back(MergeConflict{KindOf(here.Kind, there.Kind),
                                              std::string(slots[s].Account), NameOf(slots, here.To),
                                              NameOf(slots, there.To)});
        }
    }
    return conflicts;
}

} // namespace

MergeReport ReportMerge(const MergeSlots& slots) {
    const std::vector<Edit> mine = SideEdits(slots.Slots, &MergeSlot::Mine);
    const std::vector<Edit> theirs = SideEdits(slots.Slots, &MergeSlot::Theirs);
    MergeReport report;
    for (const Edit& edit : theirs) {
        switch (edit.Kind) {
        case EditKind::Added:
            ++report.TheirsAdded;
            break;
        case EditKind::Removed:
            ++report.TheirsRemoved;
            break;
        case EditKind::Changed:
        case EditKind::Renamed:
            ++report.TheirsChanged;
            break;
        }
    }
    report.Conflicts = Conflicts(slots.Slots, mine, theirs);
    return report;
}
