#pragma once
// Inside the cipher-context layer: finding a capability in the registry.

#include "cipher_context.h"

#include <cstdint>

inline constexpr std::int16_t CipherAlgorithmLast = 5;
inline constexpr std::int16_t CipherModeLast = 7;

inline bool CipherAlgorithmInRange(std::int16_t algorithm) {
    return algorithm >= 0 && algorithm <= CipherAlgorithmLast;
}
inline bool CipherModeInRange(std::int16_t mode) {
    return mode >= 0 && mode <= CipherModeLast;
}

// First record of the algorithm whose mode matches; mode 0 takes any mode.
const CipherCapability* CipherLookup(std::int16_t algorithm, std::int16_t mode);

// A record's self-test status, read under the registry's lock.
std::int16_t CipherSelfTestStatus(const CipherCapability* record);

// Whether some record of the algorithm is reachable, in any mode.
bool CipherAlgorithmRegistered(std::int16_t algorithm);

bool CipherRegistryEmpty();
