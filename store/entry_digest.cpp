/*
 * Turns an entry's user name, password and notes into a 128-bit keyed digest. RestDigest lays the
 * texts out with their lengths in a stack buffer, KeyedDigest absorbs those bytes eight at a time
 * into a SipState, and two squeezes of that state give the two halves. Digests can be compared
 * only when made under the same key.
 */
#include "entry_digest.h"

#include "system_random.h"
#include "wipe_guard.h"

#include <cstring>

namespace {

// `bits` must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotate(std::uint64_t x, int bits) {
    return (x << bits) | (x >> (64 - bits));
}

// Built by shifts, so the word is the same on any byte order: bytes 01 02 give 0x0201. `count` is
// at most 8, and 0 gives 0.
std::uint64_t LoadLittle(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < count; ++i) {
        word |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return word;
}

struct SipState {
    std::uint64_t V0, V1, V2, V3;

    void Round() {
        V0 += V1;
        V1 = Rotate(V1, 13);
        V1 ^= V0;
        V0 = Rotate(V0, 32);
        V2 += V3;
        V3 = Rotate(V3, 16);
        V3 ^= V2;
        V0 += V3;
        V3 = Rotate(V3, 21);
        V3 ^= V0;
        V2 += V1;
        V1 = Rotate(V1, 17);
        V1 ^= V2;
        V2 = Rotate(V2, 32);
    }
    void Absorb(std::uint64_t word) {
        V3 ^= word;
        Round();
        Round();
        V0 ^= word;
    }
    std::uint64_t Squeeze(std::uint8_t mark) {
        V2 ^= mark;
        Round();
        Round();
        Round();
        Round();
        return V0 ^ V1 ^ V2 ^ V3;
    }
};

} // namespace

EntryDigest KeyedDigest(std::span<const char, EntryDigestKeySize> key,
                        std::span<const std::uint8_t> bytes) {
    const auto* keyBytes = reinterpret_cast<const std::uint8_t*>(key.data());
    const std::uint64_t k0 = LoadLittle(keyBytes, 8);
    const std::uint64_t k1 = LoadLittle(keyBytes + 8, 8);
    // The 128-bit variant: 0xee in V1 at the start, 0xee then 0xdd at the end.
    SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f83ULL,
                   k0 ^ 0x6c7967656e657261ULL, k1 ^ 0x7465646279746573ULL};
    const std::size_t whole = bytes.size() / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8) {
        state.Absorb(LoadLittle(bytes.data() + i, 8));
    }
    // The closing word holds the length modulo 256 in its top byte and the 0 to 7 leftover bytes
    // below it, so it is absorbed even when nothing is left over. For 19 bytes, `whole` is 16,
    // three bytes remain and the top byte is 0x13.
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size() & 0xff) << 56;
    last |= LoadLittle(bytes.data() + whole, bytes.size() - whole);
    state.Absorb(last);
    EntryDigest digest;
    digest.Low = state.Squeeze(0xee);
    // High continues from the state that the squeeze for Low left behind, so the two cannot be
    // taken in the other order.
    state.V1 ^= 0xdd;
    state.Round();
    state.Round();
    state.Round();
    state.Round();
    digest.High = state.V0 ^ state.V1 ^ state.V2 ^ state.V3;
    return digest;
}

void DrawEntryDigestKey(std::span<char, EntryDigestKeySize> key) {
    RandomOrClockFill(key.data(), key.size());
}

EntryDigest RestDigest(std::span<const char, EntryDigestKeySize> key, const TPassListEntry& entry) {
    // One length byte per text (every width is below 256 but the notes'; its
    // length takes two bytes), then the text.
    std::uint8_t bytes[2 + TPassListEntry::UsernameWidth + TPassListEntry::PasswordWidth +
                       TPassListEntry::NotesWidth + 2];
    WipeGuard guard(bytes);
    std::size_t used = 0;
    const auto put = [&](std::string_view text, bool wide) {
        if (wide) {
            // High byte first: notes of 300 bytes are preceded by 0x01 0x2c.
            bytes[used++] = static_cast<std::uint8_t>(text.size() >> 8);
        }
        bytes[used++] = static_cast<std::uint8_t>(text.size() & 0xff);
        // An empty view may carry a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty()) {
            std::memcpy(bytes + used, text.data(), text.size());
        }
        used += text.size();
    };
    put(FieldText(entry.username), false);
    put(FieldText(entry.password), false);
    put(FieldText(entry.notes), true);
    return KeyedDigest(key, std::span<const std::uint8_t>(bytes, used));
}
