// Sealing and unsealing of data-file blocks, held against blocks made with the
// openssl tool and against the byte properties a CBC block must have.

#include "cipher_random_testing.h"
#include "hex.h"
#include "tcrypt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>

namespace {

using Block = std::array<std::uint8_t, TCrypt::SealedBlockSize>;
using Password = std::array<char, 32>;

// Copies at most 31 characters. The rest of the array stays zero, which matters because the key
// takes seven bytes even when the password is shorter.
Password MakePassword(const char* text) {
    Password password{};
    std::strncpy(password.data(), text, password.size() - 1);
    return password;
}

// The plaintext of the fixtures: byte i = (37 i + 11) mod 256, made with
//   python3 -c "import sys; sys.stdout.buffer.write(bytes((i*37+11)%256 for i in range(368)))"
//     > block_plain.bin                                                (one command)
Block PatternPlaintext() {
    // The four bytes after the 368 of plaintext stay zero, matching what a full unseal leaves
    // there.
    Block block{};
    for (int i = 0; i < TCrypt::PlaintextSize; ++i) {
        block[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return block;
}

// Tests that compare sealed bytes pin the prefix first. TearDown puts the real random source back
// after each test, so a pinned prefix can't reach a test that needs differing ones.
class TCryptTest : public ::testing::Test {
protected:
    void FixPrefix(std::array<std::uint8_t, 4> prefix) {
        CipherFixRandomBytesForTesting(prefix.data(), prefix.size());
    }
    void TearDown() override { CipherRestoreRandomSourceForTesting(); }

    // Seals with whatever prefix source is in force, so two results can be compared only after
    // FixPrefix.
    Block SealedPattern(const Password& password) {
        Block block = PatternPlaintext();
        EXPECT_EQ(0, TCrypt().Seal(block.data(), TCrypt::SealedBlockSize, password.data()));
        return block;
    }
};

// One expected result: the prefix stands in clear in bytes 0 to 3 and is also the first half of
// the IV, and the ciphertext fills the rest.
struct KnownBlock {
    const char* Password;
    std::array<std::uint8_t, 4> Prefix;
    const char* Ciphertext; // block bytes 4..371
};

// Ciphertext from the openssl tool: DES key 1 = password bytes 0..6 and a zero byte,
// DES key 2 = eight zero bytes, IV = the prefix and four zero bytes, each one command:
//   openssl enc -des-ede-cbc -nopad -K 54723075623464000000000000000000
//     -iv A1B2C3D400000000 -provider legacy -provider default -in block_plain.bin | xxd -p
//   openssl enc -des-ede-cbc -nopad -K 61626364656600000000000000000000
//     -iv 0000000100000000 -provider legacy -provider default -in block_plain.bin | xxd -p
// In the second the password has six characters and its terminator is the seventh key byte.
const KnownBlock KnownBlocks[] = {
    {"Tr0ub4dor&3",
     {0xA1, 0xB2, 0xC3, 0xD4},
     "3B3ACCF2985FB1AF5431C620682645B9B4D26F811E62BB64C5D7628419DA128266DF3540BE1C60CE9B4DD846"
     "423ECB5C834950195D5B792E3A19595FE74A4CF7F0C47DBDB2B6B06FC4C685133616D606E287C4E4A08A63D4"
     "4044868F03DF804E9136AB823014B15A4ACE5390D9DF606E7EB99F5EA0F48613C51250D1E0851917AE0C1EC0"
     "98ADC3464B0EF606B47DF564928E9E9F9B2016BA4241CBA4B34B7C73B485C6F461CCC59D51C31DA9B05B2BBD"
     "6CB00408EEAE53393BFAB2994F9FE90910AC0E1878D118925D0CE1663DF6A364B3D42ECD81E87EAFD215BDD3"
     "239DAA873182BF252577968E1327462AA3DDF911EE5E2CA270EC3B4C49ACFB9DE1FD7DD489368EB353396BF0"
     "E571E36993C3B4397C257AA9225E90334F4BB441A044FE2DE4B6A1A1CAD49A7679EF42895006C2D612F0862D"
     "1BB3BDD135DC0D9AA8F890B057EA9291F4BF7386FE5A2583C05B0B878C02B7F2F73F8FF9266F9A3FCFAD32F7"
     "D8B02306BA5D86315E44FC637AC56922"},
    {"abcdef",
     {0x00, 0x00, 0x00, 0x01},
     "1FB4F307385E51AEECFBE32D31C6CF3F2181FE8E92CCE83B0334C5CEA993C06870C0F4C436A8F0799BDAF0CB"
     "A20C697D7B584C3F205B178578116EF1BA930DF4A7E20F7F1D19264BFED05171EF27B5122FCE5088ED9F9686"
     "DBBE90969347BEE7EEC249CA1E46808AAADD4941DAA6999D02CF21F81ABFDCB5DAAAA4EAEEF9AEB0A5A25EBD"
     "7B4FD90279722EC3E78415C21D01D498BC576D8123156393948524B9CEA1EEF87AC5E520F2FC7830695627E2"
     "B8249795D1A1AF5533E17D8DE436219510B0B872C981BF5C3A4D70CF91DC0BC81D0B399F8476977565DCFBC4"
     "9476E161450321826DBA4E932CE293B2312A3BDF516C45E07CAC2B43083FEB937D1D2B3EE6FE97DA01271B3B"
     "01CF4928CD684CAC2107230B78FB25B9DAD8EA1B928F2CA530EF5BEE370AE40F5FC212D7D5BA49FD9406A42F"
     "B99C8A70D2CE17A2F86866B72774A8A292FEED4FAB90407B2ED35C7963A6DFDE0E0D4D1E342A42DA8B508B39"
     "E22C81423F9E6895CB4EAFC99262C437"},
};

TEST_F(TCryptTest, SealsAsTheOpensslToolAndUnsealsBack) {
    for (const KnownBlock& known : KnownBlocks) {
        SCOPED_TRACE(known.Password);
        FixPrefix(known.Prefix);
        const Password password = MakePassword(known.Password);

        Block block = PatternPlaintext();
        // Sealing moves the data up by the four prefix bytes, so the ciphertext of 368 bytes ends
        // at byte 371 and covers this one.
        block[368] = 0xEE; // not plaintext: lost by sealing
        ASSERT_EQ(0, TCrypt().Seal(block.data(), TCrypt::SealedBlockSize, password.data()));
        EXPECT_EQ(ToHex(known.Prefix.data(), 4), ToHex(block.data(), 4));
        EXPECT_EQ(known.Ciphertext, ToHex(block.data() + 4, TCrypt::PlaintextSize));

        ASSERT_EQ(0, TCrypt().Unseal(block.data(), TCrypt::SealedBlockSize, password.data()));
        EXPECT_EQ(ToHex(PatternPlaintext().data(), TCrypt::SealedBlockSize),
                  ToHex(block.data(), 372))
            << "plaintext restored, bytes 368..371 zero";
    }
}

// One key set-up for many blocks: every block as TCrypt seals and unseals it.
TEST_F(TCryptTest, ASessionSealsEveryBlockAsTheOpensslTool) {
    for (const KnownBlock& known : KnownBlocks) {
        SCOPED_TRACE(known.Password);
        FixPrefix(known.Prefix);
        const Password password = MakePassword(known.Password);
        TCryptSession session(password.data());
        // Each round must give the same ciphertext. If the session carried its CBC chain over from
        // the block before, the second round would already differ.
        for (int round = 0; round < 3; ++round) {
            Block block = PatternPlaintext();
            ASSERT_EQ(0, session.Seal(block.data(), TCrypt::SealedBlockSize));
            EXPECT_EQ(ToHex(known.Prefix.data(), 4), ToHex(block.data(), 4));
            EXPECT_EQ(known.Ciphertext, ToHex(block.data() + 4, TCrypt::PlaintextSize));

            Block header = block;
            // Works on a copy, because the sealed block is needed again for the one-off unseal and
            // for the full one.
            ASSERT_EQ(0, session.Unseal(header.data(), 36));
            Block alone = block;
            ASSERT_EQ(0, TCrypt().Unseal(alone.data(), 36, password.data()));
            EXPECT_EQ(alone, header) << "a partial unseal touches the same bytes";

            ASSERT_EQ(0, session.Unseal(block.data(), TCrypt::SealedBlockSize));
            EXPECT_EQ(PatternPlaintext(), block);
        }
    }
    // A session without a password can still be constructed; the refusal comes from each later
    // call, with the same code TCrypt gives, and the block stays as it was.
    TCryptSession none(nullptr);
    Block block = PatternPlaintext();
    EXPECT_EQ(-6, none.Seal(block.data(), TCrypt::SealedBlockSize));
    EXPECT_EQ(-6, none.Unseal(block.data(), TCrypt::SealedBlockSize));
    EXPECT_EQ(PatternPlaintext(), block);
}

// DES ignores the lowest bit of each key byte, which is the parity bit. So 'T' (0x54) and 'U'
// (0x55) give the same key bits.
TEST_F(TCryptTest, OnlyTheFirstSevenPasswordBytesCountAndNotTheirLowestBits) {
    FixPrefix({1, 2, 3, 4});
    struct Alike {
        const char* First;
        const char* Second;
    };
    const Alike alike[] = {
        {"Tr0ub4dor&3", "Tr0ub4dXYZ"}, // same first seven bytes
        {"Tr0ub4d", "Us1tc5e"},        // every byte differs in its lowest bit only
    };
    for (const Alike& pair : alike) {
        SCOPED_TRACE(pair.Second);
        EXPECT_EQ(SealedPattern(MakePassword(pair.First)),
                  SealedPattern(MakePassword(pair.Second)));
    }
    // 'd' is 0x64 and 'f' is 0x66: they differ in the second lowest bit, which does belong to the
    // key.
    EXPECT_NE(SealedPattern(MakePassword("Tr0ub4d")), SealedPattern(MakePassword("Tr0ub4f")));
}

TEST_F(TCryptTest, ShortPasswordKeysOnWhatFollowsItsTerminator) {
    FixPrefix({9, 9, 9, 9});
    Password withZeros = MakePassword("abc");
    Password withFiller = MakePassword("abc");
    // The terminator of "abc" is at index 3, so index 5 is past the text but still among the seven
    // key bytes. Whoever fills a password array must therefore zero its tail, or the same text
    // gives another key.
    withFiller[5] = 'x';
    EXPECT_NE(SealedPattern(withZeros), SealedPattern(withFiller));
    withFiller[5] = 0;
    withFiller[9] = 'x'; // past the seventh byte
    EXPECT_EQ(SealedPattern(withZeros), SealedPattern(withFiller));
}

// In CBC the first eight plaintext bytes are the decrypted first cipher block XORed with the IV,
// whose first four bytes are the prefix. A flipped prefix bit thus flips just that plaintext bit,
// and later blocks chain from ciphertext, so they don't change.
TEST_F(TCryptTest, PrefixBitFlipsTheSamePlaintextBitOnly) {
    FixPrefix({0x10, 0x20, 0x30, 0x40});
    const Password password = MakePassword("Tr0ub4dor&3");
    const Block sealed = SealedPattern(password);
    const Block plain = PatternPlaintext();
    for (int k = 0; k < 4; ++k) {
        for (int bit : {0, 7}) {
            Block block = sealed;
            block[k] ^= static_cast<std::uint8_t>(1 << bit);
            ASSERT_EQ(0, TCrypt().Unseal(block.data(), TCrypt::SealedBlockSize, password.data()));
            Block expected = plain;
            expected[k] ^= static_cast<std::uint8_t>(1 << bit);
            EXPECT_EQ(expected, block) << "prefix byte " << k << " bit " << bit;
        }
    }
}

// A ciphertext byte enters decryption twice: through DES for its own block, which scrambles all of
// that block, and by XOR into the next one, where the same bits flip eight bytes further on.
TEST_F(TCryptTest, CiphertextByteGarblesItsBlockAndFlipsTheNext) {
    FixPrefix({0x10, 0x20, 0x30, 0x40});
    const Password password = MakePassword("Tr0ub4dor&3");
    const Block sealed = SealedPattern(password);
    const Block plain = PatternPlaintext();
    // These fall in cipher blocks 0, 1 and 44. The third is position 359, so its flip lands on
    // 367, the last plaintext byte.
    const int spots[] = {0, 13, 8 * 44 + 7}; // plaintext positions; the last in block 44
    for (int spot : spots) {
        SCOPED_TRACE(spot);
        Block block = sealed;
        // Plaintext position p has its ciphertext at p + 4, behind the prefix.
        block[4 + spot] ^= 0x5A;
        ASSERT_EQ(0, TCrypt().Unseal(block.data(), TCrypt::SealedBlockSize, password.data()));
        // Rounds down to the start of the cipher block: 13 gives 8, so bytes 8 to 15 are skipped
        // and the flip is expected at byte 21.
        const int first = spot / 8 * 8;
        for (int i = 0; i < TCrypt::SealedBlockSize; ++i) {
            if (i >= first && i < first + 8) {
                continue; // the garbled block
            }
            const std::uint8_t flip = (i == spot + 8) ? 0x5A : 0;
            EXPECT_EQ(plain[i] ^ flip, block[i]) << "byte " << i;
        }
        // The loop skipped this block, so check separately that it really changed.
        EXPECT_FALSE(
            std::equal(plain.begin() + first, plain.begin() + first + 8, block.begin() + first));
    }
}

TEST_F(TCryptTest, PartialLengthsTouchOnlyTheirBytes) {
    FixPrefix({5, 6, 7, 8});
    const Password password = MakePassword("Tr0ub4dor&3");
    const Block sealed = SealedPattern(password);

    // The password check reads 36 bytes; the rest of the buffer keeps the sealed bytes.
    Block header = sealed;
    // The length counts the bytes written, not those read. Plaintext bytes 32 to 35 belong to the
    // cipher block held in sealed bytes 36 to 43, and DES needs all eight, so the buffer must hold
    // sealed data up to byte 43.
    ASSERT_EQ(0, TCrypt().Unseal(header.data(), 36, password.data()));
    const Block plain = PatternPlaintext();
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 36, header.begin()));
    EXPECT_TRUE(std::equal(sealed.begin() + 36, sealed.end(), header.begin() + 36));

    Block partial = PatternPlaintext();
    ASSERT_EQ(0, TCrypt().Seal(partial.data(), 100, password.data()));
    // 100 bytes are the prefix and twelve cipher blocks, which carry plaintext bytes 0 to 95.
    // Bytes 96 to 99 are overwritten by ciphertext, so they can't be recovered from this buffer.
    EXPECT_TRUE(std::equal(sealed.begin(), sealed.begin() + 100, partial.begin()));
    EXPECT_TRUE(std::equal(plain.begin() + 100, plain.end(), partial.begin() + 100));
}

// Each refusal has its own code: -4 for a missing block, -5 for a length out of range, -6 for a
// missing password. Length 3 is one short of the prefix and 373 is one past the block.
TEST_F(TCryptTest, RefusedArgumentsLeaveTheBlockAsItWas) {
    const Password password = MakePassword("Tr0ub4dor&3");
    struct Case {
        const char* Name;
        bool Seal;
        std::uint16_t Length;
        const char* Password;
        std::int16_t Code;
    };
    const Case cases[] = {
        {"seal length 3", true, 3, password.data(), -5},
        {"seal length 373", true, 373, password.data(), -5},
        {"seal without password", true, 372, nullptr, -6},
        {"unseal length 373", false, 373, password.data(), -5},
        {"unseal without password", false, 372, nullptr, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Block block = PatternPlaintext();
        // Compared after the call, so that a prefix written before the arguments were checked
        // would show.
        const Block before = block;
        const std::int16_t result = c.Seal ? TCrypt().Seal(block.data(), c.Length, c.Password)
                                           : TCrypt().Unseal(block.data(), c.Length, c.Password);
        EXPECT_EQ(c.Code, result);
        EXPECT_EQ(before, block);
    }
    EXPECT_EQ(-4, TCrypt().Seal(nullptr, 372, password.data()));
    EXPECT_EQ(-4, TCrypt().Unseal(nullptr, 372, password.data()));
}

// Doesn't pin the prefix, since it needs the real source.
TEST_F(TCryptTest, PrefixesOfOneRunDiffer) {
    const Password password = MakePassword("Tr0ub4dor&3");
    std::set<std::array<std::uint8_t, 4>> prefixes;
    constexpr int seals = 200;
    for (int i = 0; i < seals; ++i) {
        Block block = PatternPlaintext();
        ASSERT_EQ(0, TCrypt().Seal(block.data(), TCrypt::SealedBlockSize, password.data()));
        // Has to come before the unseal, which overwrites these four bytes with plaintext. The set
        // drops duplicates, so its size equals the number of seals only if no prefix came twice.
        prefixes.insert({block[0], block[1], block[2], block[3]});
        ASSERT_EQ(0, TCrypt().Unseal(block.data(), TCrypt::SealedBlockSize, password.data()));
        ASSERT_EQ(PatternPlaintext(), block);
    }
    EXPECT_EQ(seals, static_cast<int>(prefixes.size()));
}

} // namespace
