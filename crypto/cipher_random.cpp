#include "cipher_random.h"

#include "block_format.h"
#include "cipher_context.h"
#include "cipher_random_testing.h"
#include "system_random.h"
#include "wipe.h"

#include <openssl/sha.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

constexpr std::int16_t PoolSize = 64;
static_assert(SHA512_DIGEST_LENGTH == PoolSize);
// The bytes of a request that never repeat within a run: a sealed block's IV prefix.
constexpr int PrefixBytes = IvPrefixSize;
constexpr int PrefixRounds = 10;

// The pool is drawn once per process and then only read; each request takes the
// next number, so several threads draw at once without a lock and never get the
// same one.
std::uint8_t Pool[PoolSize];
std::once_flag Seeded;
std::atomic<std::uint64_t> Requests{0};

std::atomic<CipherRandomSourceFn> TestingSource{nullptr};
std::uint8_t FixedBytes[PoolSize];

std::uint64_t PoolWord(int index) {
    std::uint64_t word = 0;
    std::memcpy(&word, Pool + 8 * index, sizeof word);
    return word;
}

void SipRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}

// SipHash-2-4 of one 64-bit word under the pool's first 128 bits.
std::uint64_t KeyedMix(std::uint64_t word) {
    const std::uint64_t k0 = PoolWord(0);
    const std::uint64_t k1 = PoolWord(1);
    std::uint64_t v0 = k0 ^ 0x736f6d6570736575ULL;
    std::uint64_t v1 = k1 ^ 0x646f72616e646f6dULL;
    std::uint64_t v2 = k0 ^ 0x6c7967656e657261ULL;
    std::uint64_t v3 = k1 ^ 0x7465646279746573ULL;
    const std::uint64_t blocks[2] = {word, std::uint64_t{8} << 56};
    for (const std::uint64_t m : blocks) {
        v3 ^= m;
        SipRound(v0, v1, v2, v3);
        SipRound(v0, v1, v2, v3);
        v0 ^= m;
    }
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) {
        SipRound(v0, v1, v2, v3);
    }
    return v0 ^ v1 ^ v2 ^ v3;
}

// A secret permutation of the 32-bit numbers (a Feistel network over two
// 16-bit halves): the prefixes of one run never repeat until 2^32 requests,
// and their order tells nothing of the order the blocks were sealed in.
std::uint32_t PrefixOf(std::uint32_t request) {
    std::uint32_t left = request >> 16;
    std::uint32_t right = request & 0xFFFF;
    for (std::uint32_t round = 0; round < PrefixRounds; ++round) {
        const auto mixed = static_cast<std::uint32_t>(KeyedMix(std::uint64_t{round} << 32 | right));
        const std::uint32_t next = (left ^ mixed) & 0xFFFF;
        left = right;
        right = next;
    }
    return left << 16 | right;
}

// The clock in bytes 0..3 (seconds since 1970, least significant byte first),
// then the system's random bytes over the rest, hashed together once.
void Seed() {
    SecureWipe(Pool, sizeof Pool);
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    for (int i = 0; i < 4; ++i) {
        Pool[i] = static_cast<std::uint8_t>(now >> (8 * i));
    }
    // Without the system source the prefixes of a run still never repeat.
    RandomOrClockFill(Pool + 4, sizeof Pool - 4);
    SHA512(Pool, sizeof Pool, Pool);
}

// Request n: the permuted number in bytes 0..3, then a hash of the pool and n.
void Draw(std::uint8_t* destination, std::int16_t count) {
    const std::uint64_t request = Requests.fetch_add(1, std::memory_order_relaxed);
    std::uint8_t bytes[PoolSize];
    const std::uint32_t prefix = PrefixOf(static_cast<std::uint32_t>(request));
    for (int i = 0; i < PrefixBytes; ++i) {
        bytes[i] = static_cast<std::uint8_t>(prefix >> (8 * (PrefixBytes - 1 - i)));
    }
    if (count > PrefixBytes) {
        std::uint8_t input[PoolSize + sizeof request];
        std::memcpy(input, Pool, PoolSize);
        std::memcpy(input + PoolSize, &request, sizeof request);
        std::uint8_t hash[PoolSize];
        SHA512(input, sizeof input, hash);
        std::memcpy(bytes + PrefixBytes, hash, PoolSize - PrefixBytes);
        SecureWipe(input, sizeof input);
        SecureWipe(hash, sizeof hash);
    }
    std::memcpy(destination, bytes, static_cast<std::size_t>(count));
    SecureWipe(bytes, sizeof bytes);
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
    if (const CipherRandomSourceFn source = TestingSource.load(); source != nullptr) {
        source(destination, count);
        return CipherOk;
    }
    std::call_once(Seeded, Seed);
    Draw(destination, count);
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
