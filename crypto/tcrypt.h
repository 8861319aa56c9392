#pragma once
// Sealing and unsealing of one 372-byte block of the data file: two-key
// triple DES in CBC mode, keyed by the first seven bytes of the master
// password, with a 4-byte IV prefix stored in front of the ciphertext.

#include <cstdint>

class TCrypt {
public:
    static constexpr int BlockSize = 372;

    // block: 372 bytes, plaintext in bytes 0..367 on entry, the sealed block on success.
    // length: bytes of the block to fill (4..372). Returns 0 or the cipher layer's code.
    std::int16_t Seal(std::uint8_t* block, std::uint16_t length, const char* password);

    // block: a sealed 372-byte block; on success its first `length` bytes hold plaintext.
    std::int16_t Unseal(std::uint8_t* block, std::uint16_t length, const char* password);
};
