// The cipher layer on several threads at once: blocks sealed and unsealed as on
// one, while the registry is started, added to and shut down beside them, and
// IV prefixes that never repeat. Run under ThreadSanitizer by scripts/test.

#include "cipher_context.h"
#include "cipher_random.h"
#include "cipher_random_testing.h"
#include "tcrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, TCrypt::SealedBlockSize>;

// The initializer zeroes the array past the eleven characters, so the key bytes are the same
// wherever this password is used.
constexpr char Password[32] = "Tr0ub4dor&3";
constexpr int Threads = 4;

Block Plaintext() {
    // Bytes 368 to 371 start at zero, as Unseal leaves them, so whole blocks can be compared after
    // a round trip.
    Block block{};
    for (int i = 0; i < TCrypt::PlaintextSize; ++i) {
        block[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return block;
}

TEST(CipherThreads, BlocksComeOutAsOnOneThreadWhileTheRegistryChanges) {
    const std::uint8_t prefix[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    // With a fixed prefix the IV is fixed too, so each seal of this plaintext gives the same bytes
    // and one expected block serves all threads.
    CipherFixRandomBytesForTesting(prefix, sizeof prefix);
    Block expected = Plaintext();
    ASSERT_EQ(0, TCrypt().Seal(expected.data(), TCrypt::SealedBlockSize, Password));

    // Half the blocks through TCrypt (the layer started and shut down at each),
    // half through one session per thread.
    std::atomic<int> wrong{0};
    std::atomic<bool> sealing{true};
    const auto sealer = [&] {
        TCryptSession session(Password);
        // Even rounds seal through TCrypt and unseal through the session, odd rounds the other
        // way, so each path must read what the other wrote.
        for (int i = 0; i < 200; ++i) {
            Block block = Plaintext();
            const std::int16_t sealed =
                i % 2 == 0 ? TCrypt().Seal(block.data(), TCrypt::SealedBlockSize, Password)
                           : session.Seal(block.data(), TCrypt::SealedBlockSize);
            if (sealed != 0 || block != expected) {
                ++wrong;
            }
            const std::int16_t unsealed =
                i % 2 == 0 ? session.Unseal(block.data(), TCrypt::SealedBlockSize)
                           : TCrypt().Unseal(block.data(), TCrypt::SealedBlockSize, Password);
            if (unsealed != 0 || block != Plaintext()) {
                ++wrong;
            }
        }
    };
    // Records come and go behind the built-ins meanwhile.
    std::atomic<int> unavailable{0};
    std::thread registrar([&] {
        while (sealing) {
            CipherStartup();
            static_cast<void>(CipherRegister(4, 1, 8, "beside", -1, 0, 0, 0));
            CipherInfo info{};
            // Sealers start and shut down the layer at the same time. Between this thread's own
            // startup and shutdown the record must still be found, whatever they do.
            if (CipherQueryCapability(4, 1, &info) != 0 || std::strcmp(info.Name, "beside") != 0) {
                ++unavailable;
            }
            CipherShutdown();
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back(sealer);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Cleared only after the sealers are joined, so the registry keeps changing for as long as
    // blocks are being sealed. The fixed random source is restored once no thread can draw from
    // it.
    sealing = false;
    registrar.join();
    CipherRestoreRandomSourceForTesting();

    EXPECT_EQ(0, wrong.load());
    EXPECT_EQ(0, unavailable.load()) << "a started layer keeps what was registered";
}

TEST(CipherThreads, PrefixesDrawnOnSeveralThreadsNeverRepeat) {
    constexpr int draws = 25000;
    // Sized before any thread starts, so the references the threads hold stay valid. Eight threads
    // draw 200000 values; independent random 32-bit values would be expected to repeat about four
    // or five times among so many.
    std::vector<std::vector<std::uint32_t>> drawn(2 * Threads);
    std::vector<std::thread> threads;
    for (auto& mine : drawn) {
        threads.emplace_back([&mine] {
            for (int i = 0; i < draws; ++i) {
                std::uint8_t bytes[4];
                if (CipherRandomBytes(bytes, sizeof bytes) == 0) {
                    std::uint32_t value = 0;
                    std::memcpy(&value, bytes, sizeof value);
                    mine.push_back(value);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::vector<std::uint32_t> all;
    for (const auto& mine : drawn) {
        // A failed draw adds nothing, so it shows here as a short list.
        ASSERT_EQ(static_cast<std::size_t>(draws), mine.size());
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all.end(), std::adjacent_find(all.begin(), all.end()));
}

} // namespace
