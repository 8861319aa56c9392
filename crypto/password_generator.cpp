/*
 * Turns random bytes into password characters, drawing them in pools of 64 and rejecting those
 * that would favour some characters.
 */
#include "password_generator.h"

#include "wipe.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view Alphanumeric =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

bool GeneratePassword(std::span<char, 32> password, std::size_t length, bool symbols,
                      RandomFill random) {
    SecureWipe(password.data(), password.size());
    // 94 characters with symbols, 62 without.
    const std::size_t alphabet = symbols ? std::size_t{'~' - '!' + 1} : Alphanumeric.size();
    // Bytes at or above the largest multiple of the alphabet's size are drawn
    // again, so that every character is equally likely.
    const std::size_t limit = 256 - 256 % alphabet;
    std::uint8_t pool[64];
    // Starts as used up, so the first pass fills the pool.
    std::size_t used = sizeof pool;
    std::size_t filled = 0;
    // Stops at 31 characters at most, leaving the last byte zero from the wipe above.
    while (filled < length && filled < password.size() - 1) {
        if (used == sizeof pool) {
            if (!random(pool, sizeof pool)) {
                SecureWipe(pool, sizeof pool);
                SecureWipe(password.data(), password.size());
                return false;
            }
            used = 0;
        }
        const std::size_t value = pool[used++];
        // With 94 characters the limit is 188: byte 187 gives index 93, byte 188 is skipped. With
        // 62 the limit is 248.
        if (value >= limit) {
            continue;
        }
        const std::size_t index = value % alphabet;
        password[filled++] = symbols ? static_cast<char>('!' + index) : Alphanumeric[index];
    }
    SecureWipe(pool, sizeof pool);
    return true;
}
