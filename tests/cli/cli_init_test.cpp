// wardlock-cli init: the first data file, as the welcome dialog writes it,
// read back by the openssl tool; and every refusal, which writes nothing.

#include "cli_harness.h"
#include "openssl_unseal.h"

#include <gmock/gmock.h>

#include <unistd.h>

#include <filesystem>

using ::testing::HasSubstr;

namespace {

// Runs the built wardlock-cli init in scratch directories and judges it by exit code, both outputs
// and what is left on disk. The success test takes a new directory for each case, has HeaderOnly
// open the result without Wardlock's own reader, then lists the file through the CLI. The refusal
// tests go through Run in the fixture's directory, which gtest makes anew for each test, and
// compare its whole listing, so a stray file fails them as surely as a wrong message.
class CliInit : public ::testing::Test {
protected:
    CliRun Run(const std::vector<std::string>& args, const std::string& input = "") {
        return RunTool(Dir.Dir(), args, input);
    }
    ScratchDir Dir;
};

// The header block holds the padded password and zeros, as the dialog seals it.
::testing::AssertionResult HeaderOnly(const std::string& path, const std::string& padded) {
    // The size comes first: a file with no entries is exactly one block, so anything longer or
    // shorter fails before it is unsealed.
    const std::vector<std::uint8_t> file = ReadBytes(path);
    if (file.size() != DataBlockSize) {
        return ::testing::AssertionFailure() << path << " holds " << file.size() << " bytes";
    }
    // Unsealing takes the padded form, not what was typed: for "abc" that is the seven bytes abc
    // and four times 0x10.
    const std::vector<std::uint8_t> plain = OpensslUnseal(file, padded);
    std::vector<std::uint8_t> expected(368, 0);
    // A char such as \xE9 may be negative, but converting it to uint8_t wraps it back to 0xE9.
    // `padded` must fit in the 368 bytes; the longest here has 16.
    std::copy(padded.begin(), padded.end(), expected.begin());
    // Comparing whole vectors also checks the length and that every byte after the password is
    // zero.
    if (plain != expected) {
        return ::testing::AssertionFailure()
               << "the header unseals to " << ::testing::PrintToString(plain);
    }
    // RunTool's default umask of 022 would leave 0644 of a plain 0666 creation, so 0600 has to
    // come from the program itself.
    if (ModeOf(path) != 0600u) {
        return ::testing::AssertionFailure() << "its mode is " << std::oct << ModeOf(path);
    }
    return ::testing::AssertionSuccess();
}

TEST_F(CliInit, CreatesTheFileTheWelcomeDialogWould) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Typed;
        std::string File;
        std::string Padded;   // what the header block stores
        std::string Estimate; // of the key, its first seven characters; a poor one is warned of
    };
    // "abc": 97 + 98 + 99 = 294, 294 mod 31 + 1 = 16, up to seven characters.
    const Case cases[] = {
        {"a short password is padded",
         {"init"},
         "abc",
         "pass.dat",
         "abc\x10\x10\x10\x10",
         "2 bits, poor"},
        {"six characters are not padded",
         {"init"},
         "Sesame",
         "pass.dat",
         "Sesame",
         "11 bits, poor"},
        {"a UTF-8 password is stored in Windows-1252",
         {"init"},
         "n\u00e9w-caf\u00e9",
         "pass.dat",
         "n\xE9w-caf\xE9",
         "50 bits, weak"},
        {"-f after the command",
         {"init", "-f", "other.dat"},
         "Sesame",
         "other.dat",
         "Sesame",
         "11 bits, poor"},
        {"what follows the seventh character adds nothing",
         {"init"},
         "Kq7#vZp and more",
         "pass.dat",
         "Kq7#vZp and more",
         "45 bits, weak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Most cases create pass.dat, and init refuses a path that exists, so they cannot share
        // the fixture's directory.
        ScratchDir dir;
        const CliRun run = RunTool(dir.Dir(), c.Args, c.Typed + "\n" + c.Typed + "\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, c.File + " is created, sealed under the new master password\n" +
                               "master password key (its first 7 characters): " + c.Estimate +
                               "\n");
        if (c.Estimate.ends_with("poor")) {
            EXPECT_TRUE(OneErrorLine(run, "the new master password is weak: the 7 characters "
                                          "that make its key are easy to guess; choose 7 that "
                                          "are not a word, a name or a pattern"));
        } else {
            // Only a "poor" estimate is warned of; one rated "weak", such as 45 bits, leaves
            // standard error empty.
            EXPECT_EQ(run.Err, "");
        }
        EXPECT_TRUE(HeaderOnly(dir.Path(c.File), c.Padded));
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{c.File});
        // Here the password is given as typed, so list must arrive at the same padded or converted
        // form by itself. With no entries it succeeds and prints nothing.
        const CliRun list = RunTool(dir.Dir(), {"list", "-f", c.File}, c.Typed + "\n");
        EXPECT_EQ(list.Exit, 0) << list.Err;
        EXPECT_EQ(list.Out, "");
        // -q: no summary, the estimate with it; a warning stays.
        const CliRun quiet =
            RunTool(dir.Dir(), {"init", "-f", "quiet.dat", "-q"}, c.Typed + "\n" + c.Typed + "\n");
        EXPECT_EQ(quiet.Out, "");
        EXPECT_EQ(quiet.Err, run.Err);
    }
}

TEST_F(CliInit, RefusalsWriteNothing) {
    struct Case {
        const char* Name;
        std::string Input;
        std::string Err;
    };
    // Which message wins depends on which line is empty: an empty second line asks for
    // confirmation, an empty first one before "abc" is a mismatch. The 32 x's are one over the
    // limit.
    const Case cases[] = {
        {"both empty", "\n\n", "the new password must not be empty"},
        {"the second empty", "abc\n\n", "the new password must be given twice for confirmation"},
        {"an empty password, then another", "\nabc\n", "the new passwords do not match"},
        {"a mismatch", "abc\nabd\n", "the new passwords do not match"},
        {"the same letters, another case", "Sesame\nsesame\n", "the new passwords do not match"},
        {"one line only", "abc\n", "no password was given"},
        {"too long", std::string(32, 'x') + "\n" + std::string(32, 'x') + "\n",
         "longer than 31 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliRun run = Run({"init"}, c.Input);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_TRUE(OneErrorLine(run, c.Err));
        // Checked after each case, so a file left behind is reported under the case that made it.
        EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{});
    }
}

// An existing file, or anything else at the path, is never replaced, and the
// password is not even asked for.
TEST_F(CliInit, NeverReplacesAFile) {
    WriteText(Dir.Path("pass.dat"), "not a data file");
    // A check that follows links would find nothing at dangling.dat and could create nowhere.dat
    // through it; the link itself has to count as existing.
    ASSERT_EQ(::symlink("nowhere.dat", Dir.Path("dangling.dat").c_str()), 0);
    std::filesystem::create_directory(Dir.Path("folder.dat"));
    for (const char* file : {"pass.dat", "dangling.dat", "folder.dat"}) {
        SCOPED_TRACE(file);
        // Two matching passwords are supplied, so the refusal can only come from what is at the
        // path.
        const CliRun run = Run({"-f", file, "init"}, "Sesame\nSesame\n");
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(OneErrorLine(
            run, std::string(file) + " already exists; init never replaces a file, and nothing "
                                     "was written"));
    }
    EXPECT_EQ(ReadText(Dir.Path("pass.dat")), "not a data file");
    EXPECT_FALSE(Exists(Dir.Path("nowhere.dat")));
    EXPECT_EQ(Listing(Dir.Dir()),
              (std::vector<std::string>{"dangling.dat", "folder.dat", "pass.dat"}));
}

// Every other command names init when the file is missing.
TEST_F(CliInit, AMissingFileNamesInit) {
    // The message is expected to hold the directory with its symbolic links resolved, which the
    // scratch path itself may not be.
    const std::string dir = std::filesystem::canonical(Dir.Dir()).string();
    const CliRun plain = Run({"list"}, "Sesame\n");
    EXPECT_EQ(plain.Exit, 1);
    EXPECT_TRUE(OneErrorLine(plain, "pass.dat does not exist in " + dir +
                                        "; wardlock-cli init creates one"));
    // The suggested command must repeat -f absent.dat, since a plain init would create pass.dat
    // instead.
    const CliRun other = Run({"show", "x", "-f", "absent.dat"}, "Sesame\n");
    EXPECT_EQ(other.Exit, 1);
    EXPECT_TRUE(OneErrorLine(other, "absent.dat does not exist in " + dir +
                                        "; wardlock-cli -f absent.dat init creates one"));
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{});
}

} // namespace
