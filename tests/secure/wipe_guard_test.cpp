/*
 * Checks that a guard zeroes the whole object it was given when its scope ends, whether normally
 * or by an exception.
 */
#include "wipe_guard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace {

struct Record {
    char Name[16];
    char Secret[16];
};

// Goes through the raw bytes, since comparing the fields as text would stop at the first zero.
bool IsZero(const Record& record) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(WipeGuard, WipesTheWholeObjectOnEveryWayOut) {
    Record record;
    {
        std::memset(&record, 'x', sizeof record);
        WipeGuard guard(record);
    }
    EXPECT_TRUE(IsZero(record));

    std::memset(&record, 'x', sizeof record);
    try {
        WipeGuard guard(record);
        throw std::runtime_error("out");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(IsZero(record));
}

TEST(WipeGuard, WipesAWholeArray) {
    unsigned char block[372];
    // A nonzero fill, so the zeros can only come from the guard.
    std::memset(block, 0xA5, sizeof block);
    { WipeGuard guard(block); }
    for (unsigned char byte : block) {
        ASSERT_EQ(byte, 0);
    }
}

} // namespace
