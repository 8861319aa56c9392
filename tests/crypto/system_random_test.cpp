/*
 * Checks that RandomOrClockFill hands on what its source gives and falls back to the realtime
 * clock when the source reports failure, and that SystemRandomFill can fill large buffers. Two
 * stub sources drive the first part: one fills with a fixed byte, the other refuses without
 * touching the buffer.
 */
#include "system_random.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <cstring>

namespace {

bool Sevens(void* data, std::size_t size) {
    std::memset(data, 7, size);
    return true;
}

bool Nothing(void*, std::size_t) {
    return false;
}

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

TEST(SystemRandom, FillTakesTheSourcesBytes) {
    std::uint8_t bytes[40];
    RandomOrClockFill(bytes, sizeof bytes, Sevens);
    for (const std::uint8_t b : bytes) {
        EXPECT_EQ(b, 7);
    }
}

TEST(SystemRandom, WithoutASourceTheFillIsTheClock) {
    timespec drawn{};
    const std::int64_t before = NowNs();
    RandomOrClockFill(&drawn, sizeof drawn, Nothing);
    const std::int64_t after = NowNs();
    // The filled timespec must lie between the two readings around it, which proves its bytes are
    // the current clock.
    const std::int64_t at = std::int64_t{drawn.tv_sec} * 1'000'000'000 + drawn.tv_nsec;
    EXPECT_LE(before, at);
    EXPECT_LE(at, after);

    // A buffer shorter than the clock takes its first bytes and nothing beyond.
    struct {
        std::uint8_t Bytes[6];
        // Lies directly behind the six bytes, so copying the whole timespec would overwrite the
        // 0xAA pattern.
        std::uint8_t Beyond[sizeof(timespec) - 6];
    } shorter{};
    std::memset(shorter.Beyond, 0xAA, sizeof shorter.Beyond);
    RandomOrClockFill(shorter.Bytes, sizeof shorter.Bytes, Nothing);
    for (const std::uint8_t b : shorter.Beyond) {
        EXPECT_EQ(b, 0xAA);
    }
}

TEST(SystemRandom, TheSystemSourceGivesLongFills) {
    std::uint8_t first[4096] = {};
    std::uint8_t second[4096] = {};
    ASSERT_TRUE(SystemRandomFill(first, sizeof first));
    ASSERT_TRUE(SystemRandomFill(second, sizeof second));
    EXPECT_NE(std::memcmp(first, second, sizeof first), 0);
}

} // namespace
