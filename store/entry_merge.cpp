#include "entry_merge.h"

#include "merge_slots.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

MergeBase::MergeBase()
    : Key(std::make_unique<SecretBuffer<EntryDigestKeySize, SecretMemory::Locked>>()) {
    DrawEntryDigestKey(Key->Span());
}

// Delegating first matters: the key must be in place before RestOf is called. Accounts and Rests
// are filled in step, so one index names the same entry in both.
MergeBase::MergeBase(std::span<const TPassListEntry> entries) : MergeBase() {
    Accounts.reserve(entries.size());
    Rests.reserve(entries.size());
    for (const TPassListEntry& entry : entries) {
        Accounts.emplace_back(FieldText(entry.account));
        Rests.push_back(RestOf(entry));
    }
}

// A moved-from base has given its key away, so RestOf must not be called on it.
MergeBase::MergeBase(MergeBase&&) noexcept = default;
MergeBase& MergeBase::operator=(MergeBase&&) noexcept = default;
MergeBase::~MergeBase() = default;

EntryDigest MergeBase::RestOf(const TPassListEntry& entry) const {
    return RestDigest(Key->Span(), entry);
}

namespace {

struct SlotKey {
    std::string_view Account;
    EntryDigest Rest;
    bool operator==(const SlotKey&) const = default;
};

// 2^64 divided by the golden ratio: a multiplication by it spreads the
// account hash's bits over the whole word before they meet the digest's.
constexpr std::uint64_t GoldenRatioSpread = 0x9e3779b97f4a7c15ULL;

struct SlotKeyHash {
    std::size_t operator()(const SlotKey& key) const {
        // The digest is keyed, so its bits are as good as random.
        return key.Rest.Low ^ (std::hash<std::string_view>{}(key.Account) * GoldenRatioSpread);
    }
};

// The copies of each distinct entry the merge result holds: of what the base
// held, as many go as the side that removed more removed; of what was added,
// as many come as the side that added more added.
std::uint32_t ResultCount(const MergeSlot& slot) {
    // Base 3, mine 1, theirs 2 gives 1.
    if (slot.Mine <= slot.Base && slot.Theirs <= slot.Base) {
        return std::min(slot.Mine, slot.Theirs);
    }
    // Base 1, mine 2, theirs 3 gives 3, not 4: an addition made on both sides counts once.
    if (slot.Mine >= slot.Base && slot.Theirs >= slot.Base) {
        return std::max(slot.Mine, slot.Theirs);
    }
    // Base 2, mine 1, theirs 4 gives 3. The side that added holds more than the base, so the
    // unsigned result is at least 1.
    return slot.Mine + slot.Theirs - slot.Base; // one side removed, the other added
}

// Theirs' copies first, in their order, then mine's additions in my order.
EntryBuffer MergedEntries(const MergeSlots& slots, std::span<const TPassListEntry> mine,
                          std::span<const TPassListEntry> theirs) {
    std::vector<std::uint32_t> keepTheirs(slots.Slots.size());
    std::vector<std::uint32_t> skipMine(slots.Slots.size());
    std::size_t total = 0;
    for (std::size_t s = 0; s < slots.Slots.size(); ++s) {
        const MergeSlot& slot = slots.Slots[s];
        const std::uint32_t result = ResultCount(slot);
        keepTheirs[s] = std::min(slot.Theirs, result);
        // Mine supplies only what theirs cannot. With base 1, mine 3 and theirs 2 the result is 3:
        // both of theirs are kept, mine skips 2 and adds its third.
        skipMine[s] = slot.Mine - (result - keepTheirs[s]); // never below zero: see ResultCount
        total += result;
    }
    // For each slot the two loops below write exactly its result count, so together they fill all
    // `total` places.
    EntryBuffer out(total);
    std::size_t at = 0;
    for (std::size_t t = 0; t < theirs.size(); ++t) {
        // Counting down keeps the earliest copies in theirs; surplus ones further on are dropped.
        if (std::uint32_t& keep = keepTheirs[slots.TheirsSlot[t]]; keep > 0) {
            --keep;
            out[at++] = theirs[t];
        }
    }
    for (std::size_t m = 0; m < mine.size(); ++m) {
        if (std::uint32_t& skip = skipMine[slots.MineSlot[m]]; skip > 0) {
            --skip; // the earlier copies are the ones theirs already holds
        } else {
            out[at++] = mine[m];
        }
    }
    return out;
}

// A name now held more often than either side held it, each name once, in
// the result's order.
std::vector<std::string> DoubledNames(std::span<const TPassListEntry> result,
                                      std::span<const TPassListEntry> mine,
                                      std::span<const TPassListEntry> theirs) {
    struct Count {
        std::size_t Result = 0, Mine = 0, Theirs = 0;
        bool Told = false;
    };
    // The keys view the account texts inside `result`, which must stay in place while the map is
    // used.
    std::unordered_map<std::string_view, Count> counts;
    counts.reserve(result.size());
    for (const TPassListEntry& entry : result) {
        ++counts[FieldText(entry.account)].Result;
    }
    const auto tally = [&counts](std::span<const TPassListEntry> side, std::size_t Count::*of) {
        for (const TPassListEntry& entry : side) {
            // A name absent from the result cannot be doubled, so it is passed over and no key is
            // added for it.
            if (auto it = counts.find(FieldText(entry.account)); it != counts.end()) {
                ++(it->second.*of);
            }
        }
    };
    tally(mine, &Count::Mine);
    tally(theirs, &Count::Theirs);
    std::vector<std::string> doubled;
    for (const TPassListEntry& entry : result) {
        Count& count = counts[FieldText(entry.account)];
        // If mine and theirs each changed the password of one entry differently, both versions
        // survive: Result 2, Mine 1, Theirs 1, and the name is told. Had mine already held the
        // name twice, it would not be.
        if (!count.Told && count.Result > 1 && count.Result > count.Mine &&
            count.Result > count.Theirs) {
            doubled.emplace_back(FieldText(entry.account));
        }
        // Set whether or not the name was told: the counts are final by now, so later copies would
        // be judged the same.
        count.Told = true;
    }
    return doubled;
}

} // namespace

MergeSlots CountSlots(const MergeBase& base, std::span<const TPassListEntry> mine,
                      std::span<const TPassListEntry> theirs) {
    MergeSlots out;
    // Each entry opens at most one slot, so this bound spares both containers from growing during
    // the count.
    const std::size_t most = base.Size() + mine.size() + theirs.size();
    out.Slots.reserve(most);
    std::unordered_map<SlotKey, std::uint32_t, SlotKeyHash> index;
    index.reserve(most);
    const auto find = [&](std::string_view account, const EntryDigest& rest) {
        // The slot number is the size before the push below, which is the place the new slot then
        // takes.
        const auto [it, fresh] =
            index.try_emplace(SlotKey{account, rest}, static_cast<std::uint32_t>(out.Slots.size()));
        if (fresh) {
            out.Slots.push_back(MergeSlot{account, rest});
        }
        return it->second;
    };
    // The base goes first, so slots stand in the order of first appearance: the base's, then those
    // new in mine, then those new in theirs.
    for (std::size_t i = 0; i < base.Size(); ++i) {
        ++out.Slots[find(base.Account(i), base.Rest(i))].Base;
    }
    const auto side = [&](std::span<const TPassListEntry> entries, std::vector<std::uint32_t>& at,
                          std::uint32_t MergeSlot::*count) {
        at.resize(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // The slot of each entry is remembered by position, so MergedEntries can look up its
            // quota without digesting it again.
            at[i] = find(FieldText(entries[i].account), base.RestOf(entries[i]));
            ++(out.Slots[at[i]].*count);
        }
    };
    side(mine, out.MineSlot, &MergeSlot::Mine);
    side(theirs, out.TheirsSlot, &MergeSlot::Theirs);
    return out;
}

EntryMerge MergeEntries(const MergeBase& base, std::span<const TPassListEntry> mine,
                        std::span<const TPassListEntry> theirs) {
    const MergeSlots slots = CountSlots(base, mine, theirs);
    EntryMerge merge;
    merge.Entries = MergedEntries(slots, mine, theirs);
    // Needs the finished entries, so it comes after MergedEntries.
    merge.Doubled = DoubledNames(merge.Entries.View(), mine, theirs);
    merge.Report = ReportMerge(slots);
    return merge;
}

EntryMerge MergeEntries(std::span<const TPassListEntry> base, std::span<const TPassListEntry> mine,
                        std::span<const TPassListEntry> theirs) {
    // The temporary base gets a key for this merge alone and lives until the inner call has
    // returned, so its account names outlast the slots built from them.
    return MergeEntries(MergeBase(base), mine, theirs);
}
