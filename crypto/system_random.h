#pragma once
// The system's random source (getrandom), for the cipher layer's pool and
// for anything else that needs unpredictable bytes.

#include <cstddef>

// Fills `size` bytes of `data`; false when the system cannot give them.
bool SystemRandomFill(void* data, std::size_t size);

// A source of random bytes like SystemRandomFill, which tests replace.
using RandomFill = bool (*)(void* data, std::size_t size);

// Fills `size` bytes of `data` from `random`; where it gives nothing, the
// first bytes are the fine clock instead (a timespec, cut to `size`), so that
// what is drawn still differs from one draw to the next.
void RandomOrClockFill(void* data, std::size_t size, RandomFill random = SystemRandomFill);
