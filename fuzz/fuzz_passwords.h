#pragma once
// The master passwords of the fuzz targets. The data-file seeds are sealed
// under FuzzRightPassword, so mutations of them still unseal; the wrong one
// turns every block into noise.

#include "master_password.h"
#include "pad_password.h"

#include <array>
#include <cstring>

inline constexpr char FuzzRightPassword[] = "Fuzz-Master-1";
inline constexpr char FuzzWrongPassword[] = "wrong"; // short: padded, as the dialogs do

// A 32-byte master password buffer, padded as the dialogs pad it.
inline std::array<char, MasterPasswordSize> FuzzMasterPassword(const char* text) {
    std::array<char, MasterPasswordSize> buffer{};
    std::strncpy(buffer.data(), text, buffer.size() - 1);
    PadPassword(buffer.data());
    return buffer;
}
