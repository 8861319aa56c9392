#pragma once
// SHA-256 of a file's bytes: the identity of a kept version of pass.dat. Two
// saves of the same entries never give the same bytes (every block draws a
// new IV), so the digest names one written file, not its content.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t ContentDigestSize = 32;

using ContentDigest = std::array<std::uint8_t, ContentDigestSize>;

// Throws std::bad_alloc when OpenSSL cannot make its context.
ContentDigest DigestOfContent(std::span<const std::uint8_t> bytes);

// Lower-case hexadecimal, 64 characters.
std::string DigestText(const ContentDigest& digest);
