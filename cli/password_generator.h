#pragma once
// New passwords from the system's random source (getrandom).

#include "system_random.h"

#include <cstddef>
#include <span>

// Fills `password` with `length` (1 to 31) characters drawn uniformly from the
// visible ASCII characters '!' to '~', or from letters and digits alone
// without `symbols`, then a terminating zero. False when no random bytes can
// be had; `password` is then zero.
bool GeneratePassword(std::span<char, 32> password, std::size_t length, bool symbols,
                      RandomFill random = SystemRandomFill);
