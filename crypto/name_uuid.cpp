/*
 * Hashes the namespace bytes followed by the name with SHA-1 and shapes the first 16 of the 20
 * digest bytes into a UUID.
 */
#include "name_uuid.h"

#include <openssl/sha.h>

#include <algorithm>

Uuid NameUuid(const Uuid& space, std::string_view name) {
    SHA_CTX hash;
    SHA1_Init(&hash);
    SHA1_Update(&hash, space.data(), space.size());
    SHA1_Update(&hash, name.data(), name.size());
    std::uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1_Final(digest, &hash);
    Uuid uuid;
    std::copy_n(digest, uuid.size(), uuid.begin());
    // For example, 0xA7 becomes 0x57.
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x50); // version 5
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80); // RFC 4122 variant
    return uuid;
}
