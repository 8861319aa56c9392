/*
 * Destruction and move assignment both free the array through Release, which wipes it first; a
 * move hands the pointer over and leaves the source empty, so one buffer at a time owns the
 * entries.
 */
#include "entry_buffer.h"

#include "wipe.h"

#include <utility>

EntryBuffer::EntryBuffer(std::size_t size) : Slots(new TPassListEntry[size]), SlotCount(size) {}

EntryBuffer::~EntryBuffer() {
    Release();
}

EntryBuffer::EntryBuffer(EntryBuffer&& other) noexcept
    : Slots(std::exchange(other.Slots, nullptr)), SlotCount(std::exchange(other.SlotCount, 0)) {}

EntryBuffer& EntryBuffer::operator=(EntryBuffer&& other) noexcept {
    // Without this test, self-assignment would release the very entries it is about to take.
    if (this != &other) {
        Release();
        Slots = std::exchange(other.Slots, nullptr);
        SlotCount = std::exchange(other.SlotCount, 0);
    }
    return *this;
}

void EntryBuffer::Release() noexcept {
    if (Slots != nullptr) {
        SecureWipe(Slots, SlotCount * sizeof(TPassListEntry));
        delete[] Slots;
    }
    Slots = nullptr;
    SlotCount = 0;
}
