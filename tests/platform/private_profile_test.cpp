/*
 * Exercises reading and writing INI settings on real files in a scratch directory. GoogleTest
 * builds a new fixture for each test, so a test that needs an existing file writes it first. Reads
 * of single values go through one checking helper, while tests on raw buffers call the profile
 * function directly. Writes are judged by the bytes left in the file, its mode, or the directory
 * listing. Where a fault plan is in scope, it counts file steps or makes them fail.
 */
#include "private_profile.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

using namespace std::string_literals;

class PrivateProfileTest : public testing::Test {
protected:
    // Must stay declared before Ini: members are initialised in this order, and Ini's initialiser
    // calls Dir.
    ScratchDir Dir;
    const std::string Ini = Dir.Path("pass.ini");

    // Not usable for name lists: strlen stops at the first zero byte, while the returned count
    // runs on past it.
    std::string Get(const char* section, const char* key, const char* fallback,
                    std::size_t size = 80) {
        // The filler exposes a missing terminator: strlen would then run on to the string's own
        // zero at `size` and disagree with the count.
        std::string buffer(size, '\x7f');
        const std::size_t count =
            GetPrivateProfileString(section, key, fallback, buffer.data(), size, Ini.c_str());
        EXPECT_EQ(count, std::strlen(buffer.c_str()));
        return buffer.substr(0, count);
    }
};

TEST_F(PrivateProfileTest, MissingFileAndKeysReadAsDefaults) {
    EXPECT_EQ(Get("settings", "confirmRemove", "1"), "1");
    // A null default reads as an empty string.
    EXPECT_EQ(Get("settings", "autoSave", nullptr), "");
    // Trailing blanks and tabs are cut from the default.
    EXPECT_EQ(Get("settings", "autoSave", "0  \t"), "0");
    WriteText(Ini, "[settings]\n");
    EXPECT_EQ(Get("settings", "autoSave", "0"), "0");
    EXPECT_FALSE(std::filesystem::exists(Dir.Path("absent.ini")));
}

TEST_F(PrivateProfileTest, ValueIsCutToTheBuffer) {
    // The `s` suffix keeps the zero byte and what follows it; a plain literal would end at "z=a".
    WriteText(Ini, "[s]\nk=" + std::string(200, 'v') + "\nz=a\0b\n"s);
    EXPECT_EQ(Get("s", "k", "", 80), std::string(79, 'v'));
    EXPECT_EQ(Get("s", "k", "", 1), "");
    EXPECT_EQ(Get("s", "z", "", 80), "a"); // a C string ends at its zero byte
    char untouched = 'x';
    // With size 0 not even a terminator may be written.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", &untouched, 0, Ini.c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(PrivateProfileTest, NullKeyOrSectionListsNames) {
    WriteText(Ini, "[settings]\nconfirmRemove=1\nautoSave=0\n[other]\n");
    char buffer[80];
    // 13 + 1 for confirmRemove and 8 + 1 for autoSave make 23; the extra zero that closes the list
    // isn't counted, hence the 24 bytes compared next.
    EXPECT_EQ(GetPrivateProfileString("settings", nullptr, "", buffer, sizeof buffer, Ini.c_str()),
              23u);
    EXPECT_EQ(std::string(buffer, 24), "confirmRemove\0autoSave\0\0"s);
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, Ini.c_str()),
              15u);
    EXPECT_EQ(std::string(buffer, 16), "settings\0other\0\0"s);
    // A list that doesn't fit is cut to size - 2, here 5, which leaves room for both closing
    // zeros.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buffer, 7, Ini.c_str()), 5u);
    EXPECT_EQ(std::string(buffer, 7), "setti\0\0"s);
}

TEST_F(PrivateProfileTest, WriteCreatesAPrivateFile) {
    ::mode_t previous = ::umask(0);
    // With the umask at 0 nothing is masked off, so the 0600 below must come from the write
    // itself.
    EXPECT_TRUE(WritePrivateProfileString("settings", "autoSave", "1", Ini.c_str()));
    ::umask(previous);
    EXPECT_EQ(ReadText(Ini), "[settings]\nautoSave=1\n");
    EXPECT_EQ(ModeOf(Ini), 0600u);
    EXPECT_EQ(Get("settings", "autoSave", "0"), "1");
}

TEST_F(PrivateProfileTest, WriteKeepsForeignLinesAndTheFileMode) {
    WriteText(Ini, "; mine\r\n[Settings]\r\nautoSave=0\r\ncolour=blue\r\n[other]\r\nx=1\r\n");
    ASSERT_EQ(::chmod(Ini.c_str(), 0644), 0);
    EXPECT_TRUE(WritePrivateProfileString("settings", "autoSave", "1", Ini.c_str()));
    // A new key goes to the end of its own section, before [other], and takes the file's CRLF
    // endings.
    EXPECT_TRUE(WritePrivateProfileString("settings", "confirmRemove", "0", Ini.c_str()));
    EXPECT_EQ(ReadText(Ini), "; mine\r\n[Settings]\r\nautoSave=1\r\ncolour=blue\r\nconfirmRemove=0"
                             "\r\n[other]\r\nx=1\r\n");
    EXPECT_EQ(ModeOf(Ini), 0644u);
    // A null value deletes the key; a null key, as in the next call, deletes the section with its
    // header.
    EXPECT_TRUE(WritePrivateProfileString("settings", "colour", nullptr, Ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("other", nullptr, nullptr, Ini.c_str()));
    EXPECT_EQ(ReadText(Ini), "; mine\r\n[Settings]\r\nautoSave=1\r\nconfirmRemove=0\r\n");
}

TEST_F(PrivateProfileTest, WriteThroughALinkReplacesItsTarget) {
    std::filesystem::create_directory(Dir.Path("conf"));
    WriteText(Dir.Path("conf/real.ini"), "[settings]\nautoSave=0\n");
    ASSERT_EQ(::symlink("conf/real.ini", Ini.c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileString("settings", "autoSave", "1", Ini.c_str()));
    // A rename onto the link's own name would have left a plain file here.
    EXPECT_TRUE(std::filesystem::is_symlink(Ini));
    EXPECT_EQ(ReadText(Dir.Path("conf/real.ini")), "[settings]\nautoSave=1\n");
}

TEST_F(PrivateProfileTest, UnchangedValueWritesNothing) {
    WriteText(Ini, "[settings]\nautoSave=1\n");
    // Without a fault set, the plan just counts calls.
    FileFaultPlan plan;
    EXPECT_TRUE(WritePrivateProfileString("settings", "autoSave", "1", Ini.c_str()));
    EXPECT_EQ(plan.Calls(FileStep::CreateTemporary), 0);
}

// The settings must never cost the user the file they had: one that cannot be
// read is not written over, and a write that fails leaves the old file.
TEST_F(PrivateProfileTest, FailedReadOrWriteLeavesTheFileAlone) {
    const std::string old = "[settings]\nautoSave=0\n; keep me\n";
    WriteText(Ini, old);
    for (const FileStep step : {FileStep::OpenRead, FileStep::Read, FileStep::Write,
                                FileStep::SyncFile, FileStep::Rename}) {
        SCOPED_TRACE(FileStepName(step));
        FileFaultPlan plan;
        // Always, because the one plan has to fail both writes below.
        plan.Fail(step, step == FileStep::OpenRead ? EACCES : EIO, FaultRepeat::Always);
        EXPECT_FALSE(WritePrivateProfileString("settings", "autoSave", "1", Ini.c_str()));
        // The same write again through the call that returns a Status, as the other yields just
        // true or false.
        const Status status = WriteProfileString(Ini, "settings", "autoSave", "1");
        EXPECT_EQ(status.Errno, step == FileStep::OpenRead ? EACCES : EIO) << status.Reason;
        EXPECT_EQ(ReadText(Ini), old);
        EXPECT_EQ(Listing(Dir.Dir()), std::vector<std::string>{"pass.ini"});
    }
}

TEST_F(PrivateProfileTest, UnwritableNameIsRefused) {
    // Written as is, the line break in this value would start a section [x].
    EXPECT_FALSE(WritePrivateProfileString("settings", "autoSave", "1\n[x]", Ini.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "autoSave", "1", Ini.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("settings", "autoSave", "1", nullptr));
    EXPECT_FALSE(std::filesystem::exists(Ini));
}

} // namespace
