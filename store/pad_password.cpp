/*
 * Rewrites a short password in the caller's buffer, with a filler derived from the typed bytes
 * alone.
 */
#include "pad_password.h"

#include "block_format.h"

#include <cstdint>
#include <cstring>

void PadPassword(char* password) {
    constexpr std::size_t threshold = 6;                  // six characters are not padded
    constexpr std::size_t paddedLength = CipherKeyLength; // the bytes that key the cipher
    const std::size_t length = std::strlen(password);
    if (length >= threshold) {
        return;
    }
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        sum = static_cast<std::uint16_t>(sum + static_cast<unsigned char>(password[i]));
    }
    // Never zero, so the fill cannot end the text early: "abc" sums to 294, giving 294 % 31 + 1 =
    // 16.
    const char fill = static_cast<char>(sum % 31 + 1);
    for (std::size_t i = length; i < paddedLength; ++i) {
        password[i] = fill;
    }
    password[paddedLength] = '\0';
}
