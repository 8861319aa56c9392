/*
 * Allocates entry arrays as raw storage, so that construction happens either here or later through
 * the caller's Fill, and wipes the whole block before freeing it. A move takes the pointer and
 * count and leaves null and zero behind, so a block has one owner.
 */
#include "entry_buffer.h"

#include "large_buffers.h"
#include "wipe.h"

#include <memory>
#include <new>
#include <utility>

namespace {

// Room for `size` entries; released with ::operator delete[].
TPassListEntry* Room(std::size_t size) {
    void* room = ::operator new[](size * sizeof(TPassListEntry));
    PreferLargePages(room, size * sizeof(TPassListEntry));
    return static_cast<TPassListEntry*>(room);
}

} // namespace

EntryBuffer::EntryBuffer(std::size_t size) : Slots(Room(size)), SlotCount(size) {
    std::uninitialized_default_construct_n(Slots, size);
}

EntryBuffer EntryBuffer::ForFilling(std::size_t size) {
    EntryBuffer buffer;
    buffer.Slots = Room(size);
    buffer.SlotCount = size;
    return buffer;
}

EntryBuffer::~EntryBuffer() {
    Release();
}

EntryBuffer::EntryBuffer(EntryBuffer&& other) noexcept
    : Slots(std::exchange(other.Slots, nullptr)), SlotCount(std::exchange(other.SlotCount, 0)) {}

EntryBuffer& EntryBuffer::operator=(EntryBuffer&& other) noexcept {
    if (this != &other) {
        // The old block must go before its pointer is overwritten; on a self-move this would
        // destroy the entries being kept.
        Release();
        Slots = std::exchange(other.Slots, nullptr);
        SlotCount = std::exchange(other.SlotCount, 0);
    }
    return *this;
}

void EntryBuffer::Release() noexcept {
    if (Slots != nullptr) {
        SecureWipe(Slots, SlotCount * sizeof(TPassListEntry));
        ::operator delete[](Slots);
    }
    Slots = nullptr;
    SlotCount = 0;
}
