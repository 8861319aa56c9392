// The result codes of the cipher-context layer, one row per check, in the
// order the operations make their checks.

#include "cipher_context.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A set of contexts in the states the checks tell apart; every row gets its own.
struct Contexts {
    // Passes the marker check but has neither key nor IV, so the rows reach the later checks: a
    // 4-byte key gives the length code -6, and Encrypt gives -24 for the missing key.
    CipherContext Fresh;    // "3DES-CBC", no key
    // Left without an IV on purpose: enciphering 16 bytes succeeds, because the layer makes an IV
    // itself, while Decrypt and ReadIV give -25. Rows that must get past the IV check load one
    // inside their own call.
    CipherContext Keyed;    // "3DES-CBC" with a 14-byte key, no IV
    // The ECB record allows IV lengths from 0 to 0: a single byte is refused with -6 and an empty
    // IV is accepted.
    CipherContext Ecb;      // "3DES-ECB", no key
    // Must read as having no marker and no key, since the rows expect -20 and -24 from it. The
    // Create rows also use it as their target.
    CipherContext Cleared;  // never created
    // Answers like Cleared in these rows: -20 from QueryContext and DestroyContext, -24 from
    // Encrypt. After a failed creation there is nothing to destroy.
    CipherContext Dead;     // creation failed: no capability, no marker
    // Shows the order of the checks. It has a key, so Encrypt gets past the key check and stops at
    // the marker with -20; Cleared lacks both and stops earlier with -24.
    CipherContext Unmarked; // keyed, then its marker lost
    // Fourteen bytes is the longest key accepted, and rows with a smaller length use a prefix. The
    // 15-byte row names a length past the end of this array, so the length has to be refused
    // before the key is read.
    std::uint8_t Key[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    // Eight bytes is the longest IV, and the 9-byte row relies on the same early refusal. Passing
    // null instead of this array is accepted by LoadIV, yet ReadIV on Keyed still gives -25
    // afterwards.
    std::uint8_t IV[8] = {};
    // Two blocks of 8 bytes. CBC takes whole blocks only, so 16 passes and 12, a block and a half,
    // gives -6.
    std::uint8_t Buffer[16] = {};
    std::uint8_t Out[8] = {};
    CipherInfo Info{};
    // The CreateEx rows pass its address or null. Null together with mode 8 gives -6 and not -7,
    // so the mode is checked before this pointer.
    std::int16_t Parameter = 2;

    // Set-up only, Dead failing on purpose: each case checks the codes it is about.
    Contexts() {
        static_cast<void>(CipherCreateContext(&Fresh, 3, 3));
        static_cast<void>(CipherCreateContext(&Keyed, 3, 3));
        // Key already has its bytes here, because default member initializers run before the
        // constructor body.
        static_cast<void>(CipherLoadKey(&Keyed, Key, 14));
        static_cast<void>(CipherCreateContext(&Ecb, 3, 2));
        // Both numbers are in range, but no built-in record has algorithm 1, so creation fails at
        // the lookup and not at the argument checks.
        static_cast<void>(CipherCreateContext(&Dead, 1, 4));
        static_cast<void>(CipherCreateContext(&Unmarked, 3, 3));
        static_cast<void>(CipherLoadKey(&Unmarked, Key, 14));
        // Has to follow the key load, which refuses a context without a marker.
        Unmarked.Marker = 0;
    }
    // A destructor's body runs before the members are destroyed, so the marker is back in place by
    // the time Unmarked itself goes.
    ~Contexts() { Unmarked.Marker = CipherContextMarker; } // so its state is released
};

// One call and the code it must return. The codes from -4 down mostly give the position of the bad
// argument: -4 is the first, -5 the second, and so on to -11 for the eighth argument of
// CipherRegister. QueryContext is an exception, as its missing second argument gives -6.
struct ErrorCase {
    const char* Name;
    // The lambdas capture nothing, so they convert to plain function pointers. Taking the contexts
    // by reference lets a row do a step of its own first, such as loading an IV before Decrypt so
    // that the length check is reached.
    std::int16_t (*Call)(Contexts& c);
    // Codes from -20 on describe state, not arguments: -20 for no marker, -24 for no key, -25 for
    // no IV. With -22 and -23 the meaning depends on the call: lookups give -22 when the whole
    // algorithm is unknown and -23 when only its mode is, and creation gives them the other way
    // round.
    std::int16_t Code;
};

// clang-format off
const ErrorCase ErrorCases[] = {
    // Availability after start-up.
    {"IsAvailable algorithm -1", [](Contexts&) { return CipherIsAvailable(-1, 0); }, -4},
    {"IsAvailable algorithm 6", [](Contexts&) { return CipherIsAvailable(6, 0); }, -4},
    {"IsAvailable mode -1", [](Contexts&) { return CipherIsAvailable(3, -1); }, -5},
    {"IsAvailable mode 8", [](Contexts&) { return CipherIsAvailable(3, 8); }, -5},
    {"IsAvailable 3DES-CBC", [](Contexts&) { return CipherIsAvailable(3, 3); }, 0},
    {"IsAvailable any 3DES", [](Contexts&) { return CipherIsAvailable(3, 0); }, 0},
    {"IsAvailable algorithm nowhere", [](Contexts&) { return CipherIsAvailable(1, 4); }, -22},
    {"IsAvailable mode missing", [](Contexts&) { return CipherIsAvailable(3, 6); }, -23},
    {"AlgorithmIsAvailable 3", [](Contexts&) { return CipherAlgorithmIsAvailable(3); }, 0},
    {"AlgorithmIsAvailable 0", [](Contexts&) { return CipherAlgorithmIsAvailable(0); }, -22},
    {"AlgorithmIsAvailable 6", [](Contexts&) { return CipherAlgorithmIsAvailable(6); }, -4},
    {"QueryCapability algorithm", [](Contexts& c) { return CipherQueryCapability(6, 3, &c.Info); }, -4},
    {"QueryCapability mode", [](Contexts& c) { return CipherQueryCapability(3, 8, &c.Info); }, -5},
    {"QueryCapability no info", [](Contexts&) { return CipherQueryCapability(3, 3, nullptr); }, -6},
    {"QueryCapability algorithm nowhere", [](Contexts& c) { return CipherQueryCapability(1, 4, &c.Info); }, -22},
    {"QueryCapability mode missing", [](Contexts& c) { return CipherQueryCapability(3, 6, &c.Info); }, -23},
    {"QueryContext no context", [](Contexts& c) { return CipherQueryContext(nullptr, &c.Info); }, -4},
    {"QueryContext never created", [](Contexts& c) { return CipherQueryContext(&c.Cleared, &c.Info); }, -20},
    {"QueryContext failed creation", [](Contexts& c) { return CipherQueryContext(&c.Dead, &c.Info); }, -20},
    {"QueryContext no info", [](Contexts& c) { return CipherQueryContext(&c.Fresh, nullptr); }, -6},
    {"QueryContext", [](Contexts& c) { return CipherQueryContext(&c.Fresh, &c.Info); }, 0},

    // Creation uses the opposite pair of "not available" codes.
    {"Create no context", [](Contexts&) { return CipherCreateContext(nullptr, 3, 3); }, -4},
    {"Create algorithm", [](Contexts& c) { return CipherCreateContext(&c.Cleared, 6, 3); }, -5},
    {"Create mode", [](Contexts& c) { return CipherCreateContext(&c.Cleared, 3, 8); }, -6},
    {"Create algorithm nowhere", [](Contexts& c) { return CipherCreateContext(&c.Cleared, 1, 4); }, -23},
    {"Create mode missing", [](Contexts& c) { return CipherCreateContext(&c.Cleared, 3, 6); }, -22},
    {"Create", [](Contexts& c) { return CipherCreateContext(&c.Cleared, 3, 5); }, 0},
    {"CreateEx mode before parameter", [](Contexts& c) { return CipherCreateContextEx(&c.Cleared, 3, 8, nullptr); }, -6},
    {"CreateEx no parameter", [](Contexts& c) { return CipherCreateContextEx(&c.Cleared, 3, 3, nullptr); }, -7},
    {"CreateEx algorithm nowhere", [](Contexts& c) { return CipherCreateContextEx(&c.Cleared, 1, 4, &c.Parameter); }, -23},
    {"CreateEx", [](Contexts& c) { return CipherCreateContextEx(&c.Cleared, 3, 3, &c.Parameter); }, 0},
    {"Destroy no context", [](Contexts&) { return CipherDestroyContext(nullptr); }, -4},
    {"Destroy never created", [](Contexts& c) { return CipherDestroyContext(&c.Cleared); }, -20},
    {"Destroy failed creation", [](Contexts& c) { return CipherDestroyContext(&c.Dead); }, -20},
    {"Destroy", [](Contexts& c) { return CipherDestroyContext(&c.Fresh); }, 0},

    // Keys: 5 to 14 bytes.
    {"LoadKey no context", [](Contexts& c) { return CipherLoadKey(nullptr, c.Key, 7); }, -4},
    {"LoadKey no key", [](Contexts& c) { return CipherLoadKey(&c.Fresh, nullptr, 7); }, -5},
    {"LoadKey no key before marker", [](Contexts& c) { return CipherLoadKey(&c.Cleared, nullptr, 7); }, -5},
    {"LoadKey never created", [](Contexts& c) { return CipherLoadKey(&c.Cleared, c.Key, 7); }, -20},
    {"LoadKey 4 bytes", [](Contexts& c) { return CipherLoadKey(&c.Fresh, c.Key, 4); }, -6},
    {"LoadKey 15 bytes", [](Contexts& c) { return CipherLoadKey(&c.Fresh, c.Key, 15); }, -6},
    {"LoadKey -1 bytes", [](Contexts& c) { return CipherLoadKey(&c.Fresh, c.Key, -1); }, -6},
    {"LoadKey 5 bytes", [](Contexts& c) { return CipherLoadKey(&c.Fresh, c.Key, 5); }, 0},
    {"LoadKey 14 bytes", [](Contexts& c) { return CipherLoadKey(&c.Fresh, c.Key, 14); }, 0},

    // IVs: 2 to 8 bytes for CBC, none for ECB; a missing IV is allowed.
    {"LoadIV no context", [](Contexts& c) { return CipherLoadIV(nullptr, c.IV, 4); }, -4},
    {"LoadIV never created", [](Contexts& c) { return CipherLoadIV(&c.Cleared, c.IV, 4); }, -20},
    {"LoadIV 1 byte", [](Contexts& c) { return CipherLoadIV(&c.Fresh, c.IV, 1); }, -6},
    {"LoadIV 9 bytes", [](Contexts& c) { return CipherLoadIV(&c.Fresh, c.IV, 9); }, -6},
    {"LoadIV no bytes", [](Contexts& c) { return CipherLoadIV(&c.Fresh, nullptr, 4); }, 0},
    {"LoadIV ECB 1 byte", [](Contexts& c) { return CipherLoadIV(&c.Ecb, c.IV, 1); }, -6},
    {"LoadIV ECB empty", [](Contexts& c) { return CipherLoadIV(&c.Ecb, c.IV, 0); }, 0},
    {"ReadIV no context", [](Contexts& c) { return CipherReadIV(nullptr, c.Out); }, -4},
    {"ReadIV no out", [](Contexts& c) { return CipherReadIV(&c.Fresh, nullptr); }, -5},
    {"ReadIV never created", [](Contexts& c) { return CipherReadIV(&c.Cleared, c.Out); }, -20},
    {"ReadIV no IV", [](Contexts& c) { return CipherReadIV(&c.Keyed, c.Out); }, -25},
    {"ReadIV after loading none", [](Contexts& c) { static_cast<void>(CipherLoadIV(&c.Keyed, nullptr, 4)); return CipherReadIV(&c.Keyed, c.Out); }, -25},

    // Enciphering: the key check comes before the marker check.
    {"Encrypt no context", [](Contexts& c) { return CipherEncrypt(nullptr, c.Buffer, 8); }, -4},
    {"Encrypt no buffer", [](Contexts& c) { return CipherEncrypt(&c.Keyed, nullptr, 8); }, -5},
    {"Encrypt length -1", [](Contexts& c) { return CipherEncrypt(&c.Keyed, c.Buffer, -1); }, -6},
    {"Encrypt no key", [](Contexts& c) { return CipherEncrypt(&c.Fresh, c.Buffer, 8); }, -24},
    {"Encrypt never created", [](Contexts& c) { return CipherEncrypt(&c.Cleared, c.Buffer, 8); }, -24},
    {"Encrypt failed creation", [](Contexts& c) { return CipherEncrypt(&c.Dead, c.Buffer, 8); }, -24},
    {"Encrypt keyed, no marker", [](Contexts& c) { return CipherEncrypt(&c.Unmarked, c.Buffer, 8); }, -20},
    {"Encrypt CBC 12 bytes", [](Contexts& c) { return CipherEncrypt(&c.Keyed, c.Buffer, 12); }, -6},
    {"Encrypt CBC 16 bytes", [](Contexts& c) { return CipherEncrypt(&c.Keyed, c.Buffer, 16); }, 0},
    {"Decrypt no context", [](Contexts& c) { return CipherDecrypt(nullptr, c.Buffer, 8); }, -4},
    {"Decrypt no buffer", [](Contexts& c) { return CipherDecrypt(&c.Keyed, nullptr, 8); }, -5},
    {"Decrypt length -1", [](Contexts& c) { return CipherDecrypt(&c.Keyed, c.Buffer, -1); }, -6},
    {"Decrypt no key", [](Contexts& c) { return CipherDecrypt(&c.Fresh, c.Buffer, 8); }, -24},
    {"Decrypt keyed, no marker", [](Contexts& c) { return CipherDecrypt(&c.Unmarked, c.Buffer, 8); }, -20},
    {"Decrypt no IV", [](Contexts& c) { return CipherDecrypt(&c.Keyed, c.Buffer, 8); }, -25},
    {"Decrypt CBC 12 bytes", [](Contexts& c) { static_cast<void>(CipherLoadIV(&c.Keyed, c.IV, 8)); return CipherDecrypt(&c.Keyed, c.Buffer, 12); }, -6},
    {"Decrypt CBC 16 bytes", [](Contexts& c) { static_cast<void>(CipherLoadIV(&c.Keyed, c.IV, 8)); return CipherDecrypt(&c.Keyed, c.Buffer, 16); }, 0},

    // Registering.
    {"Register algorithm", [](Contexts&) { return CipherRegister(6, 1, 8, "x", -1, 0, 0, 0); }, -4},
    {"Register mode", [](Contexts&) { return CipherRegister(1, 8, 8, "x", -1, 0, 0, 0); }, -5},
    {"Register block size", [](Contexts&) { return CipherRegister(1, 1, -1, "x", -1, 0, 0, 0); }, -6},
    {"Register no name", [](Contexts&) { return CipherRegister(1, 1, 8, nullptr, -1, 0, 0, 0); }, -7},
    {"Register extra -2", [](Contexts&) { return CipherRegister(1, 1, 8, "x", -2, 0, 0, 0); }, -8},
    {"Register extra 1001", [](Contexts&) { return CipherRegister(1, 1, 8, "x", 1001, 0, 0, 0); }, -8},
    {"Register key minimum", [](Contexts&) { return CipherRegister(1, 1, 8, "x", -1, -1, 0, 0); }, -9},
    {"Register key default", [](Contexts&) { return CipherRegister(1, 1, 8, "x", -1, 4, 3, 8); }, -10},
    {"Register key maximum", [](Contexts&) { return CipherRegister(1, 1, 8, "x", -1, 4, 8, 7); }, -11},
    {"Register key maximum past the key field", [](Contexts&) { return CipherRegister(1, 1, 8, "x", -1, 0, 0, 513); }, -11},
    {"Register", [](Contexts&) { return CipherRegister(1, 1, 0, "x", 1000, 0, 0, 512); }, 0},
};
// clang-format on

class CipherErrorCodes : public ::testing::Test {
protected:
    void SetUp() override { CipherStartup(); }
    // Repeats the shutdown at the end of the loop body, which does no harm: nothing is registered
    // by then and the built-in records stay.
    void TearDown() override { CipherShutdown(); }
};

TEST_F(CipherErrorCodes, EveryCheckGivesItsCode) {
    for (const ErrorCase& row : ErrorCases) {
        // Built anew for each row because rows change what they are given. With shared contexts,
        // "Encrypt CBC 16 bytes" would leave an IV in Keyed, and the later "Decrypt no IV" row
        // would no longer give -25.
        Contexts contexts;
        // EXPECT rather than ASSERT, so one wrong code does not hide the rows after it; the name
        // tells which row failed.
        EXPECT_EQ(row.Code, row.Call(contexts)) << row.Name;
        // Keeps the rows independent of their order. A record left for algorithm 1 would make that
        // algorithm known, and a lookup of algorithm 1 with mode 4 would then give -23 instead of
        // -22. The built-in records survive, so the next pass can create its contexts without
        // another CipherStartup. The contexts of this pass are destroyed only after this call, at
        // the closing brace.
        CipherShutdown(); // drop what a row registered
    }
}

} // namespace
