/*
 * Converts between stored Windows-1252 text and UTF-8, one character at a time. Towards UTF-8 each
 * byte has a code point; the other way can fail, and the result says how.
 */
#include "windows_1252.h"

#include <cstdio>
#include <optional>

void AppendUtf8(SecretText& out, std::string_view windows1252) {
    // A lower bound: bytes above 0x7F take two or three bytes in UTF-8, so the text may still
    // grow.
    out.reserve(out.size() + windows1252.size());
    for (const char b : windows1252) {
        AppendUtf8CodePoint(out, Windows1252ToCodePoint(static_cast<unsigned char>(b)));
    }
}

std::string ToUtf8(std::string_view windows1252) {
    return Windows1252ToUtf8(windows1252);
}

Utf8Conversion AppendWindows1252(SecretText& out, std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8At(utf8, i, c);
        if (length == 0) {
            return {Utf8Conversion::Outcome::InvalidUtf8, 0};
        }
        i += length;
        const std::optional<unsigned char> b = CodePointToWindows1252(c);
        if (!b) {
            return {Utf8Conversion::Outcome::Unrepresentable, c};
        }
        out.push_back(static_cast<char>(*b));
    }
    return {};
}

std::string CodePointName(char32_t codePoint) {
    char name[16];
    // At least four digits, so U+0007 keeps its zeros; even eight digits fit the buffer.
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}
