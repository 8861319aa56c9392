/*
 * Checks how the options and the lock minutes are read from pass.ini and stored in it, using real
 * files in a scratch directory. Most tests write a text, call the reader or writer, and compare
 * both the result and the exact text left behind. One table of values drives the parsing rule
 * twice, by direct call and through a file. Failures come from a FileFaultPlan or from real
 * permissions; they must be reported by errno while the defaults or the old file stay in force.
 */
#include "settings.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The file a first run makes, kept as tests/data/settings/default.ini.
std::string DefaultLines() {
    // Compared byte for byte, so a change to the default file's text needs the same change in the
    // golden file.
    return GoldenText("settings/default.ini");
}

// Value is the raw text after the equals sign, and On is the expected reading when it comes from a
// file.
struct ValueCase {
    std::string Value;
    bool On;
};

// What counts as on: the decimal number at the start of the value is 1.
const ValueCase ValueCases[] = {
    {"1", true},
    {"01", true},
    {"+1", true},
    {"0001", true},
    {"1abc", true},
    {"1.5", true},
    {"1 2", true},
    {"0000000000000000000000000000001", true},
    {"0", false},
    {"2", false},
    {"-1", false},
    {"10", false},
    {"11", false},
    {"yes", false},
    {"on", false},
    {"", false},
    {"+", false},
    {"+-1", false},
    {"a1", false},
    {"100000000000000000000000000000001", false}, // a number too long for an int
    // The value is read into 80 bytes: 79 characters survive.
    {std::string(78, '0') + "1", true},
    {std::string(79, '0') + "1", false},
};

TEST(OptionValueTest, OnExactlyWhenTheLeadingNumberIsOne) {
    for (const ValueCase& c : ValueCases) {
        // 79 zeros and a 1 make 80 characters. From a file only the zeros survive, hence false in
        // the table, but a direct call would see the 1 as well. The 79-character case stays in.
        if (c.Value.size() >= 80) {
            continue; // only the file's buffer cuts these
        }
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(OptionValueIsOn(c.Value), c.On);
    }
    // Blanks before the number are skipped, but a blank between sign and digits leaves no number,
    // so "- 1" is off.
    EXPECT_TRUE(OptionValueIsOn(" 1"));
    EXPECT_TRUE(OptionValueIsOn("\t 1"));
    EXPECT_FALSE(OptionValueIsOn(" "));
    EXPECT_FALSE(OptionValueIsOn("- 1"));
}

class SettingsTest : public testing::Test {
protected:
    ScratchDir Dir;
    // Built from Dir, so it must be declared after it. This is only a path: no file exists until a
    // test makes one.
    const std::string Ini = Dir.Path("pass.ini");
};

TEST_F(SettingsTest, ValuesInTheFileReadByTheSameRule) {
    for (const ValueCase& c : ValueCases) {
        SCOPED_TRACE(c.Value);
        // Both keys get the same value although their defaults differ, so a value that was ignored
        // fails on one of them. An empty value, for instance, must turn confirmRemove off and not
        // fall back to its default, on.
        WriteText(Ini, "[settings]\nconfirmRemove=" + c.Value + "\nautoSave=" + c.Value + "\n");
        const Options options = ReadOptions(Ini).Value;
        EXPECT_EQ(options.ConfirmRemove, c.On);
        EXPECT_EQ(options.AutoSave, c.On);
    }
}

TEST_F(SettingsTest, MissingFileIsCreatedWithTheThreeDefaultLines) {
    // The mask is cleared only around the call that creates the file, so the 0600 below is the
    // code's own doing.
    const ::mode_t previous = ::umask(0);
    const OptionsRead read = ReadOptions(Ini);
    ::umask(previous);
    EXPECT_TRUE(read.File) << read.File.Reason;
    EXPECT_TRUE(read.Value.ConfirmRemove);
    EXPECT_FALSE(read.Value.AutoSave);
    EXPECT_EQ(ReadText(Ini), DefaultLines());
    EXPECT_EQ(ModeOf(Ini), 0600u);
}

TEST_F(SettingsTest, FileWithOnlyTheSectionLineGivesDefaultsAndIsNotRewritten) {
    WriteText(Ini, "[settings]\n");
    struct stat before {};
    ASSERT_EQ(::stat(Ini.c_str(), &before), 0);
    const Options options = ReadOptions(Ini).Value;
    EXPECT_TRUE(options.ConfirmRemove);
    EXPECT_FALSE(options.AutoSave);
    struct stat after {};
    ASSERT_EQ(::stat(Ini.c_str(), &after), 0);
    // A write replaces the file by renaming a temporary one over it, so even a rewrite with
    // identical bytes would show as a new inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadText(Ini), "[settings]\n");
}

TEST_F(SettingsTest, StoredValuesOverrideTheDefaults) {
    // Both values are the opposite of the defaults, so a default that slipped through would fail.
    WriteText(Ini, "[settings]\r\nconfirmRemove=0\r\nautoSave=1\r\n");
    const Options options = ReadOptions(Ini).Value;
    EXPECT_FALSE(options.ConfirmRemove);
    EXPECT_TRUE(options.AutoSave);
}

TEST_F(SettingsTest, WriteKeepsForeignSectionsAndKeys) {
    // The section is spelled "[Settings]" here: its name must match whatever the case, keep its
    // spelling and not be added a second time. The foreign key between the two options must keep
    // its place.
    WriteText(Ini, "; my notes\n[window]\nx=10\n[Settings]\nconfirmRemove=1\ntheme=dark\n"
                   "autoSave=0\n[extra]\nkey=value\n");
    ASSERT_TRUE(WriteOptions(Ini, {false, true}));
    EXPECT_EQ(ReadText(Ini), "; my notes\n[window]\nx=10\n[Settings]\nconfirmRemove=0\ntheme=dark\n"
                             "autoSave=1\n[extra]\nkey=value\n");
}

TEST_F(SettingsTest, WriteThenReadGivesTheSameOptions) {
    for (const bool confirmRemove : {false, true}) {
        for (const bool autoSave : {false, true}) {
            // The first pass finds no file, so the write must also be able to create one.
            ASSERT_TRUE(WriteOptions(Ini, {confirmRemove, autoSave}));
            const Options options = ReadOptions(Ini).Value;
            EXPECT_EQ(options.ConfirmRemove, confirmRemove);
            EXPECT_EQ(options.AutoSave, autoSave);
        }
    }
    // The last pass stored on and on. Four writes must leave one line per key, replaced and not
    // appended.
    EXPECT_EQ(ReadText(Ini), "[settings]\nconfirmRemove=1\nautoSave=1\n");
}

// Re-creating a file that exists but cannot be read would throw the user's
// settings away; it is left alone and the defaults apply for the run.
TEST_F(SettingsTest, UnreadableFileIsLeftAlone) {
    // Again the opposite of the defaults, so getting the defaults back proves that nothing was
    // taken from the file.
    const std::string stored = "[settings]\nconfirmRemove=0\nautoSave=1\n";
    WriteText(Ini, stored);
    FileFaultPlan plan;
    plan.Fail(FileStep::OpenRead, EACCES, FaultRepeat::Always);
    const OptionsRead read = ReadOptions(Ini);
    EXPECT_EQ(read.File.Errno, EACCES);
    EXPECT_TRUE(read.Value.ConfirmRemove);
    EXPECT_FALSE(read.Value.AutoSave);
    // Shows that no replacement was even begun, which comparing the text alone would not.
    EXPECT_EQ(plan.Calls(FileStep::CreateTemporary), 0);
    EXPECT_EQ(ReadText(Ini), stored);
}

TEST_F(SettingsTest, UnreadableByPermissionsIsLeftAlone) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads a file of mode 000; the fault-plan test covers this case";
    }
    const std::string stored = "[settings]\nautoSave=1\n";
    WriteText(Ini, stored);
    ASSERT_EQ(::chmod(Ini.c_str(), 0), 0);
    const OptionsRead read = ReadOptions(Ini);
    EXPECT_EQ(read.File.Errno, EACCES);
    EXPECT_FALSE(read.Value.AutoSave);
    // The mode must be given back before the test itself can read the file.
    ASSERT_EQ(::chmod(Ini.c_str(), 0600), 0);
    EXPECT_EQ(ReadText(Ini), stored);
}

TEST_F(SettingsTest, FileThatCannotBeCreatedGivesDefaults) {
    FileFaultPlan plan;
    plan.Fail(FileStep::CreateTemporary, EROFS, FaultRepeat::Always);
    const OptionsRead read = ReadOptions(Ini);
    // The error is reported beside usable values: File carries the errno while Value holds the
    // defaults.
    EXPECT_EQ(read.File.Errno, EROFS);
    EXPECT_TRUE(read.Value.ConfirmRemove);
    EXPECT_FALSE(read.Value.AutoSave);
    EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{});
}

TEST_F(SettingsTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    WriteText(Ini, DefaultLines());
    // All three steps come before the new file takes the old one's place, so a failure in any of
    // them must leave the old text and no temporary file. Each pass has its own plan, which ends
    // with the pass.
    for (const FileStep step : {FileStep::Write, FileStep::SyncFile, FileStep::Rename}) {
        SCOPED_TRACE(FileStepName(step));
        FileFaultPlan plan;
        plan.Fail(step, ENOSPC, FaultRepeat::Always);
        EXPECT_EQ(WriteOptions(Ini, {false, true}).Errno, ENOSPC);
        EXPECT_EQ(ReadText(Ini), DefaultLines());
        EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.ini"});
    }
}

} // namespace

namespace {

// Stricter than the rule for options: blanks around the number are accepted, but a sign, a
// fraction or trailing text refuses the whole input. 1440 is the last value taken, and a number
// too long for an int is refused, not wrapped.
TEST(LockMinutesTest, TypedMinutesAreAWholeNumberFromZeroToADay) {
    const struct {
        const char* Text;
        bool Taken;
        int Minutes;
    } cases[] = {
        {"0", true, 0},       {"10", true, 10},   {" 5 ", true, 5},          {"0015", true, 15},
        {"1440", true, 1440}, {"1441", false, 0}, {"99999999999", false, 0}, {"", false, 0},
        {"  ", false, 0},     {"-1", false, 0},   {"+5", false, 0},          {"5 min", false, 0},
        {"1.5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // No accepted text yields -1, so finding it afterwards shows that a refused text left the
        // caller's variable untouched.
        int minutes = -1;
        EXPECT_EQ(ParseLockMinutes(c.Text, minutes), c.Taken);
        EXPECT_EQ(minutes, c.Taken ? c.Minutes : -1);
    }
}

TEST_F(SettingsTest, LockMinutesStandBesideTheOptionsAndLeaveTheRestAsItIs) {
    EXPECT_EQ(ReadLockMinutes(Ini), DefaultLockMinutes) << "no file";
    WriteText(Ini, "; my notes\n[window]\nx=10\n[settings]\nconfirmRemove=0\nautoSave=1\n"
                   "[extra]\nkey=value\n");
    EXPECT_EQ(ReadLockMinutes(Ini), DefaultLockMinutes) << "no key";
    // The key is missing, so it must be added at the end of its own section, ahead of "[extra]",
    // not at the end of the file.
    ASSERT_TRUE(WriteLockMinutes(Ini, 3));
    EXPECT_EQ(ReadText(Ini), "; my notes\n[window]\nx=10\n[settings]\nconfirmRemove=0\nautoSave=1\n"
                             "lockAfterMinutes=3\n[extra]\nkey=value\n");
    EXPECT_EQ(ReadLockMinutes(Ini), 3);
    const Options options = ReadOptions(Ini).Value;
    EXPECT_FALSE(options.ConfirmRemove);
    EXPECT_TRUE(options.AutoSave);
    // One value is no number and the other is above 1440; both give the default, and 5000 is not
    // cut down to the limit.
    for (const char* unusable : {"lockAfterMinutes=soon\n", "lockAfterMinutes=5000\n"}) {
        WriteText(Ini, std::string("[settings]\n") + unusable);
        EXPECT_EQ(ReadLockMinutes(Ini), DefaultLockMinutes) << unusable;
    }
}

} // namespace
