#pragma once
// Wardlock's files hold Windows-1252 text; the command line speaks UTF-8.
// All 256 bytes convert: the five bytes the code page leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for U+0081 and so on, as the usual best-fit
// mapping has it, so every stored byte comes back unchanged.

#include "secret_text.h"

#include <cstdint>
#include <string>
#include <string_view>

// The character a Windows-1252 byte stands for.
char32_t Windows1252ToCodePoint(unsigned char byte);

// Appends the UTF-8 form of `windows1252` to `out`.
void AppendUtf8(SecretText& out, std::string_view windows1252);

// The UTF-8 form, for texts that are not secret (account names in messages).
std::string ToUtf8(std::string_view windows1252);

struct Utf8Conversion {
    enum class Outcome : std::uint8_t { Ok, InvalidUtf8, Unrepresentable };
    Outcome Result = Outcome::Ok;
    char32_t CodePoint = 0; // the character Windows-1252 cannot hold

    bool IsOk() const { return Result == Outcome::Ok; }
};

// Appends the Windows-1252 form of `utf8` to `out`. Refuses malformed UTF-8
// (overlong forms, surrogates, truncated sequences, beyond U+10FFFF) and any
// character the code page cannot hold; on refusal `out` may hold a part.
Utf8Conversion AppendWindows1252(SecretText& out, std::string_view utf8);

// "U+4E2D"
std::string CodePointName(char32_t codePoint);
