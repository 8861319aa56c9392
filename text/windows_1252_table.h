#pragma once
// Wardlock's files hold Windows-1252 text; this is the one table of that
// character set, for the window layer and the command line alike. Every byte
// has a character: the five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 controls of the same value, as the usual
// best-fit mapping has it, so every stored byte survives a round trip.

#include <optional>

// The character a Windows-1252 byte stands for (always below U+10000).
char32_t Windows1252ToCodePoint(unsigned char byte);

// The byte that stands for `codePoint`; nothing when the code page has none.
std::optional<unsigned char> CodePointToWindows1252(char32_t codePoint);
