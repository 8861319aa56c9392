#include "tcrypt.h"

#include "block_format.h"
#include "cipher_context.h"
#include "secret_buffer.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr std::int16_t TripleDes = 3;
constexpr std::int16_t Cbc = 3;
constexpr int PrefixSize = IvPrefixSize;
constexpr int CipherSize = TCrypt::SealedBlockSize - PrefixSize; // 368: 46 DES blocks
constexpr int KeySize = CipherKeyLength;

std::int16_t CheckBlock(const std::uint8_t* block, std::uint16_t length, int minimum) {
    if (block == nullptr) {
        return CipherBadArgument1;
    }
    if (length < minimum || length > TCrypt::SealedBlockSize) {
        return CipherBadArgument2;
    }
    return CipherOk;
}

std::int16_t CheckArguments(const std::uint8_t* block, std::uint16_t length, int minimum,
                            const char* password) {
    if (const std::int16_t bad = CheckBlock(block, length, minimum); bad != CipherOk) {
        return bad;
    }
    if (password == nullptr) {
        return CipherBadArgument3;
    }
    return CipherOk;
}

} // namespace

// One call of TCrypt is a session of one block: started, created, keyed,
// used once, destroyed and shut down, in that order.
std::int16_t TCrypt::Seal(std::uint8_t* block, std::uint16_t length, const char* password) {
    if (const std::int16_t bad = CheckArguments(block, length, PrefixSize, password); bad != 0) {
        return bad;
    }
    TCryptSession session(password);
    return session.Seal(block, length);
}

std::int16_t TCrypt::Unseal(std::uint8_t* block, std::uint16_t length, const char* password) {
    if (const std::int16_t bad = CheckArguments(block, length, 0, password); bad != 0) {
        return bad;
    }
    TCryptSession session(password);
    return session.Unseal(block, length);
}

TCryptSession::TCryptSession(const char* password) : Keyed(CipherBadArgument3) {
    CipherStartup();
    // Not examined: a failed creation shows as -20 from the key load.
    static_cast<void>(CipherCreateContext(&Context, TripleDes, Cbc));
    if (password != nullptr) {
        SecretBuffer<KeySize> key;
        std::memcpy(key.Bytes(), password, KeySize);
        Keyed = CipherLoadKey(&Context, key.Bytes(), KeySize);
    }
}

// The context's state is wiped and freed with it, so no key schedule outlives the session.
TCryptSession::~TCryptSession() {
    // A context that was never made has nothing to destroy.
    static_cast<void>(CipherDestroyContext(&Context));
    CipherShutdown();
}

std::int16_t TCryptSession::Seal(std::uint8_t* block, std::uint16_t length) {
    if (const std::int16_t bad = CheckBlock(block, length, PrefixSize); bad != 0) {
        return bad;
    }
    if (Keyed < 0) {
        return Keyed;
    }
    SecretBuffer<CipherSize> work;
    SecretBuffer<PrefixSize> prefix;
    std::memcpy(work.Bytes(), block, CipherSize);
    // What a fresh key load does, without building the key schedules again: with
    // no IV loaded the layer draws the 4-byte default from its random source.
    Context.IVLoaded = 0;
    std::int16_t result = CipherEncrypt(&Context, work.Bytes(), CipherSize);
    if (result < 0) {
        return result;
    }
    result = CipherReadIV(&Context, prefix.Bytes());
    if (result < 0) {
        return result;
    }
    std::memcpy(block, prefix.Bytes(), PrefixSize);
    std::memcpy(block + PrefixSize, work.Bytes(), length - PrefixSize);
    return CipherOk;
}

std::int16_t TCryptSession::Unseal(std::uint8_t* block, std::uint16_t length) {
    if (const std::int16_t bad = CheckBlock(block, length, 0); bad != 0) {
        return bad;
    }
    if (Keyed < 0) {
        return Keyed;
    }
    std::uint8_t prefix[PrefixSize];
    std::memcpy(prefix, block, PrefixSize);
    // Plaintext bytes 368..371 do not exist in a block and come back as zero.
    SecretBuffer<TCrypt::SealedBlockSize> work;
    std::memcpy(work.Bytes(), block + PrefixSize, CipherSize);
    std::int16_t result = CipherLoadIV(&Context, prefix, PrefixSize);
    if (result < 0) {
        return result;
    }
    result = CipherDecrypt(&Context, work.Bytes(), CipherSize);
    if (result < 0) {
        return result;
    }
    std::memset(block, 0, length);
    std::memcpy(block, work.Bytes(), length);
    return CipherOk;
}
