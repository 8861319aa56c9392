#pragma once
// The digest of a file's bytes: the identity of a kept version of pass.dat.
// Two saves of the same entries never give the same bytes (every block draws
// a new IV), so the digest names one written file, not its content.
//
// A file of at most ContentDigestChunk bytes: its SHA-256. A larger one: the
// SHA-256 of the SHA-256s of its chunks of ContentDigestChunk bytes in turn
// (the last one shorter), so that the chunks are digested on several cores;
// `split -b 1M`, `sha256sum` and `xxd -r -p` make the same.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t ContentDigestSize = 32;
inline constexpr std::size_t ContentDigestChunk = 1024 * 1024;

using ContentDigest = std::array<std::uint8_t, ContentDigestSize>;

// Throws std::bad_alloc when OpenSSL cannot make its context.
ContentDigest DigestOfContent(std::span<const std::uint8_t> bytes);

// Lower-case hexadecimal, 64 characters.
std::string DigestText(const ContentDigest& digest);
