#pragma once
// Reading UTF-8, the file system's and the terminal's text, one character at a time.

#include <cstddef>
#include <string_view>

// The length of the valid UTF-8 sequence at `text[i]`, its character in `c`;
// 0 for malformed UTF-8 (overlong forms, surrogates, truncated sequences,
// beyond U+10FFFF).
std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& c);
