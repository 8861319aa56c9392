#include "content_digest.h"

#include <openssl/evp.h>

#include <new>

ContentDigest DigestOfContent(std::span<const std::uint8_t> bytes) {
    ContentDigest digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != digest.size()) {
        throw std::bad_alloc(); // SHA-256 itself cannot fail: only its context's memory can
    }
    return digest;
}

std::string DigestText(const ContentDigest& digest) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest) {
        text += Hex[byte >> 4];
        text += Hex[byte & 0x0f];
    }
    return text;
}
