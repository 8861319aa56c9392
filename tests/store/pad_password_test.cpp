#include "pad_password.h"

#include "master_password.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct PadCase {
    std::string Typed;
    std::string Padded; // the text PadPassword leaves; index 7 is then zero when padded
};

// Fill byte = (sum of the unsigned bytes, 16 bits) mod 31 + 1, worked out by hand.
TEST(StorePadPassword, Table) {
    const PadCase cases[] = {
        {"", std::string(7, '\x01')},                             // S = 0
        {"a", "a" + std::string(6, '\x05')},                      // S = 97, 97 mod 31 = 4
        {"abc", "abc" + std::string(4, '\x10')},                  // S = 294, 294 mod 31 = 15
        {"abcde", "abcde" + std::string(2, '\x1F')},              // S = 495, 495 mod 31 = 30
        {"\xE9t\xE9", "\xE9t\xE9" + std::string(4, '\x19')},      // S = 582 -> 25
        {"\xFF\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\xFF\xFF\x05\x05"}, // S = 1275 -> 5
        {"abcdef", "abcdef"}, // six characters: the threshold, left alone
        {"abcdefg", "abcdefg"},
        {"correct horse", "correct horse"},
    };
    for (const PadCase& c : cases) {
        char buffer[MasterPasswordSize];
        std::memset(buffer, 0xAA, sizeof buffer); // junk behind the terminator
        std::memcpy(buffer, c.Typed.c_str(), c.Typed.size() + 1);
        PadPassword(buffer);
        EXPECT_EQ(std::string(buffer), c.Padded) << "typed \"" << c.Typed << '"';
        const std::size_t untouchedFrom = c.Typed.size() < 6 ? 8 : c.Typed.size() + 1;
        for (std::size_t i = untouchedFrom; i < sizeof buffer; ++i) {
            EXPECT_EQ(static_cast<unsigned char>(buffer[i]), 0xAA) << "byte " << i;
        }
    }
}

} // namespace
