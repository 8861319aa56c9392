/*
 * Pins the ASCII-only character rules, over all 256 byte values for case and alphanumerics and by
 * a table of pairs for name matching, so that accented letters in a one-byte code page are shown
 * to be left alone.
 */
#include "ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiRules, OnlyAToZHaveACase) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // 'a' is 0x61 and 'A' is 0x41, hence the 0x20.
        const char expected = b >= 'a' && b <= 'z' ? static_cast<char>(b - 0x20) : c;
        EXPECT_EQ(AsciiUpper(c), expected) << b;
    }
}

TEST(AsciiRules, OnlyAsciiLettersAndDigitsAreAlphanumeric) {
    int count = 0;
    for (int b = 0; b < 256; ++b) {
        count += IsAsciiAlphanumeric(static_cast<char>(b)) ? 1 : 0;
    }
    // 26 capitals, 26 small letters and 10 digits; the count catches a stray byte that the samples
    // below would miss.
    EXPECT_EQ(count, 62);
    EXPECT_TRUE(IsAsciiAlphanumeric('0'));
    EXPECT_TRUE(IsAsciiAlphanumeric('z'));
    EXPECT_FALSE(IsAsciiAlphanumeric('\xE9')); // é
    EXPECT_FALSE(IsAsciiAlphanumeric('_'));
}

TEST(AsciiRules, NamesMatchIgnoringAsciiCaseOnly) {
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    };
    const Case cases[] = {
        {"Options", "OPTIONS", true},
        {"title", "Title", true},
        {"", "", true},
        {"Title", "Titles", false},
        {"\xE9t\xE9", "\xC9T\xC9", false}, // é vs É
        {"[", "{", false},
        {"@", "`", false}, // one bit apart, no letters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameIgnoringAsciiCase(c.A, c.B), c.Same) << c.A << " / " << c.B;
    }
}

} // namespace
