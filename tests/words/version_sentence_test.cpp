// What wardlock-cli says about the versions of pass.dat it keeps.

#include "version_sentence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// 2027-01-03 17:10:02 UTC.
constexpr std::int64_t Recorded = 1'798'996'202LL * 1'000'000'000;

// A kept version recorded at the one fixed time, so that the expected sentences can spell out
// 2027-01-03 17:10:02.
KeptVersion Version(std::size_t entries, VersionProgram program, VersionHow how) {
    KeptVersion version;
    version.RecordedNs = Recorded;
    version.Entries = entries;
    version.Program = program;
    version.How = how;
    return version;
}

// Sets TZ to UTC for the length of a test, because the expected times are written in UTC and would
// not match on a computer in another zone.
class VersionSentenceTest : public testing::Test {
protected:
    VersionSentenceTest() {
        // getenv returns a pointer into the environment, which setenv may overwrite, so the value
        // is copied into Zone before TZ is changed.
        if (const char* tz = std::getenv("TZ")) {
            Zone = tz;
        }
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // tzset follows the change here as in the constructor: it makes the C library take up the new
    // TZ.
    ~VersionSentenceTest() override {
        if (Zone.empty()) {
            ::unsetenv("TZ");
        } else {
            ::setenv("TZ", Zone.c_str(), 1);
        }
        ::tzset();
    }

    std::string Zone;
};

// The number is set right in three columns and the count with its word in twelve, so "12 entries"
// and "1 entry" end in the same column. "10000 entries" has thirteen characters: it is not cut,
// but moves the rest of the line by one.
TEST_F(VersionSentenceTest, ALineOfTheList) {
    const struct {
        std::size_t Number;
        KeptVersion Version;
        bool Current;
        std::string Expected;
    } cases[] = {
        {1, Version(12, VersionProgram::Cli, VersionHow::Saved), true,
         "  1  2027-01-03 17:10:02    12 entries  saved by wardlock-cli  (pass.dat now)"},
        {2, Version(1, VersionProgram::Window, VersionHow::Read), false,
         "  2  2027-01-03 17:10:02       1 entry  read by the window"},
        {10, Version(0, VersionProgram::Window, VersionHow::Merged), false,
         " 10  2027-01-03 17:10:02     0 entries  merged by the window"},
        {100, Version(10000, VersionProgram::Cli, VersionHow::Restored), false,
         "100  2027-01-03 17:10:02  10000 entries  restored by wardlock-cli"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionLine("pass.dat", c.Number, c.Version, c.Current), c.Expected);
    }
}

// NoSuchVersionSentence takes the version asked for, then how many are kept: 7 and 3 read "no
// version 7" and "3 are kept". The last argument of RestoredSentence adds the clause about the
// master password.
TEST_F(VersionSentenceTest, TheWordsOfRestore) {
    const KeptVersion saved = Version(12, VersionProgram::Cli, VersionHow::Saved);
    const struct {
        std::string Sentence;
        std::string Expected;
    } cases[] = {
        {NoVersionsSentence("pass.dat"), "no version of pass.dat is kept on this computer"},
        {NoSuchVersionSentence("pass.dat", 7, 3),
         "there is no version 7 of pass.dat: 3 are kept (wardlock-cli versions lists them)"},
        {NoSuchVersionSentence("pass.dat", 2, 1),
         "there is no version 2 of pass.dat: 1 is kept (wardlock-cli versions lists them)"},
        {AlreadyThatVersionSentence("pass.dat", 2),
         "pass.dat is version 2 already; nothing was restored"},
        {VersionUnreadableSentence("pass.dat", 3, "Permission denied"),
         "version 3 of pass.dat could not be read: Permission denied; nothing was restored"},
        {RestoreQuestion("pass.dat", 3, saved),
         "Restore version 3 of pass.dat (12 entries, saved by wardlock-cli on 2027-01-03 "
         "17:10:02)? [y/N] "},
        {RestoredSentence("pass.dat", 3, saved, false),
         "version 3 of pass.dat restored (12 entries); the file it replaced is kept as a version "
         "too"},
        {RestoredSentence("pass.dat", 3, saved, true),
         "version 3 of pass.dat restored (12 entries); the file it replaced is kept as a version "
         "too; pass.dat now opens with that version's master password"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Sentence, c.Expected);
    }
}

} // namespace
