#include "pass_list.h"

#include "account_order.h"
#include "wipe.h"
#include "wipe_guard.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

TPassList PassList;

TPassList::TPassList(std::size_t capacity, std::size_t growthStep)
    : Slots(capacity), Step(growthStep) {}

bool TPassList::GrowToHold(std::size_t needed) {
    if (Step == 0) {
        return false;
    }
    std::size_t added = needed - Capacity();
    if (added % Step != 0) {
        added += Step - added % Step;
    }
    EntryBuffer grown(Capacity() + added);
    std::memcpy(grown.Data(), Slots.Data(), EntryCount * sizeof(TPassListEntry));
    Slots = std::move(grown); // wipes the old slots
    return true;
}

std::optional<std::size_t> TPassList::Insert(const TPassListEntry& entry) {
    // A private copy: `entry` may be one of ours, and growth or moves would change it.
    TPassListEntry incoming = entry;
    WipeGuard incomingGuard(incoming);

    if (EntryCount + 1 > Capacity() && !GrowToHold(EntryCount + 1)) {
        return std::nullopt;
    }
    std::size_t p = EntryCount;
    while (p > 0 && SortsBefore(incoming, Slots[p - 1])) {
        --p;
    }
    std::memmove(Slots.Data() + p + 1, Slots.Data() + p, (EntryCount - p) * sizeof(TPassListEntry));
    Slots[p] = incoming;
    ++EntryCount;
    return p;
}

std::size_t TPassList::Replace(std::size_t position, const TPassListEntry& entry) {
    TPassListEntry incoming = entry; // `entry` may be the one taken out
    WipeGuard incomingGuard(incoming);
    static_cast<void>(RemoveAt(position)); // a position of the list: removed
    return *Insert(incoming);              // into the freed slot: no growth, no failure
}

bool TPassList::ReplaceMany(std::span<const std::size_t> positions,
                            std::span<const TPassListEntry> entries) {
    // The room first, so that a list too small for the result is left whole.
    const std::size_t total = EntryCount - positions.size() + entries.size();
    if (total > Capacity() && !GrowToHold(total)) {
        return false;
    }
    for (auto position = positions.rbegin(); position != positions.rend(); ++position) {
        static_cast<void>(RemoveAt(*position)); // a position of the list: removed
    }
    return InsertMany(entries); // the room is there
}

bool TPassList::InsertMany(std::span<const TPassListEntry> entries) {
    const std::size_t added = entries.size();
    if (added == 0) {
        return true;
    }
    const auto before = [&](std::size_t a, std::size_t b) {
        return SortsBefore(entries[a], entries[b]);
    };
    const bool inOrder = std::is_sorted(entries.begin(), entries.end(), SortsBefore);
    // Positions only, never entries, so the sort leaves no copies of secrets behind.
    std::vector<std::size_t> order;
    if (!inOrder) {
        order.resize(added);
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), before);
    }
    const auto incoming = [&](std::size_t k) -> const TPassListEntry& {
        return entries[inOrder ? k : order[k]];
    };

    const std::size_t total = EntryCount + added;
    if (total > Capacity() && !GrowToHold(total)) {
        return false;
    }
    // Merge from the back into the free slots: an old entry goes behind a new
    // one only when it sorts strictly after it, so equal keys keep old first.
    std::size_t oldLeft = EntryCount;
    std::size_t newLeft = added;
    std::size_t target = total;
    while (newLeft > 0) {
        --target;
        if (oldLeft > 0 && SortsBefore(incoming(newLeft - 1), Slots[oldLeft - 1])) {
            Slots[target] = Slots[--oldLeft];
        } else {
            Slots[target] = incoming(--newLeft);
        }
    }
    EntryCount = total;
    return true;
}

bool TPassList::InsertMany(EntryBuffer&& entries) {
    const std::span<const TPassListEntry> view = entries.View();
    const bool adopt = EntryCount == 0 && Step != 0 && view.size() > Capacity() &&
                       std::is_sorted(view.begin(), view.end(), SortsBefore);
    if (!adopt) {
        const bool fits = InsertMany(view);
        entries.Release();
        return fits;
    }
    Slots = std::move(entries); // wipes the old, empty slots
    EntryCount = Slots.Size();
    return true;
}

bool TPassList::RemoveAt(std::size_t position) {
    if (position >= Capacity()) {
        return false;
    }
    if (position >= EntryCount) {
        return true;
    }
    --EntryCount;
    std::memmove(Slots.Data() + position, Slots.Data() + position + 1,
                 (EntryCount - position) * sizeof(TPassListEntry));
    // The vacated slot still held a copy of the last entry.
    SecureWipe(&Slots[EntryCount], sizeof(TPassListEntry));
    return true;
}

bool TPassList::AccountExists(const char* text) const {
    const std::string_view wanted(text);
    for (std::size_t i = 0; i < EntryCount; ++i) {
        if (FieldText(Slots[i].account) == wanted) {
            return true;
        }
    }
    return false;
}

void ClearList(TPassList& list) {
    while (list.Count() > 0) {
        static_cast<void>(list.RemoveAt(list.Count() - 1)); // a valid position cannot fail
    }
}

void ReplaceListEntries(TPassList& list, std::span<const TPassListEntry> entries) {
    // The list comes back whole if the new entries do not fit: the slots it
    // filled are still there, so putting it back needs no memory.
    EntryBuffer held(list.Count());
    const std::span<const TPassListEntry> shown = list.View();
    std::copy(shown.begin(), shown.end(), held.Data());
    ClearList(list);
    bool fits = false;
    try {
        fits = list.InsertMany(entries);
    } catch (const std::bad_alloc&) {
    }
    if (!fits) {
        ClearList(list);
        static_cast<void>(list.InsertMany(held.View())); // fits: it did a moment ago
        throw std::bad_alloc();
    }
}
