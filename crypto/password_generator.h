#pragma once
// New passwords from the system's random source (getrandom): the one
// generator behind wardlock-cli's `generate` and the window's Generate.

#include "system_random.h"

#include <cstddef>
#include <span>

// The length a new password has unless asked otherwise, and the most a
// password field holds.
inline constexpr std::size_t DefaultGeneratedLength = 20;
inline constexpr std::size_t MaxGeneratedLength = 31;

// Fills `password` with `length` (1 to 31) characters drawn uniformly from the
// visible ASCII characters '!' to '~', or from letters and digits alone
// without `symbols`, then a terminating zero. False when no random bytes can
// be had; `password` is then zero.
bool GeneratePassword(std::span<char, 32> password, std::size_t length, bool symbols,
                      RandomFill random = SystemRandomFill);
