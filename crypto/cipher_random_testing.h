#pragma once
// For tests only: replace the layer's random source so that IVs, and with them
// whole sealed blocks, can be compared with known answers.

#include <cstddef>
#include <cstdint>

using CipherRandomSourceFn = void (*)(std::uint8_t* destination, std::int16_t count);

// Every request is answered by `source`; nullptr puts the real source back.
void CipherSetRandomSourceForTesting(CipherRandomSourceFn source);

// Every request gets the first bytes of `bytes` (at most 64; zero beyond `count`).
void CipherFixRandomBytesForTesting(const std::uint8_t* bytes, std::size_t count);

// The real source again.
void CipherRestoreRandomSourceForTesting();
