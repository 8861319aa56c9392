#pragma once
// The ASCII rules that names follow everywhere: only A-Z and a-z have a
// letter case, and only they and 0-9 count as letters and digits. Bytes from
// 0x80 up are never folded, so an accented capital and its small form differ.

#include <cstddef>
#include <string_view>

// `c` with a to z made capitals; every other byte as it is.
constexpr char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool IsAsciiAlphanumeric(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Equal once a to z are folded to capitals.
constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}
