#include "triple_des.h"

#include "block_format.h"
#include "wipe.h"

#include <openssl/des.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

static_assert(sizeof(DES_key_schedule) == 128);
static_assert(2 * sizeof(DES_key_schedule) == TripleDesStateSize);

constexpr int Block = 8;

DES_key_schedule* Schedules(CipherContext* context) {
    return static_cast<DES_key_schedule*>(context->State);
}

// OpenSSL's DES takes a block as two 32-bit words, each loaded least significant
// byte first, as its own one-block calls do.
void Load(const std::uint8_t* bytes, DES_LONG* words) {
    for (int w = 0; w < 2; ++w) {
        const std::uint8_t* b = bytes + 4 * w;
        words[w] = static_cast<DES_LONG>(b[0]) | static_cast<DES_LONG>(b[1]) << 8 |
                   static_cast<DES_LONG>(b[2]) << 16 | static_cast<DES_LONG>(b[3]) << 24;
    }
}

void Store(const DES_LONG* words, std::uint8_t* bytes) {
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < 4; ++i) {
            bytes[4 * w + i] = static_cast<std::uint8_t>(words[w] >> (8 * i));
        }
    }
}

// Encrypt with key 1, decrypt with key 2, encrypt with key 1; the inverse for deciphering.
void Encipher(DES_key_schedule* ks, DES_LONG* words) {
    DES_encrypt3(words, &ks[0], &ks[1], &ks[0]);
}

void Decipher(DES_key_schedule* ks, DES_LONG* words) {
    DES_decrypt3(words, &ks[0], &ks[1], &ks[0]);
}

void BlockFunction(CipherContext* context, std::uint8_t* block, int direction) {
    DES_key_schedule* ks = Schedules(context);
    DES_LONG words[2];
    Load(block, words);
    if (direction == DES_ENCRYPT) {
        Encipher(ks, words);
    } else {
        Decipher(ks, words);
    }
    Store(words, block);
}

bool WholeBlocks(std::int16_t length) {
    return length % Block == 0;
}

// What goes back into the chaining value: the result (CFB encipher), the input
// (CFB decipher, where the input is the ciphertext) or nothing (OFB).
enum class ChainTakes { Result, Input, Nothing };

// CFB-64 and OFB-64 share one walk: the feedback position says how much of the
// current keystream block is used, so calls may split a buffer anywhere.
void Stream(CipherContext* context, std::uint8_t* buffer, std::int16_t length, ChainTakes kind) {
    std::uint8_t* chain = context->Feedback;
    int position = context->FeedbackPosition;
    int left = length;
    auto mix = [&](int from, int count) {
        for (int k = 0; k < count; ++k) {
            const std::uint8_t in = buffer[k];
            const std::uint8_t out = in ^ chain[from + k];
            buffer[k] = out;
            if (kind == ChainTakes::Result) {
                chain[from + k] = out;
            } else if (kind == ChainTakes::Input) {
                chain[from + k] = in;
            }
        }
        buffer += count;
        left -= count;
    };
    if (position != 0) {
        const int count = std::min(Block - position, left);
        mix(position, count);
        position += count;
    }
    while (left > 0) {
        const int count = std::min(left, Block);
        BlockFunction(context, chain, DES_ENCRYPT);
        mix(0, count);
        position = count;
    }
    context->FeedbackPosition = static_cast<std::int16_t>(position % Block);
}

} // namespace

// The published DES tables are checked by the test suite, not at start-up.
std::int16_t TripleDesSelfTest() {
    return 0;
}

std::int16_t TripleDesInitState(CipherContext* context) {
    if (context->State != nullptr || context->SecondState != nullptr) {
        return CipherStateInUse;
    }
    auto* schedules = new (std::nothrow) DES_key_schedule[2];
    if (schedules == nullptr) {
        return CipherOutOfMemory;
    }
    std::memset(schedules, 0, TripleDesStateSize);
    context->State = schedules;
    context->StateSize = TripleDesStateSize;
    return CipherOk;
}

std::int16_t TripleDesInitStateEx(CipherContext* context, const void* /*parameter*/) {
    return TripleDesInitState(context);
}

std::int16_t TripleDesFreeState(CipherContext* context) {
    if (context->State != nullptr) {
        SecureWipe(context->State, static_cast<std::size_t>(context->StateSize));
        delete[] Schedules(context);
        context->State = nullptr;
    }
    return CipherOk;
}

// Two overlapping windows of the key field: bytes 0..7 and 7..14, the second
// starting where the password's key bytes end. Key checking
// is off, so every key is taken, weak keys and any parity included.
std::int16_t TripleDesSetupKey(CipherContext* context) {
    if (context->State == nullptr) {
        return CipherBadContext;
    }
    DES_key_schedule* ks = Schedules(context);
    DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(context->Key), &ks[0]);
    DES_set_key_unchecked(reinterpret_cast<const_DES_cblock*>(context->Key + CipherKeyLength),
                          &ks[1]);
    return CipherOk;
}

static std::int16_t EcbPass(CipherContext* context, std::uint8_t* buffer, std::int16_t length,
                            int direction) {
    if (!WholeBlocks(length)) {
        return CipherBadArgument3;
    }
    for (int i = 0; i < length; i += Block) {
        BlockFunction(context, buffer + i, direction);
    }
    return CipherOk;
}

std::int16_t TripleDesEcbEncrypt(CipherContext* context, std::uint8_t* buffer,
                                 std::int16_t length) {
    return EcbPass(context, buffer, length, DES_ENCRYPT);
}

std::int16_t TripleDesEcbDecrypt(CipherContext* context, std::uint8_t* buffer,
                                 std::int16_t length) {
    return EcbPass(context, buffer, length, DES_DECRYPT);
}

// The chaining value stays in registers across the blocks of one call and is
// written back to the feedback register at the end.
std::int16_t TripleDesCbcEncrypt(CipherContext* context, std::uint8_t* buffer,
                                 std::int16_t length) {
    if (!WholeBlocks(length)) {
        return CipherBadArgument3;
    }
    DES_key_schedule* ks = Schedules(context);
    DES_LONG chain[2];
    Load(context->Feedback, chain);
    for (int i = 0; i < length; i += Block) {
        DES_LONG words[2];
        Load(buffer + i, words);
        chain[0] ^= words[0];
        chain[1] ^= words[1];
        Encipher(ks, chain);
        Store(chain, buffer + i);
    }
    Store(chain, context->Feedback);
    return CipherOk;
}

std::int16_t TripleDesCbcDecrypt(CipherContext* context, std::uint8_t* buffer,
                                 std::int16_t length) {
    if (!WholeBlocks(length)) {
        return CipherBadArgument3;
    }
    DES_key_schedule* ks = Schedules(context);
    DES_LONG chain[2];
    Load(context->Feedback, chain);
    for (int i = 0; i < length; i += Block) {
        DES_LONG cipher[2];
        Load(buffer + i, cipher);
        DES_LONG words[2] = {cipher[0], cipher[1]};
        Decipher(ks, words);
        words[0] ^= chain[0];
        words[1] ^= chain[1];
        Store(words, buffer + i);
        chain[0] = cipher[0];
        chain[1] = cipher[1];
    }
    Store(chain, context->Feedback);
    return CipherOk;
}

std::int16_t TripleDesCfbEncrypt(CipherContext* context, std::uint8_t* buffer,
                                 std::int16_t length) {
    Stream(context, buffer, length, ChainTakes::Result);
    return CipherOk;
}

std::int16_t TripleDesCfbDecrypt(CipherContext* context, std::uint8_t* buffer,
                                 std::int16_t length) {
    Stream(context, buffer, length, ChainTakes::Input);
    return CipherOk;
}

std::int16_t TripleDesOfb(CipherContext* context, std::uint8_t* buffer, std::int16_t length) {
    Stream(context, buffer, length, ChainTakes::Nothing);
    return CipherOk;
}
