// Sealing and unsealing one data-file block through TCrypt (start-up, context,
// key set-up and the cipher pass included), against the same work done with
// OpenSSL's DES calls directly: two key schedules and a 368-byte two-key EDE
// CBC pass. The layer should keep at least 0.90 of the direct throughput.

// The DES interface is deprecated in OpenSSL 3; select it as the crypto library does.
#define OPENSSL_API_COMPAT 10101

#include "tcrypt.h"

#include <benchmark/benchmark.h>
#include <openssl/des.h>

#include <array>
#include <cstring>

namespace {

constexpr int Prefix = 4;
constexpr int Cipher = TCrypt::PlaintextSize;

struct Fixture {
    std::array<std::uint8_t, TCrypt::SealedBlockSize> Block{};
    char Password[32] = "Tr0ub4dor&3";
    Fixture() {
        for (int i = 0; i < TCrypt::PlaintextSize; ++i) {
            Block[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
    }
};

void TCryptSeal(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TCrypt().Seal(f.Block.data(), TCrypt::SealedBlockSize, f.Password));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * TCrypt::SealedBlockSize);
}

void TCryptUnseal(benchmark::State& state) {
    Fixture f;
    if (TCrypt().Seal(f.Block.data(), TCrypt::SealedBlockSize, f.Password) < 0) {
        state.SkipWithError("the block could not be sealed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            TCrypt().Unseal(f.Block.data(), TCrypt::SealedBlockSize, f.Password));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * TCrypt::SealedBlockSize);
}

// The direct counterpart: key 1 = password bytes 0..6 and a zero, key 2 = zero,
// IV = the four prefix bytes and four zeros.
void Direct(benchmark::State& state, int direction) {
    Fixture f;
    for (auto _ : state) {
        DES_cblock key1{};
        DES_cblock key2{};
        std::memcpy(key1, f.Password, 7);
        DES_key_schedule ks1;
        DES_key_schedule ks2;
        DES_set_key_unchecked(&key1, &ks1);
        DES_set_key_unchecked(&key2, &ks2);
        DES_cblock iv{};
        std::memcpy(iv, f.Block.data(), Prefix);
        DES_ede2_cbc_encrypt(f.Block.data() + Prefix, f.Block.data() + Prefix, Cipher, &ks1, &ks2,
                             &iv, direction);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * TCrypt::SealedBlockSize);
}

void DirectSeal(benchmark::State& state) {
    Direct(state, DES_ENCRYPT);
}
void DirectUnseal(benchmark::State& state) {
    Direct(state, DES_DECRYPT);
}

} // namespace

BENCHMARK(TCryptSeal);
BENCHMARK(DirectSeal);
BENCHMARK(TCryptUnseal);
BENCHMARK(DirectUnseal);

BENCHMARK_MAIN();
