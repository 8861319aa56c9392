/*
 * Computes a SHA-256 based digest of a byte range and writes digests as hexadecimal text. Input
 * above one chunk is split, its chunks are digested in parallel runs into a table, and the table
 * is digested in turn.
 */
#include "content_digest.h"

#include "block_threads.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

// The 372-byte block the thread runs are counted in (a data file's).
constexpr std::size_t RunUnit = 372;

// `digest` must have room for ContentDigestSize bytes.
bool Sha256(std::span<const std::uint8_t> bytes, std::uint8_t* digest) {
    unsigned int size = 0;
    return EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) == 1 &&
           size == ContentDigestSize;
}

} // namespace

ContentDigest DigestOfContent(std::span<const std::uint8_t> bytes) {
    ContentDigest digest{};
    // Empty input and input of exactly one chunk end here with a plain SHA-256.
    if (bytes.size() <= ContentDigestChunk) {
        if (!Sha256(bytes, digest.data())) {
            throw std::bad_alloc(); // SHA-256 cannot fail: only its context's memory can
        }
        return digest;
    }
    // Rounds up: 2,621,440 bytes (2.5 MiB) make 3 chunks and a table of 96 bytes.
    const std::size_t chunks = (bytes.size() + ContentDigestChunk - 1) / ContentDigestChunk;
    std::vector<std::uint8_t> digests(chunks * ContentDigestSize);
    std::atomic<bool> failed{false};
    // Those 2.5 MiB count as 7046 units; the minimum keeps runs from outnumbering chunks.
    const std::size_t runs = std::min(chunks, BlockRunsFor(bytes.size() / RunUnit));
    ForEachBlockRun(chunks, runs, [&](std::size_t, std::size_t begin, std::size_t end) {
        for (std::size_t chunk = begin; chunk < end; ++chunk) {
            const std::size_t at = chunk * ContentDigestChunk;
            const auto part = bytes.subspan(at, std::min(ContentDigestChunk, bytes.size() - at));
            // Each chunk has its own 32-byte slot, so runs need no lock and the result does not
            // depend on how chunks were shared out.
            if (!Sha256(part, digests.data() + chunk * ContentDigestSize)) {
                failed = true;
            }
        }
    });
    if (failed || !Sha256(digests, digest.data())) {
        throw std::bad_alloc();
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
