#pragma once
// The layer's random source: fills IVs for contexts that encipher without one.

#include <cstdint>

// Copies `count` (0..64) bytes of the pool to `destination`, then stirs the pool.
std::int16_t CipherRandomBytes(std::uint8_t* destination, std::int16_t count);
