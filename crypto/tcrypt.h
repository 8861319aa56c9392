#pragma once
// Sealing and unsealing of one 372-byte block of the data file: two-key
// triple DES in CBC mode, keyed by the first seven bytes of the master
// password, with a 4-byte IV prefix stored in front of the ciphertext.

#include <cstdint>

class TCrypt {
public:
    static constexpr int BlockSize = 372;
    static constexpr int PlaintextSize = 368; // a block's bytes 368..371 carry no plaintext

    // block: 372 bytes, plaintext in bytes 0..367 on entry, the sealed block on success.
    // length: bytes of the block to fill (4..372). Returns 0 or the cipher layer's code.
    [[nodiscard]] std::int16_t Seal(std::uint8_t* block, std::uint16_t length,
                                    const char* password);

    // block: a sealed 372-byte block; on success its first `length` bytes hold plaintext.
    // length: 0..372; bytes from `length` on keep the sealed bytes.
    [[nodiscard]] std::int16_t Unseal(std::uint8_t* block, std::uint16_t length,
                                      const char* password);

    // Both refuse a null block (-4), a length out of range (-5) and a null password (-6);
    // on any failure the caller's block is left as it was.
};
