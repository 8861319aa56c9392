#pragma once
// Sealing and unsealing of one 372-byte block of the data file: two-key
// triple DES in CBC mode, keyed by the first seven bytes of the master
// password, with a 4-byte IV prefix stored in front of the ciphertext.

#include "cipher_context.h"

#include <cstdint>

class TCrypt {
public:
    static constexpr int SealedBlockSize = 372;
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

// TCrypt for the many blocks of one file under one password: the layer is
// started and one "3DES-CBC" context made and keyed for as long as this
// lives, so the key schedules are built once. Every block comes out byte for
// byte as TCrypt's. One per thread: a session is not shared.
class TCryptSession {
public:
    explicit TCryptSession(const char* password);
    ~TCryptSession();
    TCryptSession(const TCryptSession&) = delete;
    TCryptSession& operator=(const TCryptSession&) = delete;

    // As TCrypt's, with the session's password.
    [[nodiscard]] std::int16_t Seal(std::uint8_t* block, std::uint16_t length);
    [[nodiscard]] std::int16_t Unseal(std::uint8_t* block, std::uint16_t length);

private:
    CipherContext Context;
    std::int16_t Keyed; // the key load's result (or -6 for no password), told by every call
};
