// The triple-DES capabilities held against published DES answers and against
// two-key EDE answers made with the openssl tool.

#include "cipher_context.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TripleDesKnownAnswers : public ::testing::Test {
protected:
    void SetUp() override { CipherStartup(); }
    void TearDown() override { CipherShutdown(); }

    // Runs one buffer through a fresh context of the given mode.
    static std::vector<std::uint8_t> Run(std::int16_t mode, const std::vector<std::uint8_t>& key,
                                         const std::vector<std::uint8_t>& iv,
                                         std::vector<std::uint8_t> data, bool encrypt) {
        CipherContext context;
        EXPECT_EQ(0, CipherCreateContext(&context, 3, mode));
        EXPECT_EQ(0, CipherLoadKey(&context, key.data(), static_cast<std::int16_t>(key.size())));
        const std::uint8_t none = 0; // ECB loads an empty IV, which is not a missing one
        EXPECT_EQ(0, CipherLoadIV(&context, iv.empty() ? &none : iv.data(),
                                  static_cast<std::int16_t>(iv.size())));
        const auto length = static_cast<std::int16_t>(data.size());
        EXPECT_EQ(0, encrypt ? CipherEncrypt(&context, data.data(), length)
                             : CipherDecrypt(&context, data.data(), length));
        EXPECT_EQ(0, CipherDestroyContext(&context));
        return data;
    }
};

struct DesAnswer {
    const char* Key;
    const char* Plain;
    const char* Cipher;
};

// NBS Special Publication 500-20 (Validating the Correctness of Hardware
// Implementations of the NBS Data Encryption Standard), the variable-plaintext
// known answer test (key 0101010101010101) and the variable-key known answer
// test (plaintext 0000000000000000); the inverse direction is the inverse
// permutation test. Each entry agrees with `openssl enc -des-ecb -nopad`.
const DesAnswer DesAnswers[] = {
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "2000000000000000", "2E8653104F3834EA"},
    {"0101010101010101", "1000000000000000", "4BD388FF6CD81D4F"},
    {"0101010101010101", "0800000000000000", "20B9E767B2FB1456"},
    {"0101010101010101", "0400000000000000", "55579380D77138EF"},
    {"0101010101010101", "0200000000000000", "6CC5DEFAAF04512F"},
    {"0101010101010101", "0100000000000000", "0D9F279BA5D87260"},
    {"0101010101010101", "0080000000000000", "D9031B0271BD5A0A"},
    {"0101010101010101", "0000000080000000", "E943D7568AEC0C5C"},
    {"0101010101010101", "0000000000000080", "2FBC291A570DB5C4"},
    {"0101010101010101", "0000000000000004", "D2FD8867D50D2DFE"},
    {"0101010101010101", "0000000000000002", "06E7EA22CE92708F"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"0180010101010101", "0000000000000000", "2055123350C00858"},
    {"0140010101010101", "0000000000000000", "DF3B99D6577397C8"},
    {"0120010101010101", "0000000000000000", "31FE17369B5288C9"},
    {"0110010101010101", "0000000000000000", "DFDD3CC64DAE1642"},
    {"0108010101010101", "0000000000000000", "178C83CE2B399D94"},
    {"0104010101010101", "0000000000000000", "50F636324A9B7F80"},
    {"0102010101010101", "0000000000000000", "A8468EE3BC18F06D"},
    {"0101800101010101", "0000000000000000", "A2DC9E92FD3CDE92"},
    {"0101400101010101", "0000000000000000", "CAC09F797D031287"},
    {"0101018001010101", "0000000000000000", "5199C29A52C9F059"},
    {"0101010180010101", "0000000000000000", "19D032E64AB0BD8B"},
    {"0101010101800101", "0000000000000000", "8638809E878787A0"},
    {"0101010101018001", "0000000000000000", "D1399712F99BF02E"},
    {"0101010101010201", "0000000000000000", "AE8E5CAA3CA04E85"},
};

// With both DES keys equal, encrypt-decrypt-encrypt is single DES. For a DES key
// k0..k7 whose bytes 0 and 7 hold no key bits, the 14-byte key k0..k7 k1..k6
// makes both windows (bytes 0..7 and 7..14) equal to k, parity bits aside.
TEST_F(TripleDesKnownAnswers, PublishedDesTablesThroughEqualKeys) {
    for (const DesAnswer& answer : DesAnswers) {
        SCOPED_TRACE(answer.Key);
        const std::vector<std::uint8_t> des = FromHex(answer.Key);
        std::vector<std::uint8_t> key(des.begin(), des.end());
        key.insert(key.end(), des.begin() + 1, des.begin() + 7);
        ASSERT_EQ(14u, key.size());
        EXPECT_EQ(answer.Cipher, ToHex(Run(2, key, {}, FromHex(answer.Plain), true)));
        EXPECT_EQ(answer.Plain, ToHex(Run(2, key, {}, FromHex(answer.Cipher), false)));
    }
}

struct EdeAnswer {
    std::int16_t Mode;
    const char* Key; // as loaded into the context
    const char* IV;
    const char* Plain;
    const char* Cipher;
};

// Plaintexts: "The quick brown fox jumps over t" (32 bytes) and "The quick brown fox jumps" (25).
constexpr const char* Text32 = "54686520717569636B2062726F776E20666F78206A756D7073206F7665722074";
constexpr const char* Text25 = "54686520717569636B2062726F776E20666F78206A756D7073";

// From the openssl tool, whose -K is DES key 1 followed by DES key 2:
//   14-byte key 0123456789ABCDEF1032547698BA: DES key 1 = 0123456789ABCDEF,
//   DES key 2 = EF1032547698BA00, so  K=0123456789ABCDEFEF1032547698BA00  and
//     openssl enc -des-ede     -nopad -K $K                     -provider legacy -provider default
//     openssl enc -des-ede-cbc -nopad -K $K -iv 1234567800000000 -provider legacy -provider default
//     openssl enc -des-ede-cfb        -K $K -iv 1234567800000000 -provider legacy -provider default
//     openssl enc -des-ede-ofb        -K $K -iv 1234567800000000 -provider legacy -provider default
//   7-byte key "secret7" (73656372657437): DES key 1 = 7365637265743700, DES key 2 = zero,
//   the same commands with K=73656372657437000000000000000000 and -iv 0A0B0C0D0E0F1011.
const EdeAnswer EdeAnswers[] = {
    {2, "0123456789ABCDEF1032547698BA", "", Text32,
     "0E9B3FBDF6219245B105E1A9A5ED8F52CF6EE37A8B8A52A994229F0C11894BC3"},
    {3, "0123456789ABCDEF1032547698BA", "12345678", Text32,
     "15794737053F0676665294736B290349B7B5DEF3C1EEEADFD2143F286CEAB46E"},
    {4, "0123456789ABCDEF1032547698BA", "12345678", Text25,
     "C47BFF3FD1BB528DF1F436CD3B4CEE17462791A5EA2E29ED11"},
    {5, "0123456789ABCDEF1032547698BA", "12345678", Text25,
     "C47BFF3FD1BB528D1E3F803892ECFD44F42C045DC3FEE00BB3"},
    {2, "73656372657437", "", Text32,
     "AE299852E846DC78EC14A0992157B0D623C57F03094432C11762968BA7271DD1"},
    {3, "73656372657437", "0A0B0C0D0E0F1011", Text32,
     "1D3801E68FC915B56D10176F4EDD9C3EB9CAAA81B617A4B8645282C4622B36B5"},
    {4, "73656372657437", "0A0B0C0D0E0F1011", Text25,
     "D29242CB46FB243D878FA4900B20DDF893B3ED3FB45025A3B2"},
    {5, "73656372657437", "0A0B0C0D0E0F1011", Text25,
     "D29242CB46FB243D5C6860C3975A4F9A8C7A48B95E189CDB30"},
};

TEST_F(TripleDesKnownAnswers, TwoKeyEdeAsTheOpensslTool) {
    for (const EdeAnswer& answer : EdeAnswers) {
        SCOPED_TRACE(testing::Message() << "mode " << answer.Mode << " key " << answer.Key);
        const auto key = FromHex(answer.Key);
        const auto iv = FromHex(answer.IV);
        EXPECT_EQ(answer.Cipher, ToHex(Run(answer.Mode, key, iv, FromHex(answer.Plain), true)));
        EXPECT_EQ(answer.Plain, ToHex(Run(answer.Mode, key, iv, FromHex(answer.Cipher), false)));
    }
}

} // namespace
