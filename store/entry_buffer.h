#pragma once
// An owned array of account entries that wipes every byte before it is
// released. Entries hold passwords, so copies are never made by accident.

#include "pass_list_entry.h"

#include <cstddef>
#include <new>
#include <span>

class EntryBuffer {
public:
    EntryBuffer() = default;
    // `size` default-constructed entries (four empty texts each).
    // Throws std::bad_alloc when the memory cannot be had.
    explicit EntryBuffer(std::size_t size);
    // `size` entries left for the caller to fill, each with Fill, before any is
    // read: the threads of a load each fill their own, so that the memory is
    // first touched (and paged in) there rather than all on one thread.
    static EntryBuffer ForFilling(std::size_t size);
    ~EntryBuffer();

    EntryBuffer(EntryBuffer&& other) noexcept;
    EntryBuffer& operator=(EntryBuffer&& other) noexcept;
    EntryBuffer(const EntryBuffer&) = delete;
    EntryBuffer& operator=(const EntryBuffer&) = delete;

    std::size_t Size() const { return SlotCount; }
    TPassListEntry* Data() { return Slots; }
    const TPassListEntry* Data() const { return Slots; }
    TPassListEntry& operator[](std::size_t i) { return Slots[i]; }
    const TPassListEntry& operator[](std::size_t i) const { return Slots[i]; }
    std::span<const TPassListEntry> View() const { return {Slots, SlotCount}; }

    // Makes slot `i` of a ForFilling buffer an entry of four empty texts.
    TPassListEntry& Fill(std::size_t i) { return *new (Slots + i) TPassListEntry; }

    // Wipes and releases the entries; the buffer is empty afterwards.
    void Release() noexcept;

private:
    TPassListEntry* Slots = nullptr;
    std::size_t SlotCount = 0;
};
