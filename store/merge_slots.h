#pragma once
// Inside the merge: every distinct entry of the three sides once, with how
// many copies each side holds. Shared by the merge and its report.

#include "entry_digest.h"
#include "entry_merge.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t NoSlot = std::numeric_limits<std::uint32_t>::max();

struct MergeSlot {
    std::string_view Account; // into the base or the entries it was first found in
    EntryDigest Rest;
    std::uint32_t Base = 0;
    std::uint32_t Mine = 0;
    std::uint32_t Theirs = 0;
};

struct MergeSlots {
    std::vector<MergeSlot> Slots;          // the base's entries first, in its order
    std::vector<std::uint32_t> MineSlot;   // the slot of each entry of mine
    std::vector<std::uint32_t> TheirsSlot; // the slot of each entry of theirs
};

// Throws std::bad_alloc.
MergeSlots CountSlots(const MergeBase& base, std::span<const TPassListEntry> mine,
                      std::span<const TPassListEntry> theirs);

// What the other side did and where the two sides met. Throws std::bad_alloc.
MergeReport ReportMerge(const MergeSlots& slots);
