#pragma once
// The master password as every layer above the cipher holds it: 32 bytes of
// 8-bit characters, a NUL-terminated text of at most 31 characters (the
// header block of pass.dat stores exactly these 32 bytes).

#include <cstddef>

inline constexpr std::size_t MasterPasswordSize = 32;
