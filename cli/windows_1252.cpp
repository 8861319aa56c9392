#include "windows_1252.h"

#include <cstdio>

namespace {

// 0x80 to 0x9F; the rest of the code page is Latin-1. Source: the Unicode
// Consortium's mapping table MAPPINGS/VENDORS/MICSFT/WINDOWS/CP1252.TXT, with
// the five undefined bytes mapped to the C1 controls of the same value.
constexpr char16_t UpperControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

void AppendCodePoint(SecretText& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Every character of the code page lies below U+10000.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The byte for `c`, or -1 when the code page has none.
int ByteFor(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<int>(c);
    }
    for (int i = 0; i < 32; ++i) {
        if (UpperControls[i] == c) {
            return 0x80 + i;
        }
    }
    return -1;
}

// Decodes one character at `text[i]`, advancing `i`. False for malformed UTF-8.
bool DecodeOne(std::string_view text, std::size_t& i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        ++i;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return false; // a continuation byte, an overlong lead (C0, C1) or F5 and up
    }
    if (text.size() - i < length) {
        return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return false;
    }
    i += length;
    return true;
}

} // namespace

char32_t Windows1252ToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return UpperControls[byte - 0x80];
    }
    return byte;
}

void AppendUtf8(SecretText& out, std::string_view windows1252) {
    out.reserve(out.size() + windows1252.size());
    for (const char b : windows1252) {
        AppendCodePoint(out, Windows1252ToCodePoint(static_cast<unsigned char>(b)));
    }
}

std::string ToUtf8(std::string_view windows1252) {
    SecretText converted;
    AppendUtf8(converted, windows1252);
    return std::string(View(converted));
}

Utf8Conversion AppendWindows1252(SecretText& out, std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        if (!DecodeOne(utf8, i, c)) {
            return {Utf8Conversion::Outcome::InvalidUtf8, 0};
        }
        const int b = ByteFor(c);
        if (b < 0) {
            return {Utf8Conversion::Outcome::Unrepresentable, c};
        }
        out.push_back(static_cast<char>(b));
    }
    return {};
}

std::string CodePointName(char32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}
