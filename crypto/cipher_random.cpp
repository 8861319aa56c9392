#include "cipher_random.h"

#include "cipher_context.h"
#include "cipher_random_testing.h"
#include "system_random.h"
#include "wipe.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

constexpr std::int16_t PoolSize = 64;
static_assert(SHA512_DIGEST_LENGTH == PoolSize);

std::uint8_t Pool[PoolSize];
std::uint16_t Seeded = 0;

CipherRandomSourceFn TestingSource = nullptr;
std::uint8_t FixedBytes[PoolSize];

// A new pool from the old one: nothing handed out tells the next request.
void Stir() {
    SHA512_CTX hash;
    SHA512_Init(&hash);
    SHA512_Update(&hash, Pool, sizeof Pool);
    SHA512_Final(Pool, &hash);
    SecureWipe(&hash, sizeof hash);
}

// The clock in bytes 0..3 (seconds since 1970, least significant byte first),
// then the system's random bytes over the rest, stirred together once.
void Seed() {
    SecureWipe(Pool, sizeof Pool);
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    for (int i = 0; i < 4; ++i) {
        Pool[i] = static_cast<std::uint8_t>(now >> (8 * i));
    }
    if (!SystemRandomFill(Pool + 4, sizeof Pool - 4)) {
        // Without the system source the stirring still keeps the IVs of a run apart.
        timespec fine{};
        clock_gettime(CLOCK_REALTIME, &fine);
        std::memcpy(Pool + 4, &fine, std::min(sizeof fine, sizeof Pool - 4));
    }
    Stir();
    Seeded = 1;
}

void FixedSource(std::uint8_t* destination, std::int16_t count) {
    std::memcpy(destination, FixedBytes, static_cast<std::size_t>(count));
}

} // namespace

std::int16_t CipherRandomBytes(std::uint8_t* destination, std::int16_t count) {
    if (destination == nullptr) {
        return CipherBadArgument1;
    }
    if (count < 0 || count > PoolSize) {
        return CipherBadArgument2;
    }
    if (TestingSource != nullptr) {
        TestingSource(destination, count);
        return CipherOk;
    }
    if (Seeded == 0) {
        Seed();
    }
    std::memcpy(destination, Pool, static_cast<std::size_t>(count));
    Stir();
    return CipherOk;
}

void CipherSetRandomSourceForTesting(CipherRandomSourceFn source) {
    TestingSource = source;
}

void CipherFixRandomBytesForTesting(const std::uint8_t* bytes, std::size_t count) {
    std::memset(FixedBytes, 0, sizeof FixedBytes);
    std::memcpy(FixedBytes, bytes, std::min(count, sizeof FixedBytes));
    TestingSource = FixedSource;
}

void CipherRestoreRandomSourceForTesting() {
    TestingSource = nullptr;
}
