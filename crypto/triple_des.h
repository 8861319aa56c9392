#pragma once
// Two-key triple DES (encrypt-decrypt-encrypt, key 3 = key 1) as the slot
// operations of the built-in capabilities. The two DES keys are the
// overlapping windows key[0..7] and key[7..14] of the context's key field.

#include "cipher_context.h"

#include <cstdint>

inline constexpr std::int16_t TripleDesStateSize = 256; // two key schedules of 128 bytes

std::int16_t TripleDesSelfTest();
std::int16_t TripleDesInitState(CipherContext* context);
std::int16_t TripleDesInitStateEx(CipherContext* context, const void* parameter);
std::int16_t TripleDesFreeState(CipherContext* context);
std::int16_t TripleDesSetupKey(CipherContext* context);

std::int16_t TripleDesEcbEncrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length);
std::int16_t TripleDesEcbDecrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length);
std::int16_t TripleDesCbcEncrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length);
std::int16_t TripleDesCbcDecrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length);
std::int16_t TripleDesCfbEncrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length);
std::int16_t TripleDesCfbDecrypt(CipherContext* context, std::uint8_t* buffer, std::int16_t length);
// OFB is its own inverse: one operation for both directions.
std::int16_t TripleDesOfb(CipherContext* context, std::uint8_t* buffer, std::int16_t length);
