// The strength estimate: zxcvbn-c's bits, the words for them, the entry's own
// names counted as guesses, and the part of a master password that is the key.

#include "strength.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "pad_password.h"

namespace {

struct StrengthCase {
    const char* Password;
    StrengthClass Expected;
};

TEST(Strength, CommonPasswordsArePoorRandomOnesExcellent) {
    const StrengthCase cases[] = {
        {"", StrengthClass::Poor},
        {"password", StrengthClass::Poor},
        {"qwertyu", StrengthClass::Poor},
        {"Sesame", StrengthClass::Poor},
        {"Tr0ub4dor&3", StrengthClass::Weak},
        {"k#9Lp2!qZx", StrengthClass::Good},
        {"aB3$kL9@pQ7&mN2*xR5!", StrengthClass::Excellent},
    };
    for (const StrengthCase& c : cases) {
        SCOPED_TRACE(c.Password);
        const StrengthEstimate estimate = EstimateStrength(c.Password);
        EXPECT_EQ(estimate.Class, c.Expected) << estimate.Bits;
        EXPECT_EQ(estimate.IsWeak(),
                  c.Expected == StrengthClass::Poor || c.Expected == StrengthClass::Weak);
    }
    EXPECT_EQ(StrengthText(EstimateStrength("password")), "0 bits, poor");
}

TEST(Strength, TheEntrysOwnNamesAreGuessedFirst) {
    const StrengthEstimate alone = EstimateStrength("jo.bloggs1972");
    const std::array<std::string_view, 2> names = {"Bank", "jo.bloggs1972"};
    const StrengthEstimate named = EstimateStrength("jo.bloggs1972", names);
    EXPECT_LT(named.Bits, alone.Bits);
    EXPECT_EQ(named.Class, StrengthClass::Poor);
}

TEST(Strength, TheKeyIsTheFirstSevenTypedCharacters) {
    EXPECT_EQ(MasterKeyCharacters(std::string_view("correcthorse\0\0\0", 15)), "correct");
    EXPECT_EQ(MasterKeyCharacters(std::string_view("secret\0", 7)), "secret");
    // A short password padded as the file stores it: the filler adds nothing.
    std::array<char, 32> padded{};
    std::strcpy(padded.data(), "abc");
    PadPassword(padded.data());
    ASSERT_EQ(std::strlen(padded.data()), 7u);
    EXPECT_EQ(MasterKeyCharacters(std::string_view(padded.data(), padded.size())), "abc");
}

} // namespace
