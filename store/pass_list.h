#pragma once
// The account list: every entry of the run, kept in account order, each
// known by its position. Entries of equal key stand in insertion order.

#include "entry_buffer.h"
#include "pass_list_entry.h"

#include <cstddef>
#include <optional>
#include <span>

class TPassList {
public:
    static constexpr std::size_t InitialCapacity = 129;
    static constexpr std::size_t DefaultGrowthStep = 10;

    // `capacity` default-constructed slots; growth adds multiples of `growthStep`
    // (a step of 0 means the list never grows). Throws std::bad_alloc.
    explicit TPassList(std::size_t capacity = InitialCapacity,
                       std::size_t growthStep = DefaultGrowthStep);

    TPassList(const TPassList&) = delete;
    TPassList& operator=(const TPassList&) = delete;

    std::size_t Count() const { return EntryCount; }
    std::size_t Capacity() const { return Slots.Size(); }
    std::size_t GrowthStep() const { return Step; }

    // Trusts the caller: position < Count().
    const TPassListEntry& EntryAt(std::size_t position) const { return Slots[position]; }

    // The entries in list order, good until the list next changes.
    std::span<const TPassListEntry> View() const { return Slots.View().first(EntryCount); }

    // Copies the entry in behind every entry of equal key and returns the place
    // it took. Nothing only when the list is full and has no growth step. When
    // memory for growth cannot be had, std::bad_alloc passes out and the list
    // is as it was.
    std::optional<std::size_t> Insert(const TPassListEntry& entry);

    // An edit: the entry at `position` (< Count()) taken out and `entry` put
    // in behind every entry of equal key, exactly as RemoveAt then Insert.
    // Returns the place it took. Needs no memory: the removal frees the slot.
    std::size_t Replace(std::size_t position, const TPassListEntry& entry);

    // Many edits at once: the entries at `positions` (ascending, each < Count())
    // taken out and `entries` put in, with exactly the result of a RemoveAt of
    // each position, from the last, then InsertMany: each entry behind every one
    // of equal key, as Replace puts it. False, with nothing changed, when the
    // list cannot hold the result and has no growth step. When memory cannot be
    // had, std::bad_alloc passes out, and the entries at `positions` may be gone
    // already. `entries` must not lie in this list.
    bool ReplaceMany(std::span<const std::size_t> positions,
                     std::span<const TPassListEntry> entries);

    // Inserts many entries at once, with exactly the result of inserting them
    // one by one in their order (equal keys keep it), but with one growth, a
    // sort and a merge instead of a scan per entry. `entries` must not lie in
    // this list. Same results and failures as Insert.
    bool InsertMany(std::span<const TPassListEntry> entries);
    // The same for entries held in a buffer of their own (a load's): when the
    // list is empty, grows and `entries` are in order, the buffer becomes the
    // list's slots instead of being copied (its capacity is then the count;
    // growth goes on by the step). `entries` is empty afterwards.
    bool InsertMany(EntryBuffer&& entries);

    // False for a position at or beyond the capacity; a position at or beyond
    // the count changes nothing. Later entries move down one place.
    bool RemoveAt(std::size_t position);

    // True when some entry's account text equals `text` exactly, byte for byte.
    bool AccountExists(const char* text) const;

private:
    bool GrowToHold(std::size_t needed);

    EntryBuffer Slots;
    std::size_t EntryCount = 0;
    std::size_t Step;
};

// The one list of the program.
extern TPassList PassList;

// Puts `entries` (not in `list`) in the list in place of the ones it holds, all
// or none: when they do not fit, std::bad_alloc passes out and the list holds
// what it held.
void ReplaceListEntries(TPassList& list, std::span<const TPassListEntry> entries);

// Removes every entry of `list`, each slot wiped as it goes; needs no memory.
void ClearList(TPassList& list);
