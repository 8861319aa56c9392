#pragma once
// Room for a file of many thousand entries is paged in once per load; in
// pages of 2 MiB that costs a fault per 2 MiB rather than per 4 KiB, which
// on 100,000 entries is most of what a load spends outside the cipher.

#include <cstddef>

// Asks the system to back [start, start + size) with large pages where it
// can; nothing happens for a buffer too small to hold one, or where the
// system has none. The contents are not touched.
void PreferLargePages(void* start, std::size_t size) noexcept;

// Room for `size` elements in an empty `content` (a vector or a string),
// asked to be backed by large pages before anything is written to it. Once
// it holds something it grows as it always does: reserving each step of a
// read of unknown size exactly would copy the whole buffer at every step.
template <typename Bytes> void ReserveOnLargePages(Bytes& content, std::size_t size) {
    if (content.empty() && content.capacity() < size) {
        content.reserve(size);
        PreferLargePages(content.data(), content.capacity() * sizeof(*content.data()));
    }
}
