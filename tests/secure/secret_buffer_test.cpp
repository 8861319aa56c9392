/*
 * Checks that a secret buffer holds just the text last given to it and zeros elsewhere, from
 * construction until after destruction. The plain buffer is compared byte by byte, including the
 * bytes behind the terminator. The locked one is judged by the flags the kernel reports for its
 * mapping, and those tests skip when the memory lock limit refuses a page.
 */
#include "secret_buffer.h"

#include "mapping_flags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Passes the size explicitly, as building from the pointer alone would stop at the first zero and
// miss leftovers behind it.
std::string Contents(const SecretBuffer<8>& buffer) {
    return std::string(buffer.Data(), buffer.size());
}

struct TextCase {
    const char* Name;
    const char* Old;
    const char* New;
    std::string Expected; // all eight bytes
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.Name;
}

class AssignTextTest : public testing::TestWithParam<TextCase> {};

// The old text goes in first so that there is something to leave behind: "ab" over "1234567" must
// give "ab" and six zeros, not "ab" followed by "34567".
TEST_P(AssignTextTest, KeepsTheTextAndWipesEverythingBehindIt) {
    const TextCase& c = GetParam();
    SecretBuffer<8> buffer;
    buffer.AssignText(c.Old);
    buffer.AssignText(c.New);
    EXPECT_EQ(Contents(buffer), c.Expected);
}

// Seven characters are the most that fit, because the eighth byte is the terminator; "abcdefghij"
// therefore ends as "abcdefg".
INSTANTIATE_TEST_SUITE_P(
    Cases, AssignTextTest,
    testing::Values(TextCase{"ShorterOverLonger", "1234567", "ab",
                             std::string("ab\0\0\0\0\0\0", 8)},
                    TextCase{"LongestThatFits", "", "abcdefg", std::string("abcdefg\0", 8)},
                    TextCase{"CutToFit", "", "abcdefghij", std::string("abcdefg\0", 8)},
                    TextCase{"EmptyOverFull", "1234567", "", std::string(8, '\0')}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.Name; });

TEST(SecretBuffer, TakesTextFromInsideItself) {
    SecretBuffer<8> buffer;
    buffer.AssignText("abcdefg");
    // Source and destination share bytes here, so wiping the buffer before copying would destroy
    // the text being copied.
    buffer.AssignText(buffer.Data() + 3); // "defg", overlapping
    EXPECT_EQ(Contents(buffer), std::string("defg\0\0\0\0", 8));
    buffer.AssignText(buffer.Data()); // itself
    EXPECT_EQ(Contents(buffer), std::string("defg\0\0\0\0", 8));
}

TEST(SecretBuffer, StartsZeroedAndWipesOnRequest) {
    SecretBuffer<8> buffer;
    EXPECT_EQ(Contents(buffer), std::string(8, '\0'));
    // The 'x' behind the terminator must survive: Assign takes all eight bytes, where AssignText
    // stops at the zero.
    const char bytes[8] = {'s', 'e', 'c', 'r', 'e', 't', '\0', 'x'};
    buffer.Assign(bytes);
    EXPECT_EQ(Contents(buffer), std::string(bytes, 8));
    buffer.Wipe();
    EXPECT_EQ(Contents(buffer), std::string(8, '\0'));
}

TEST(SecretBuffer, WipesItsBytesWhenItGoes) {
    // The test owns the storage, so the bytes can still be examined once the destructor has run.
    alignas(SecretBuffer<8>) unsigned char storage[sizeof(SecretBuffer<8>)];
    auto* buffer = new (storage) SecretBuffer<8>;
    buffer->AssignText("hunter2");
    // Shows that the text lies inside the object itself; otherwise the zeros found later would
    // prove nothing.
    ASSERT_EQ(storage[0], 'h');
    buffer->~SecretBuffer();
    for (unsigned char byte : storage) {
        EXPECT_EQ(byte, 0);
    }
}

TEST(LockedSecretBuffer, LivesInLockedPagesLeftOutOfCoreDumps) {
    SecretBuffer<256, SecretMemory::Locked> buffer;
    EXPECT_EQ(std::string(buffer.Data(), buffer.size()), std::string(256, '\0'));
    buffer.AssignText("a password being typed");
    EXPECT_STREQ(buffer.Data(), "a password being typed");

    const std::string flags = MappingFlags(buffer.Data());
    ASSERT_FALSE(flags.empty());
    // "dd" marks a mapping left out of core dumps. It is checked before the skip because it must
    // hold even when locking was refused.
    EXPECT_NE(flags.find(" dd "), std::string::npos) << flags;
    if (!buffer.IsLocked()) {
        GTEST_SKIP() << "the memory lock limit refused one page";
    }
    EXPECT_NE(flags.find(" lo "), std::string::npos) << flags;
}

TEST(LockedSecretBuffer, OneGoingLeavesAnotherLocked) {
    // Locks on a page do not nest: a buffer that shared a page with another
    // would unlock it when it goes.
    SecretBuffer<8, SecretMemory::Locked> kept;
    {
        SecretBuffer<8, SecretMemory::Locked> gone;
        if (!kept.IsLocked() || !gone.IsLocked()) {
            GTEST_SKIP() << "the memory lock limit refused a page";
        }
        // Dividing an address by the page size gives its page number, so different quotients mean
        // different pages.
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        EXPECT_NE(reinterpret_cast<std::uintptr_t>(kept.Data()) / page,
                  reinterpret_cast<std::uintptr_t>(gone.Data()) / page);
    }
    EXPECT_NE(MappingFlags(kept.Data()).find(" lo "), std::string::npos);
}

} // namespace
