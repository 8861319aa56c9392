/*
 * Checks how CheckPassword judges a typed password against a data file: a match, a wrong password,
 * or a file that is damaged, missing or unreadable. The first test runs a table over fixture
 * files. The others look at what the call leaves in the caller's buffer and at files made or cut
 * short in a scratch directory.
 */
#include "password_check.h"

#include "data_file_at_path.h"
#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using StorePasswordCheck = ScratchDirTest;

struct CheckCase {
    const char* File; // in tests/data/store
    const char* Typed;
    PasswordCheckOutcome Expected;
};

TEST_F(StorePasswordCheck, AgainstFixtures) {
    const CheckCase cases[] = {
        {"out_of_order.dat", "Sesame", PasswordCheckOutcome::Match},
        {"out_of_order.dat", "sesame", PasswordCheckOutcome::WrongPassword}, // letter case counts
        {"out_of_order.dat", "Sesam", PasswordCheckOutcome::WrongPassword},
        {"out_of_order.dat", "", PasswordCheckOutcome::WrongPassword},
        {"upper_half.dat", "abc", PasswordCheckOutcome::Match}, // padded on both sides
        {"upper_half.dat", "ABC", PasswordCheckOutcome::WrongPassword},
        {"partial_block.dat", "correct horse battery", PasswordCheckOutcome::Match},
        // Same first seven characters, so the same key: only the full comparison tells.
        {"partial_block.dat", "correct horse", PasswordCheckOutcome::WrongPassword},
        {"partial_block.dat", "correct", PasswordCheckOutcome::WrongPassword},
        {"header_only.dat", "Sesame", PasswordCheckOutcome::Match},
        {"short.dat", "Sesame", PasswordCheckOutcome::Damaged},
        {"no_such_file.dat", "Sesame", PasswordCheckOutcome::Missing},
    };
    for (const CheckCase& c : cases) {
        std::array<char, MasterPasswordSize> typed{};
        // Copying at most size - 1 characters leaves the last byte zero from the braces, so the
        // text is always terminated.
        std::strncpy(typed.data(), c.Typed, typed.size() - 1);
        EXPECT_EQ(CheckPassword(FixturePath(c.File), typed).Outcome, c.Expected)
            << c.File << " with \"" << c.Typed << '"';
    }
}

TEST_F(StorePasswordCheck, LeavesThePaddedPassword) {
    std::array<char, MasterPasswordSize> typed{};
    std::memcpy(typed.data(), "abc", 3);
    ASSERT_TRUE(CheckPassword(FixturePath("upper_half.dat"), typed).IsMatch());
    // The padding is written into the caller's own buffer: the bytes of "abc" sum to 294, 294 mod
    // 31 is 15, plus 1 is 0x10, repeated up to seven characters.
    EXPECT_EQ(std::string(typed.data()), "abc\x10\x10\x10\x10");
}

TEST_F(StorePasswordCheck, NeedsAWholeHeaderBlock) {
    std::array<char, MasterPasswordSize> typed{};
    std::memcpy(typed.data(), "Sesame", 6);
    const std::string empty = PathIn("empty.dat");
    WriteBytes(empty, {});
    EXPECT_EQ(CheckPassword(empty, typed).Outcome, PasswordCheckOutcome::Damaged);

    std::vector<std::uint8_t> header = ReadBytes(FixturePath("header_only.dat"));
    // The whole fixture gives a match in the table above, so losing a single byte is what turns
    // the answer to Damaged.
    header.pop_back();
    const std::string cut = PathIn("cut.dat");
    WriteBytes(cut, header);
    EXPECT_EQ(CheckPassword(cut, typed).Outcome, PasswordCheckOutcome::Damaged);

    // A directory exists but cannot be read as a file, which must be told apart from Missing and
    // Damaged, with the system's error number passed on.
    const PasswordCheckResult unreadable = CheckPassword(Directory, typed);
    EXPECT_EQ(unreadable.Outcome, PasswordCheckOutcome::Unreadable);
    EXPECT_EQ(unreadable.Reason.Errno, EISDIR);
}

} // namespace
