// Generated passwords from a random source the test controls: every byte
// that would favour some characters is drawn again, and a source that fails
// leaves nothing behind.

#include "password_generator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Script;
std::size_t Drawn = 0;

bool Scripted(void* data, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = Drawn < Script.size() ? Script[Drawn] : 0;
        ++Drawn;
    }
    return true;
}

bool Failing(void*, std::size_t) {
    return false;
}

std::string Generate(std::size_t length, bool symbols, std::vector<std::uint8_t> script) {
    Script = std::move(script);
    Drawn = 0;
    std::array<char, 32> password;
    password.fill('x');
    EXPECT_TRUE(GeneratePassword(password, length, symbols, Scripted));
    EXPECT_EQ(password[length], '\0');
    return std::string(password.data());
}

TEST(PasswordGenerator, UniformByDrawingAgain) {
    // 94 visible characters: 256 - 256 % 94 = 188, so 188 and up are drawn again.
    EXPECT_EQ(Generate(4, true, {0, 93, 94, 187}), "!~!~");
    EXPECT_EQ(Generate(3, true, {188, 255, 200, 5, 189, 6, 7}), "&'(");
    // 62 letters and digits: 248 and up are drawn again.
    EXPECT_EQ(Generate(4, false, {0, 61, 62, 247}), "A9A9");
    EXPECT_EQ(Generate(2, false, {248, 255, 26, 52}), "a0");
    // At most 31 characters, whatever is asked.
    EXPECT_EQ(Generate(31, true, std::vector<std::uint8_t>(31, 1)), std::string(31, '"'));
}

TEST(PasswordGenerator, AFailingSourceLeavesNothing) {
    std::array<char, 32> password;
    password.fill('x');
    EXPECT_FALSE(GeneratePassword(password, 20, true, Failing));
    EXPECT_EQ(password, (std::array<char, 32>{}));
}

} // namespace
