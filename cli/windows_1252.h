#pragma once
// Wardlock's files hold Windows-1252 text; the command line speaks UTF-8.
// All 256 bytes convert (the table is the one in text/), so every stored byte
// comes back unchanged.

#include "secret_text.h"
#include "utf8.h"
#include "windows_1252_table.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Appends the UTF-8 form of `windows1252` to `out`.
void AppendUtf8(SecretText& out, std::string_view windows1252);

// The UTF-8 form, for texts that are not secret (account names in messages).
std::string ToUtf8(std::string_view windows1252);

struct [[nodiscard]] Utf8Conversion {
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
