// What the registry offers before and after the first CipherStartup. This is
// the only test of its program: the registry's state lasts for the process.

#include "cipher_context.h"

#include <gtest/gtest.h>

namespace {

struct AvailabilityCase {
    const char* Name;
    std::int16_t (*Call)();
    std::int16_t Before; // until the first start-up only "3DES-ECB" is reachable
    std::int16_t After;
};

// clang-format off
const AvailabilityCase Cases[] = {
    {"IsAvailable ECB", [] { return CipherIsAvailable(3, 2); }, 0, 0},
    {"IsAvailable CBC", [] { return CipherIsAvailable(3, 3); }, -23, 0},
    {"IsAvailable OFB", [] { return CipherIsAvailable(3, 5); }, -23, 0},
    {"IsAvailable any 3DES", [] { return CipherIsAvailable(3, 0); }, 0, 0},
    {"IsAvailable registered", [] { return CipherIsAvailable(4, 1); }, -22, 0},
    {"Query CBC", [] { CipherInfo info; return CipherQueryCapability(3, 3, &info); }, -23, 0},
    {"Create ECB", [] { CipherContext c; return CipherCreateContext(&c, 3, 2); }, -2, 0},
    {"Create CBC", [] { CipherContext c; return CipherCreateContext(&c, 3, 3); }, -22, 0},
    {"Create CFB", [] { CipherContext c; return CipherCreateContext(&c, 3, 4); }, -22, 0},
    {"Create any 3DES", [] { CipherContext c; return CipherCreateContext(&c, 3, 0); }, -2, 0},
    {"Create nowhere", [] { CipherContext c; return CipherCreateContext(&c, 1, 4); }, -23, -23},
};
// clang-format on

TEST(CipherStartup, LinksTheBuiltInsAndRunsTheirSelfTest) {
    // Registered before start-up: it hangs behind "3DES-OFB", out of reach until then.
    ASSERT_EQ(0, CipherRegister(4, 1, 8, "late", -1, 0, 0, 0));
    for (const AvailabilityCase& row : Cases) {
        EXPECT_EQ(row.Before, row.Call()) << "before: " << row.Name;
    }

    // A context refused for its self-test keeps its capability but gets no marker.
    CipherContext refused;
    ASSERT_EQ(-2, CipherCreateContext(&refused, 3, 2));
    CipherInfo info{};
    EXPECT_EQ(0, CipherQueryContext(&refused, &info));
    EXPECT_STREQ("3DES-ECB", info.Name);
    const std::uint8_t key[7] = {};
    EXPECT_EQ(-20, CipherLoadKey(&refused, key, 7));
    EXPECT_EQ(-20, CipherDestroyContext(&refused));

    ASSERT_EQ(0, CipherStartup());
    for (const AvailabilityCase& row : Cases) {
        EXPECT_EQ(row.After, row.Call()) << "after: " << row.Name;
    }
    ASSERT_EQ(0, CipherStartup()) << "a second start-up links the same chain";
    for (const AvailabilityCase& row : Cases) {
        EXPECT_EQ(row.After, row.Call()) << "again: " << row.Name;
    }
    CipherShutdown();
}

} // namespace
