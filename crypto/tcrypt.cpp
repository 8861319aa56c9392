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
constexpr int CipherSize = TCrypt::BlockSize - PrefixSize; // 368: 46 DES blocks
constexpr int KeySize = CipherKeyLength;

// The layer is started and a "3DES-CBC" context made for one call, and both
// are taken down again on every way out, so no key schedule outlives it.
struct CbcSession {
    CipherContext Context;
    CbcSession() {
        CipherStartup();
        // Not examined: a failed creation shows as -20 from the key load.
        static_cast<void>(CipherCreateContext(&Context, TripleDes, Cbc));
    }
    CbcSession(const CbcSession&) = delete;
    CbcSession& operator=(const CbcSession&) = delete;
    ~CbcSession() {
        CipherDestroyContext(&Context);
        CipherShutdown();
    }
};

std::int16_t CheckArguments(const std::uint8_t* block, std::uint16_t length, int minimum,
                            const char* password) {
    if (block == nullptr) {
        return CipherBadArgument1;
    }
    if (length < minimum || length > TCrypt::BlockSize) {
        return CipherBadArgument2;
    }
    if (password == nullptr) {
        return CipherBadArgument3;
    }
    return CipherOk;
}

} // namespace

std::int16_t TCrypt::Seal(std::uint8_t* block, std::uint16_t length, const char* password) {
    if (const std::int16_t bad = CheckArguments(block, length, PrefixSize, password); bad != 0) {
        return bad;
    }
    SecretBuffer<CipherSize> work;
    SecretBuffer<KeySize> key;
    SecretBuffer<PrefixSize> prefix;
    std::memcpy(work.Bytes(), block, CipherSize);
    std::memcpy(key.Bytes(), password, KeySize);
    {
        CbcSession session;
        std::int16_t result = CipherLoadKey(&session.Context, key.Bytes(), KeySize);
        if (result < 0) {
            return result;
        }
        // No IV is loaded: the layer draws the 4-byte default from its random source.
        result = CipherEncrypt(&session.Context, work.Bytes(), CipherSize);
        if (result < 0) {
            return result;
        }
        result = CipherReadIV(&session.Context, prefix.Bytes());
        if (result < 0) {
            return result;
        }
    }
    std::memcpy(block, prefix.Bytes(), PrefixSize);
    std::memcpy(block + PrefixSize, work.Bytes(), length - PrefixSize);
    return CipherOk;
}

std::int16_t TCrypt::Unseal(std::uint8_t* block, std::uint16_t length, const char* password) {
    if (const std::int16_t bad = CheckArguments(block, length, 0, password); bad != 0) {
        return bad;
    }
    std::uint8_t prefix[PrefixSize];
    std::memcpy(prefix, block, PrefixSize);
    // Plaintext bytes 368..371 do not exist in a block and come back as zero.
    SecretBuffer<BlockSize> work;
    std::memcpy(work.Bytes(), block + PrefixSize, CipherSize);
    SecretBuffer<KeySize> key;
    std::memcpy(key.Bytes(), password, KeySize);
    {
        CbcSession session;
        std::int16_t result = CipherLoadKey(&session.Context, key.Bytes(), KeySize);
        if (result < 0) {
            return result;
        }
        result = CipherLoadIV(&session.Context, prefix, PrefixSize);
        if (result < 0) {
            return result;
        }
        result = CipherDecrypt(&session.Context, work.Bytes(), CipherSize);
        if (result < 0) {
            return result;
        }
    }
    std::memset(block, 0, length);
    std::memcpy(block, work.Bytes(), length);
    return CipherOk;
}
