#include "foreign_file.h"

#include <algorithm>
#include <string_view>

namespace {

using Bytes = std::span<const std::uint8_t>;

bool StartsWith(Bytes bytes, std::string_view signature, std::size_t at = 0) {
    return bytes.size() >= at + signature.size() &&
           std::equal(signature.begin(), signature.end(), bytes.begin() + static_cast<long>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// No control character but tab, line breaks and form feed: text in any
// encoding that keeps C0 for controls. A sealed block of 372 random-looking
// bytes holds one of the others with a chance of 1 - 10^-22.
bool IsText(Bytes bytes) {
    return !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t c) {
        return (c >= 0x20 && c != 0x7F) || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    });
}

// The first packet of a binary OpenPGP file: a tag that starts a message, a
// key or a signature, and the version (or the algorithm) its body starts with.
bool IsOpenPgpPacket(Bytes bytes) {
    if (bytes.size() < 4 || (bytes[0] & 0x80) == 0) {
        return false;
    }
    unsigned tag = 0;
    std::size_t body = 0;
    if ((bytes[0] & 0x40) != 0) {
        tag = bytes[0] & 0x3F;
        body = bytes[1] < 192 ? 2 : bytes[1] < 224 ? 3 : 6;
    } else {
        tag = (bytes[0] >> 2) & 0x0F;
        constexpr std::size_t lengthBytes[] = {1, 2, 4, 0};
        body = 1 + lengthBytes[bytes[0] & 3];
    }
    if (body >= bytes.size()) {
        return false;
    }
    const std::uint8_t first = bytes[body];
    switch (tag) {
    case 1: // public-key encrypted session key
        return first == 3 || first == 6;
    case 2: // signature
        return first >= 3 && first <= 6;
    case 3: // symmetric-key encrypted session key
        return first >= 4 && first <= 6;
    case 4: // one-pass signature
        return first == 3 || first == 6;
    case 5: // secret key
    case 6: // public key
        return first >= 4 && first <= 6;
    case 8: // compressed data: its algorithm
        return first <= 3;
    default:
        return false;
    }
}

} // namespace

ForeignFile RecogniseForeignFile(std::span<const std::uint8_t> start) {
    // clang-format off
    if (StartsWith(start, "\x03\xD9\xA2\x9A\x67\xFB\x4B\xB5") ||
        StartsWith(start, "\x03\xD9\xA2\x9A\x65\xFB\x4B\xB5")) { return {ForeignKind::KeePass, true}; }
    if (StartsWith(start, "7z\xBC\xAF\x27\x1C"))               { return {ForeignKind::SevenZip, true}; }
    if (StartsWith(start, "\xFD" "7zXZ") && start.size() >= 6 &&
        start[5] == 0)                                          { return {ForeignKind::Xz, true}; }
    if (StartsWith(start, "BZh") && start.size() >= 10 && start[3] >= '1' && start[3] <= '9' &&
        (StartsWith(start, "1AY&SY", 4) || StartsWith(start, "\x17rE8P\x90", 4))) {
                                                                  return {ForeignKind::Bzip2, true}; }
    if (StartsWith(start, "ustar", 257))                        { return {ForeignKind::Tar, true}; }
    if (StartsWith(start, "-----BEGIN PGP "))                   { return {ForeignKind::OpenPgp, true}; }
    // clang-format on
    if (IsText(start)) {
        return {ForeignKind::Text, true};
    }
    if (StartsWith(start, "PK\x03\x04") || StartsWith(start, "PK\x05\x06")) {
        return {ForeignKind::Zip, false};
    }
    if (StartsWith(start, "\x1F\x8B\x08")) {
        return {ForeignKind::Gzip, false};
    }
    if (StartsWith(start, "\x28\xB5\x2F\xFD")) {
        return {ForeignKind::Zstd, false};
    }
    if (IsOpenPgpPacket(start)) {
        return {ForeignKind::OpenPgp, false};
    }
    return {};
}
