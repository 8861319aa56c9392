// Behaviour of the triple-DES modes across calls, and the two key windows.

#include "cipher_context.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int16_t Ecb = 2, Cbc = 3, Cfb = 4, Ofb = 5;

// Since 13 is odd, the first 256 bytes are all different, so a misplaced or repeated piece shows
// up. Values wrap: byte 20 is 261 mod 256 = 5.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    return bytes;
}

const Bytes Key14 = FromHex("0123456789ABCDEF1032547698BA");
const Bytes IV8 = FromHex("F0E1D2C3B4A59687");

// CBC, CFB and OFB cannot be reached until CipherStartup has linked them, so each test starts the
// registry before it creates a context.
class TripleDesModes : public ::testing::Test {
protected:
    void SetUp() override { CipherStartup(); }
    void TearDown() override { CipherShutdown(); }

    // Create, key and IV go in this order on one context. A failed ASSERT leaves only this
    // function; the calling test carries on.
    static void Open(CipherContext& context, std::int16_t mode, const Bytes& key = Key14) {
        ASSERT_EQ(0, CipherCreateContext(&context, 3, mode));
        ASSERT_EQ(0, CipherLoadKey(&context, key.data(), static_cast<std::int16_t>(key.size())));
        // ECB takes an empty IV.
        ASSERT_EQ(0, CipherLoadIV(&context, IV8.data(), mode == Ecb ? 0 : 8));
    }

    // One buffer in pieces of the given sizes, in successive calls on one context.
    static Bytes InPieces(std::int16_t mode, bool encrypt, Bytes data,
                          const std::vector<int>& pieces, std::int16_t* position = nullptr) {
        // The key and IV are loaded once and not between pieces, so any link from one piece to the
        // next must live in the context. Bytes beyond the sum of the pieces come back unprocessed.
        CipherContext context;
        Open(context, mode);
        std::size_t at = 0;
        for (int piece : pieces) {
            const auto length = static_cast<std::int16_t>(piece);
            EXPECT_EQ(0, encrypt ? CipherEncrypt(&context, data.data() + at, length)
                                 : CipherDecrypt(&context, data.data() + at, length));
            at += static_cast<std::size_t>(piece);
        }
        if (position != nullptr) {
            *position = context.FeedbackPosition;
        }
        return data;
    }
};

TEST_F(TripleDesModes, StreamModesMatchOneCallHoweverSplit) {
    // Each split adds up to 13 bytes. {5, 8} resumes inside a cipher block and crosses its end,
    // {8, 5} stops exactly on the boundary, and {0, 13} shows that an empty call changes nothing.
    const std::vector<std::vector<int>> splits = {
        {5, 8}, {1, 1, 11}, {7, 6}, {8, 5}, {0, 13}, {3, 3, 3, 4}, {12, 1},
    };
    for (std::int16_t mode : {Cfb, Ofb}) {
        for (bool encrypt : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (encrypt ? " enc" : " dec"));
            std::int16_t position = -1;
            const Bytes whole = InPieces(mode, encrypt, Pattern(13), {13}, &position);
            // 13 bytes use one full feedback block and 5 bytes of the next, so 13 mod 8 = 5 is
            // where the following call would resume.
            EXPECT_EQ(5, position);
            for (const auto& split : splits) {
                EXPECT_EQ(ToHex(whole),
                          ToHex(InPieces(mode, encrypt, Pattern(13), split, &position)))
                    << split.size() << " pieces";
                EXPECT_EQ(5, position);
            }
        }
    }
}

TEST_F(TripleDesModes, StreamModesUndoThemselves) {
    const Bytes plain = Pattern(29);
    const Bytes cfb = InPieces(Cfb, true, plain, {29});
    EXPECT_EQ(plain, InPieces(Cfb, false, cfb, {4, 20, 5}));
    const Bytes ofb = InPieces(Ofb, true, plain, {29});
    EXPECT_NE(plain, ofb);
    // The OFB keystream does not depend on the data, so encrypting again undoes it. CFB feeds
    // ciphertext back and therefore needs the decrypt call above.
    EXPECT_EQ(plain, InPieces(Ofb, true, ofb, {29})) << "OFB twice from the same IV";
    EXPECT_EQ(ofb.size(), 29u);
}

TEST_F(TripleDesModes, CbcChainsAcrossCallsAndRoundTrips) {
    const Bytes plain = Pattern(368);
    CipherContext context;
    Open(context, Cbc);
    Bytes sealed = plain;
    ASSERT_EQ(0, CipherEncrypt(&context, sealed.data(), 368));
    EXPECT_EQ(0, std::memcmp(sealed.data() + 360, context.Feedback, 8))
        << "the chaining value is the last ciphertext block";
    // After encrypting, the chaining value is the last ciphertext block. Without reloading the IV
    // the first eight decrypted bytes would be wrong.
    ASSERT_EQ(0, CipherLoadIV(&context, IV8.data(), 8));
    Bytes opened = sealed;
    ASSERT_EQ(0, CipherDecrypt(&context, opened.data(), 368));
    EXPECT_EQ(plain, opened);

    for (const std::vector<int>& split : {std::vector<int>{8, 360}, {184, 184}, {0, 16, 352}}) {
        EXPECT_EQ(sealed, InPieces(Cbc, true, plain, split));
        EXPECT_EQ(plain, InPieces(Cbc, false, sealed, split));
    }
}

TEST_F(TripleDesModes, BlockModesTakeWholeBlocksOnly) {
    for (std::int16_t mode : {Ecb, Cbc}) {
        for (bool encrypt : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (encrypt ? " enc" : " dec"));
            CipherContext context;
            Open(context, mode);
            // 372 is 46 whole blocks and 4 bytes over. The call is refused outright rather than
            // handling the whole blocks first, so the data stays untouched.
            Bytes data = Pattern(372);
            auto call = [&](std::int16_t length) {
                return encrypt ? CipherEncrypt(&context, data.data(), length)
                               : CipherDecrypt(&context, data.data(), length);
            };
            EXPECT_EQ(0, call(0));
            EXPECT_EQ(-6, call(372));
            EXPECT_EQ(-6, call(7));
            EXPECT_EQ(Pattern(372), data);
            // Refused and empty calls must not move the CBC chaining value either. For ECB the
            // compared size is 0, which makes this check pass trivially.
            EXPECT_EQ(0, std::memcmp(IV8.data(), context.Feedback, mode == Cbc ? 8 : 0));
        }
    }
}

// One encrypted block serves as a fingerprint of the key: equal results mean the keys act alike.
// ECB encrypts here without any IV having been loaded.
Bytes EcbBlock(const Bytes& key) {
    CipherContext context;
    EXPECT_EQ(0, CipherCreateContext(&context, 3, Ecb));
    EXPECT_EQ(0, CipherLoadKey(&context, key.data(), static_cast<std::int16_t>(key.size())));
    Bytes block = Pattern(8);
    EXPECT_EQ(0, CipherEncrypt(&context, block.data(), 8));
    return block;
}

TEST_F(TripleDesModes, ParityBitsDoNotCountAndNoKeyIsRefused) {
    Bytes flipped = Key14;
    for (auto& byte : flipped) {
        byte ^= 1;
    }
    EXPECT_EQ(EcbBlock(Key14), EcbBlock(flipped));
    // These include patterns known as weak DES keys. CipherLoadKey must accept them, so adding a
    // weak-key check there would break this test.
    const char* accepted[] = {"0000000000000000000000000000", "0101010101010101010101010101",
                              "FEFEFEFEFEFEFEFEFEFEFEFEFEFE", "1F1F1F1F0E0E0E0E1F1F1F0E0E0E"};
    for (const char* weak : accepted) {
        CipherContext context;
        ASSERT_EQ(0, CipherCreateContext(&context, 3, Ecb));
        const Bytes key = FromHex(weak);
        EXPECT_EQ(0, CipherLoadKey(&context, key.data(), 14)) << weak;
    }
}

// Loading 7 bytes replaces key bytes 0..6 only. A context reused with a shorter key therefore
// encrypts differently from a fresh one given that same key.
TEST_F(TripleDesModes, AShorterKeyLeavesTheRestOfTheLongerOne) {
    const Bytes shortKey = FromHex("73656372657437");
    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 3, Ecb));
    ASSERT_EQ(0, CipherLoadKey(&context, Key14.data(), 14));
    ASSERT_EQ(0, CipherLoadKey(&context, shortKey.data(), 7));
    Bytes block = Pattern(8);
    ASSERT_EQ(0, CipherEncrypt(&context, block.data(), 8));

    Bytes mixed = shortKey; // bytes 7..13 are still the first key's
    mixed.insert(mixed.end(), Key14.begin() + 7, Key14.end());
    EXPECT_EQ(EcbBlock(mixed), block);
    EXPECT_NE(EcbBlock(shortKey), block);
}

} // namespace
