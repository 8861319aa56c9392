#include "account_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

struct OrderCase {
    const char* First;
    const char* Second;
    int Expected; // sign of CompareAccounts(First, Second)
};

int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Account field of exactly 32 bytes holding `text` and zeros behind it.
std::unique_ptr<char[]> Field(const char* text) {
    auto field = std::make_unique<char[]>(32);
    std::strncpy(field.get(), text, 31);
    return field;
}

TEST(StoreAccountOrder, ByteRuleTable) {
    const OrderCase cases[] = {
        {"ab", "abc", -1}, // a text that ends first sorts first
        {"a1", "aa", -1},  // digits before letters
        {"a b", "a1", -1}, // space and punctuation before digits
        {"a/", "a0", -1},  // the slash is the last sign before the digits
        {"a9", "a:", -1},  // colon to at sign between digits and letters
        {"a@", "aA", -1},
        {"a_b", "az", 1}, // underscore after every letter
        {"a[", "aZ", 1},
        {"a{", "a_", 1}, // braces after the underscore
        {"a`", "a{", -1},
        {"a~", "a\x7F", -1},
        {"MAIL", "Mail", 0}, // only letter case differs: equal keys
        {"mail", "MAIL", 0},
        {"Alpha", "beta", -1},
        {"", "0", -1},         // an empty name sorts before every other
        {"a\x80", "a\x7F", 1}, // the upper half after everything else
        {"a\xE9", "az", 1},
        {"a\xE9", "a~", 1},
        {"\xC9t\xC9", "\xE9t\xE9", -1}, // upper-half letters keep their case: different keys
        {"\xE9", "\xE9", 0},
        {"\x01", " ", -1}, // control characters by code value
    };
    for (const OrderCase& c : cases) {
        auto a = Field(c.First);
        auto b = Field(c.Second);
        EXPECT_EQ(Sign(CompareAccounts(a.get(), b.get())), c.Expected)
            << '"' << c.First << "\" vs \"" << c.Second << '"';
        EXPECT_EQ(Sign(CompareAccounts(b.get(), a.get())), -c.Expected)
            << '"' << c.Second << "\" vs \"" << c.First << '"';
    }
}

TEST(StoreAccountOrder, FieldWithoutTerminatorIsReadToItsWidthOnly) {
    // Heap fields of exactly 32 bytes: a read past them is caught by the sanitizer build.
    auto a = std::make_unique<char[]>(32);
    auto b = std::make_unique<char[]>(32);
    std::memset(a.get(), 'x', 32);
    std::memset(b.get(), 'X', 32);
    EXPECT_EQ(CompareAccounts(a.get(), b.get()), 0);
    b[31] = 'Y';
    EXPECT_LT(CompareAccounts(a.get(), b.get()), 0);
}

} // namespace
