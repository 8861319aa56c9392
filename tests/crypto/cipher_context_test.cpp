// Lookups, registration and the life of a context in the cipher-context layer.

#include "cipher_context.h"
#include "cipher_random.h"
#include "cipher_random_testing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

namespace {

// Drives the cipher-context layer through its public calls: looking up and registering records,
// then the usual life of a context, which is create, load a key, load an IV, encipher or decipher,
// destroy. The registry and the random source are shared by the whole process, so the fixture
// starts the layer before each test and afterwards drops registered records and restores the real
// random source. Several tests also read the context's fields directly, because the return codes
// alone do not show what happened to the IV and the chaining register.
class CipherLayer : public ::testing::Test {
protected:
    void SetUp() override { CipherStartup(); }
    void TearDown() override {
        CipherShutdown();
        // TearDown also runs after a failed ASSERT has ended a test early, so fixed bytes cannot
        // reach the next one.
        CipherRestoreRandomSourceForTesting();
    }
    const std::uint8_t Key[14] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF,
                                  0xF1, 0x02, 0x24, 0x46, 0x68, 0x8A, 0xAC};
};

// Holds only what differs between the four built-in records; the block size and key lengths are
// the same for them and are compared as constants.
struct Expected {
    std::int16_t Mode;
    const char* Name;
    std::int16_t IVMinimum, IVDefault, IVMaximum;
};

TEST_F(CipherLayer, QueriesReportTheBuiltInRecords) {
    const Expected records[] = {
        {2, "3DES-ECB", 0, 0, 0},
        {3, "3DES-CBC", 2, 4, 8},
        {4, "3DES-CFB", 2, 4, 8},
        {5, "3DES-OFB", 2, 4, 8},
    };
    for (const Expected& record : records) {
        SCOPED_TRACE(record.Name);
        CipherInfo info{};
        ASSERT_EQ(0, CipherQueryCapability(3, record.Mode, &info));
        EXPECT_EQ(3, info.Algorithm);
        EXPECT_EQ(record.Mode, info.Mode);
        EXPECT_STREQ(record.Name, info.Name);
        EXPECT_EQ(8, info.BlockSize);
        EXPECT_EQ(5, info.KeyMinimum);
        EXPECT_EQ(14, info.KeyDefault);
        EXPECT_EQ(14, info.KeyMaximum);
        EXPECT_EQ(record.IVMinimum, info.IVMinimum);
        EXPECT_EQ(record.IVDefault, info.IVDefault);
        EXPECT_EQ(record.IVMaximum, info.IVMaximum);
        EXPECT_EQ(-1, info.Extra);

        CipherContext context;
        ASSERT_EQ(0, CipherCreateContext(&context, 3, record.Mode));
        // A new context takes the record's default IV length before any IV is loaded: 4 for CBC, 0
        // for ECB.
        EXPECT_EQ(record.IVDefault, context.IVLength);
        CipherInfo fromContext{};
        ASSERT_EQ(0, CipherQueryContext(&context, &fromContext));
        EXPECT_STREQ(record.Name, fromContext.Name);
        EXPECT_EQ(0, CipherDestroyContext(&context));
    }
}

// Mode 0 acts as a wildcard. The capability query echoes the 0 it was asked for, while a context
// created with 0 is bound to the record found and reports that record's mode, 2.
TEST_F(CipherLayer, ModeZeroFindsTheFirstRecordOfTheAlgorithm) {
    CipherInfo info{};
    ASSERT_EQ(0, CipherQueryCapability(3, 0, &info));
    EXPECT_EQ(0, info.Mode) << "the mode as asked";
    EXPECT_STREQ("3DES-ECB", info.Name);
    EXPECT_EQ(0, info.IVMaximum);

    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 3, 0));
    ASSERT_EQ(0, CipherQueryContext(&context, &info));
    EXPECT_STREQ("3DES-ECB", info.Name);
    EXPECT_EQ(2, info.Mode);
}

TEST_F(CipherLayer, FailedQueryFillsTheNotFoundRecord) {
    CipherInfo info;
    // The filler makes leftovers visible: a field the failing call did not write would still read
    // 0x55 bytes instead of the 0 or -1 expected below.
    std::memset(&info, 0x55, sizeof info);
    // Mode 6 is within the accepted range, but algorithm 3 has no record for it, hence -23 and not
    // the argument code -5.
    EXPECT_EQ(-23, CipherQueryCapability(3, 6, &info));
    EXPECT_EQ(0, info.Algorithm);
    EXPECT_EQ(0, info.Mode);
    EXPECT_STREQ("", info.Name);
    for (std::int16_t field : {info.BlockSize, info.KeyMinimum, info.KeyDefault, info.KeyMaximum,
                               info.IVMinimum, info.IVDefault, info.IVMaximum, info.Extra}) {
        EXPECT_EQ(-1, field);
    }
}

TEST_F(CipherLayer, RegisteredRecordsLiveBehindTheBuiltInsUntilShutdown) {
    ASSERT_EQ(0, CipherRegister(3, 6, 16, "3DES-X", 7, 1, 2, 512));
    ASSERT_EQ(0, CipherRegister(4, 1, 8, "first", -1, 0, 0, 0));
    // A second record for the same pair is accepted, but lookups keep returning the earlier one.
    ASSERT_EQ(0, CipherRegister(4, 1, 8, "second", -1, 0, 0, 0));

    EXPECT_EQ(0, CipherIsAvailable(3, 6));
    CipherInfo info{};
    ASSERT_EQ(0, CipherQueryCapability(3, 6, &info));
    EXPECT_STREQ("3DES-X", info.Name);
    EXPECT_EQ(16, info.BlockSize);
    EXPECT_EQ(7, info.Extra);
    EXPECT_EQ(512, info.KeyMaximum);
    // CipherRegister takes no IV lengths, and the new record reports 0 for the maximum.
    EXPECT_EQ(0, info.IVMaximum);
    ASSERT_EQ(0, CipherQueryCapability(3, 0, &info));
    EXPECT_STREQ("3DES-ECB", info.Name) << "registry order";
    ASSERT_EQ(0, CipherQueryCapability(4, 1, &info));
    EXPECT_STREQ("first", info.Name);

    // Found and usable for a context, but it has no operations.
    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 4, 1));
    // Length 0 fits this record's key range of 0 to 0, so the call gets past the length check and
    // fails on the missing operations.
    EXPECT_EQ(-22, CipherLoadKey(&context, Key, 0));
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(-24, CipherEncrypt(&context, buffer, 8));
    EXPECT_EQ(0, CipherLoadIV(&context, Key, 0));
    EXPECT_EQ(0, CipherDestroyContext(&context));

    EXPECT_EQ(0, CipherShutdown());
    // Algorithm 3 still has its built-ins, so only the mode is missing (-23). Algorithm 4 existed
    // only through registration, so the whole algorithm is gone (-22).
    EXPECT_EQ(-23, CipherIsAvailable(3, 6));
    EXPECT_EQ(-22, CipherIsAvailable(4, 1));
    EXPECT_EQ(0, CipherIsAvailable(3, 5)) << "the built-ins stay";
    // Registration works again straight after a shutdown, without another CipherStartup.
    ASSERT_EQ(0, CipherRegister(4, 2, 8, "again", -1, 0, 0, 0));
    EXPECT_EQ(0, CipherIsAvailable(4, 2));
}

TEST_F(CipherLayer, KeyLoadClearsTheIVAndEncryptMakesAFreshOne) {
    const std::uint8_t made[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    CipherFixRandomBytesForTesting(made, 4);
    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 3, 3));
    ASSERT_EQ(0, CipherLoadKey(&context, Key, 14));
    const std::uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(0, CipherLoadIV(&context, iv, 8));
    // The second key load is the step under test: it must make the IV loaded just before unusable.
    ASSERT_EQ(0, CipherLoadKey(&context, Key, 14));

    std::uint8_t buffer[16] = {};
    // Deciphering cannot invent an IV, so it reports -25, whereas enciphering below makes one.
    EXPECT_EQ(-25, CipherDecrypt(&context, buffer, 16));
    ASSERT_EQ(0, CipherEncrypt(&context, buffer, 16));
    // The mode's default is 4; the 8 comes from the earlier CipherLoadIV and outlives the key
    // reload.
    EXPECT_EQ(8, context.IVLength) << "the length of the last IV load stays";
    std::uint8_t out[8] = {};
    ASSERT_EQ(0, CipherReadIV(&context, out));
    const std::uint8_t madeIV[8] = {0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(madeIV, out, 8)) << "the loaded IV, not the chaining value";
    // In CBC the register ends up holding the last cipher block, here bytes 8 to 15 of the buffer,
    // while CipherReadIV still returns the starting IV.
    EXPECT_EQ(0, std::memcmp(buffer + 8, context.Feedback, 8));
    EXPECT_NE(0, std::memcmp(made, context.Feedback, 4));
}

TEST_F(CipherLayer, ShortIVIsExtendedWithZeros) {
    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 3, 3));
    // With the register filled with 0xFF, the four trailing zeros can only come from the load
    // itself.
    std::memset(context.Feedback, 0xFF, sizeof context.Feedback);
    const std::uint8_t iv[4] = {9, 8, 7, 6};
    ASSERT_EQ(0, CipherLoadIV(&context, iv, 4));
    const std::uint8_t expected[8] = {9, 8, 7, 6, 0, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, context.Feedback, 8));
    EXPECT_EQ(0, std::memcmp(expected, context.IV, 8));
}

TEST_F(CipherLayer, LoadingNoIVBytesKeepsTheRegister) {
    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 3, 4));
    ASSERT_EQ(0, CipherLoadKey(&context, Key, 14));
    const std::uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(0, CipherLoadIV(&context, iv, 8));
    std::uint8_t buffer[3] = {};
    ASSERT_EQ(0, CipherEncrypt(&context, buffer, 3));
    // CFB can stop inside a block: three bytes use up three of the eight bytes of keystream, and
    // the position remembers where to go on.
    ASSERT_EQ(3, context.FeedbackPosition);
    std::uint8_t chain[64];
    std::memcpy(chain, context.Feedback, 64);

    // A null IV changes the length and rewinds the position but copies nothing, so both the
    // chaining register and the stored IV keep their old bytes.
    ASSERT_EQ(0, CipherLoadIV(&context, nullptr, 6));
    EXPECT_EQ(6, context.IVLength);
    EXPECT_EQ(0, context.FeedbackPosition);
    EXPECT_EQ(1, context.IVLoaded);
    EXPECT_EQ(0, std::memcmp(chain, context.Feedback, 64));
    EXPECT_EQ(0, std::memcmp(iv, context.IV, 8));
}

// ECB does not chain, yet the layer still insists on a loaded IV for deciphering. Enciphering
// satisfies that by marking an empty IV as loaded, which is why the same Decrypt call fails before
// it and succeeds after it.
TEST_F(CipherLayer, EcbEnciphersWithAnEmptyIVButDoesNotDecipherWithout) {
    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 3, 2));
    ASSERT_EQ(0, CipherLoadKey(&context, Key, 14));
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(-25, CipherDecrypt(&context, buffer, 8));
    EXPECT_EQ(0, CipherEncrypt(&context, buffer, 8));
    EXPECT_EQ(1, context.IVLoaded);
    EXPECT_EQ(0, context.IVLength);
    EXPECT_EQ(0, CipherDecrypt(&context, buffer, 8));
    EXPECT_EQ(std::string(8, '\0'), std::string(buffer, buffer + 8));
}

TEST_F(CipherLayer, DestroyClearsTheContext) {
    CipherContext context;
    ASSERT_EQ(0, CipherCreateContext(&context, 3, 3));
    ASSERT_EQ(0, CipherLoadKey(&context, Key, 14));
    ASSERT_NE(nullptr, context.State);
    ASSERT_EQ(0, CipherDestroyContext(&context));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&context);
    // Compares the whole object, so the marker, the state pointer and the key-dependent fields
    // must all be zero. With the marker gone, further calls give -20.
    EXPECT_EQ(std::string(sizeof context, '\0'), std::string(bytes, bytes + sizeof context));
    EXPECT_EQ(-20, CipherLoadKey(&context, Key, 14));
    EXPECT_EQ(-20, CipherDestroyContext(&context));
}

TEST_F(CipherLayer, RandomRequestsDiffer) {
    std::set<std::array<std::uint8_t, 64>> pools;
    std::set<std::array<std::uint8_t, 4>> prefixes;
    for (int i = 0; i < 100; ++i) {
        std::array<std::uint8_t, 64> bytes{};
        ASSERT_EQ(0, CipherRandomBytes(bytes.data(), 64));
        pools.insert(bytes);
        std::array<std::uint8_t, 4> prefix{};
        // Even four bytes should not repeat: 100 draws form 4950 pairs over 2^32 values, about one
        // chance in 870,000 with a uniform source.
        ASSERT_EQ(0, CipherRandomBytes(prefix.data(), 4));
        prefixes.insert(prefix);
    }
    EXPECT_EQ(100u, pools.size());
    EXPECT_EQ(100u, prefixes.size());
    std::uint8_t one = 0;
    EXPECT_EQ(0, CipherRandomBytes(&one, 0));
    // 64 bytes is the most one request may ask for, as the loop does; 65 is refused.
    EXPECT_EQ(-5, CipherRandomBytes(&one, 65));
}

TEST_F(CipherLayer, FixedRandomBytesForTests) {
    const std::uint8_t fixed[3] = {7, 8, 9};
    CipherFixRandomBytesForTesting(fixed, 3);
    std::uint8_t out[5];
    // The 0xFF filler proves that the bytes beyond the three fixed ones are written as zeros and
    // not skipped.
    std::memset(out, 0xFF, sizeof out);
    ASSERT_EQ(0, CipherRandomBytes(out, 5));
    const std::uint8_t expected[5] = {7, 8, 9, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, out, 5));
    CipherRestoreRandomSourceForTesting();
    ASSERT_EQ(0, CipherRandomBytes(out, 5));
    EXPECT_NE(0, std::memcmp(expected, out, 5));
}

} // namespace
