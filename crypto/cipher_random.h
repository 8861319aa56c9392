#pragma once
// The layer's random source: fills IVs for contexts that encipher without one.
// Safe on several threads at once.

#include <cstdint>

// Fills `destination` with `count` (0..64) bytes drawn from the pool. The first
// four bytes of a request differ from those of every other request of the run.
[[nodiscard]] std::int16_t CipherRandomBytes(std::uint8_t* destination, std::int16_t count);
