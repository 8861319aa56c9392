// The one Windows-1252 table, held against glibc's iconv: an implementation
// independent of ours.

#include "windows_1252_table.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdint>
#include <optional>

namespace {

// The character iconv makes of `byte`; nothing for the five bytes it leaves
// undefined.
std::optional<char32_t> IconvCodePointOf(unsigned char byte) {
    iconv_t cd = ::iconv_open("UTF-32LE", "WINDOWS-1252");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t done = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    ::iconv_close(cd);
    if (done == static_cast<std::size_t>(-1) || outLeft != 0) {
        return std::nullopt;
    }
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | std::uint32_t(out[3]) << 24);
}

TEST(Windows1252Table, EveryByteIsTheCharacterTheCodePageSays) {
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const auto byte = static_cast<unsigned char>(b);
        if (const std::optional<char32_t> expected = IconvCodePointOf(byte)) {
            EXPECT_EQ(Windows1252ToCodePoint(byte), *expected);
        } else {
            // Best fit: byte 0xNN stands for U+00NN.
            ++undefined;
            EXPECT_EQ(Windows1252ToCodePoint(byte), char32_t(b));
        }
    }
    EXPECT_EQ(undefined, 5); // 0x81, 0x8D, 0x8F, 0x90, 0x9D
}

TEST(Windows1252Table, EachByteHasExactlyOneCharacterAndBack) {
    int held = 0;
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (const std::optional<unsigned char> byte = CodePointToWindows1252(c)) {
            ++held;
            ASSERT_EQ(Windows1252ToCodePoint(*byte), c) << std::hex << std::uint32_t(c);
        }
    }
    EXPECT_EQ(held, 256);
    EXPECT_FALSE(CodePointToWindows1252(0x1F600).has_value());
    EXPECT_FALSE(CodePointToWindows1252(0x110000).has_value());
}

} // namespace
