#pragma once
// The system's random source (getrandom), for the cipher layer's pool and
// for anything else that needs unpredictable bytes.

#include <cstddef>

// Fills `size` bytes of `data`; false when the system cannot give them.
bool SystemRandomFill(void* data, std::size_t size);

// A source of random bytes like SystemRandomFill, which tests replace.
using RandomFill = bool (*)(void* data, std::size_t size);
