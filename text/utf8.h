#pragma once
// UTF-8, the file system's and the terminal's text: read one character at a
// time, and written from the data file's Windows-1252.

#include <cstddef>
#include <string>
#include <string_view>

// The length of the valid UTF-8 sequence at `text[i]`, its character in `c`;
// 0 for malformed UTF-8 (overlong forms, surrogates, truncated sequences,
// beyond U+10FFFF).
std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& c);

// Appends the UTF-8 form of `c` (below U+10000, as every Windows-1252
// character is) to `out`, a string or a SecretText.
template <typename Text> void AppendUtf8CodePoint(Text& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The UTF-8 form of a Windows-1252 text that is not secret (a name in a message).
std::string Windows1252ToUtf8(std::string_view windows1252);
