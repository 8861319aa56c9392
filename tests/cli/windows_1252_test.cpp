// Windows-1252 <-> UTF-8 at the edge of the command-line tool.

#include "windows_1252.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

namespace {

// Checks the conversion between Windows-1252 and UTF-8 in both directions. Going out, the bytes
// are compared with what iconv gives, and the five that iconv rejects are held to a fixed rule
// instead. Coming back, the non-zero bytes must return unchanged, and UTF-8 that is malformed or
// has no byte in the code page must be refused with the matching outcome. Results pass through
// Utf8Of, which copies the SecretText into a plain string for comparison.
std::string Utf8Of(std::string_view windows1252) {
    SecretText out;
    AppendUtf8(out, windows1252);
    return std::string(View(out));
}

// glibc's own code-page table, an implementation independent of ours. It
// leaves the five undefined bytes unconverted (empty result).
std::string IconvUtf8Of(unsigned char byte) {
    // iconv_open names the target first and the source second.
    iconv_t cd = ::iconv_open("UTF-8", "WINDOWS-1252");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    // iconv lowers outLeft by what it wrote: byte 0x80 becomes three bytes, outLeft falls from 8
    // to 5, and 8 - 5 = 3 are copied. The explicit length also keeps byte 0, whose result is a
    // single NUL.
    return done == static_cast<std::size_t>(-1) ? "" : std::string(out, sizeof out - outLeft);
}

TEST(CliText, EveryByteConvertsAsTheCodePageSays) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char byte = static_cast<char>(b);
        const std::string expected = IconvUtf8Of(static_cast<unsigned char>(b));
        // An empty result marks an undefined byte; the next test covers those.
        if (!expected.empty()) {
            EXPECT_EQ(Utf8Of(std::string_view(&byte, 1)), expected);
        }
    }
}

TEST(CliText, UndefinedBytesBecomeTheirControlCharacters) {
    // Best-fit mapping: byte 0xNN -> U+00NN, two bytes of UTF-8.
    for (const unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const char byte = static_cast<char>(b);
        EXPECT_EQ(IconvUtf8Of(b), "") << "glibc was expected to leave " << int(b) << " out";
        // The five values lie between 0x80 and 0xBF, where the lead byte is 0xC2 and the second
        // byte equals the code point: U+0081 is C2 81.
        EXPECT_EQ(Utf8Of(std::string_view(&byte, 1)),
                  std::string({char(0xC2), static_cast<char>(b)}));
    }
}

TEST(CliText, AllBytesSurviveTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    SecretText back;
    ASSERT_TRUE(AppendWindows1252(back, Utf8Of(all)).IsOk());
    EXPECT_EQ(std::string(View(back)), all);
}

TEST(CliText, Utf8ThatCannotBeHeldIsRefused) {
    using Outcome = Utf8Conversion::Outcome;
    struct Case {
        const char* Name;
        std::string Utf8;
        Outcome Result;
        // Stays 0 for malformed input. For well-formed text without a byte it is the decoded
        // character, so E4 B8 AD gives 0x4E2D.
        char32_t CodePoint;
    };
    const Case cases[] = {
        {"overlong NUL", "\xC0\x80", Outcome::InvalidUtf8, 0},
        {"overlong three-byte slash", "\xE0\x80\xAF", Outcome::InvalidUtf8, 0},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", Outcome::InvalidUtf8, 0},
        {"surrogate", "\xED\xA0\x80", Outcome::InvalidUtf8, 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Outcome::InvalidUtf8, 0},
        {"lead byte F5", "\xF5\x80\x80\x80", Outcome::InvalidUtf8, 0},
        {"truncated at the end", "ab\xE2\x82", Outcome::InvalidUtf8, 0},
        {"continuation missing mid-text",
         "\xC3"
         "a",
         Outcome::InvalidUtf8, 0},
        {"lone continuation byte", "\x80", Outcome::InvalidUtf8, 0},
        {"U+0080 has no byte: 0x80 is the euro sign", "\xC2\x80", Outcome::Unrepresentable, 0x80},
        {"U+0100", "\xC4\x80", Outcome::Unrepresentable, 0x100},
        {"CJK", "\xE4\xB8\xAD", Outcome::Unrepresentable, 0x4E2D},
        {"outside the BMP", "\xF0\x9F\x98\x80", Outcome::Unrepresentable, 0x1F600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SecretText out;
        const Utf8Conversion conversion = AppendWindows1252(out, c.Utf8);
        EXPECT_EQ(conversion.Result, c.Result);
        EXPECT_EQ(conversion.CodePoint, c.CodePoint);
    }
}

TEST(CliText, CodePagePunctuationMapsBack) {
    SecretText out;
    ASSERT_TRUE(AppendWindows1252(out, "\u20ac\u201a\u0178\u2122 \u00ff").IsOk());
    EXPECT_EQ(std::string(View(out)), "\x80\x82\x9F\x99 \xFF");
    EXPECT_EQ(CodePointName(0x4E2D), "U+4E2D");
    EXPECT_EQ(CodePointName(0x1F600), "U+1F600");
}

} // namespace
