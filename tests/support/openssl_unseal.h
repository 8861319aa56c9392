#pragma once
// A sealed block of pass.dat opened by the openssl command-line tool: an
// implementation of the format that is not ours.

#include "master_password.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The 368 plaintext bytes of a sealed 372-byte block, deciphered under the
// key that `password` gives: its bytes 0 to 6, a zero byte, then eight zero
// bytes (two-key triple DES, CBC, the IV the block's first four bytes and
// four zeros). Empty when the block is short or openssl refused.
std::vector<std::uint8_t> OpensslUnseal(std::span<const std::uint8_t> block,
                                        std::string_view password);

// The block at `block` (372 bytes), under a master password buffer.
inline std::vector<std::uint8_t>
OpensslUnseal(const std::uint8_t* block, const std::array<char, MasterPasswordSize>& password) {
    return OpensslUnseal(std::span<const std::uint8_t>(block, 372),
                         std::string_view(password.data(), password.size()));
}
