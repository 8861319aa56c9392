/*
 * Turns hex text into bytes and bytes into hex text, so that tables can hold expected values as
 * strings and mismatches print readably. FromHex takes either case and skips spaces, whereas ToHex
 * writes uppercase without spaces, so a string compared with ToHex output must be uppercase.
 */
#pragma once
// Hex strings for the tables of known answers.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        throw std::invalid_argument("not a hex digit");
    };
    std::vector<std::uint8_t> bytes;
    // The first digit waits here for its partner, and -1 means none is waiting: "4F" stores 4,
    // then pushes 4 << 4 | 15 = 79.
    int high = -1;
    for (char c : hex) {
        if (c == ' ') {
            continue;
        }
        if (high < 0) {
            high = nibble(c);
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | nibble(c)));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    return bytes;
}

inline std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

inline std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    return ToHex(bytes.data(), bytes.size());
}
