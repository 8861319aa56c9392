#pragma once
// The numbers of a sealed block of the data file that the cipher and the
// store share, named once.

#include <cstddef>

// The cipher is keyed by the first seven bytes of the master password (a
// shorter one is padded to seven, store/pad_password.h); the two DES keys of
// the two-key triple DES are the windows at bytes 0 and 7 of the key field.
inline constexpr std::size_t CipherKeyLength = 7;

// The IV bytes stored in front of the ciphertext of every sealed block.
inline constexpr std::size_t IvPrefixSize = 4;

// The cipher's own block, 8 bytes: CBC runs in steps of it, so a sealed
// block cut short can still be read up to its last whole step.
inline constexpr std::size_t DesBlockSize = 8;
