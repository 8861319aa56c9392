/*
 * Decodes UTF-8 strictly, one character at a time, and turns Windows-1252 into UTF-8 byte by byte
 * through the code page table. The decoder takes the length, the first bits and the smallest
 * allowed value from the lead byte, then adds six bits for each continuation byte.
 */
#include "utf8.h"

#include "windows_1252_table.h"

std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t& c) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // `i` must be below text.size(): the lead byte is read before any length check.
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        c = lead;
        return 1;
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
        return 0; // a continuation byte, an overlong lead (C0, C1) or F5 and up
    }
    if (text.size() - i < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    // E0 80 AF has a valid lead and valid continuation bytes but gives 0x2F, below the three-byte
    // minimum of 0x800, so it is refused as overlong.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

std::string Windows1252ToUtf8(std::string_view windows1252) {
    std::string text;
    text.reserve(windows1252.size());
    for (const char b : windows1252) {
        AppendUtf8CodePoint(text, Windows1252ToCodePoint(static_cast<unsigned char>(b)));
    }
    return text;
}
