#pragma once
// A keyed digest of an entry's texts: what the merge compares entries by when
// one side of it is no longer held in the clear. SipHash-2-4 with its 128-bit
// output, under a key drawn for each merge base and kept in locked memory, so
// a digest tells nothing about a password to whoever reads it without the key.

#include "pass_list_entry.h"

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t EntryDigestKeySize = 16;

struct EntryDigest {
    std::uint64_t Low = 0;
    std::uint64_t High = 0;
    bool operator==(const EntryDigest&) const = default;
};

// A fresh key from the system's random source; without one, from the clock:
// any key keeps the digests a sound comparison, only their secrecy rests on it.
void DrawEntryDigestKey(std::span<char, EntryDigestKeySize> key);

// SipHash-2-4-128 of `bytes` under `key` (its bytes as the reference code reads them).
EntryDigest KeyedDigest(std::span<const char, EntryDigestKeySize> key,
                        std::span<const std::uint8_t> bytes);

// The digest of an entry's user name, password and notes, each text with its
// length in front so that no two different triples give the same bytes. The
// account name is left out: the merge keeps it beside the digest, in the
// clear, and finds a renamed entry by this digest alone.
EntryDigest RestDigest(std::span<const char, EntryDigestKeySize> key, const TPassListEntry& entry);
