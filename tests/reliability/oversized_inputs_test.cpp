// Inputs far larger than they can sensibly be, and what they cost: a pass.ini
// past 1 MiB (a settings file holds two short lines) is left alone without
// being read, whatever its size, with a bounded rise of the peak memory; a
// wrong master password costs one block read, not a read of the whole file.

#include "data_file_open.h"
#include "file_reading.h"
#include "left_alone_sentence.h"
#include "password_check.h"
#include "private_profile.h"
#include "settings.h"
#include "testing/file_system_seam.h"

#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The peak resident memory of this process in KiB (VmHWM), and a reset of it
// to the present size, so that a test sees the peak of its own step.
long PeakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

// A settings file of `size` bytes: short sections, the shape that cost most
// to split into lines; or a sparse file of zeros, which costs no disk.
struct OversizedCase {
    const char* Name;
    std::size_t Size;
    bool Sparse;
};

void PrintTo(const OversizedCase& c, std::ostream* out) {
    *out << c.Name;
}

void MakeSettingsFile(const std::string& path, const OversizedCase& c) {
    if (c.Sparse) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(c.Size)), 0);
        ::close(fd);
        return;
    }
    std::string text = "[settings]\nautoSave=1\nconfirmRemove=0\n";
    while (text.size() < c.Size) {
        text += "[s]\n";
    }
    text.resize(c.Size);
    WriteText(path, text);
}

class OversizedSettings : public ::testing::TestWithParam<OversizedCase> {};

TEST_P(OversizedSettings, AreLeftAloneWithTheDefaultsAndCostNoMemory) {
    const OversizedCase& c = GetParam();
    ScratchDir dir;
    const std::string ini = dir.Path("pass.ini");
    MakeSettingsFile(ini, c);
    struct stat before {};
    ASSERT_EQ(::stat(ini.c_str(), &before), 0);

    // The calls once on a small file first: what they cost the first time in
    // a process (the sanitizers' bookkeeping among it) is not the big file's.
    {
        ScratchDir warm;
        const std::string small = warm.Path("pass.ini");
        static_cast<void>(WriteOptions(small, Options{false, true}));
        static_cast<void>(ReadOptions(small));
        char ignored[8];
        GetPrivateProfileString("settings", "autoSave", "0", ignored, sizeof ignored,
                                small.c_str());
    }
    if (!ResetPeak()) {
        GTEST_SKIP() << "the peak memory cannot be reset here";
    }
    const long start = PeakKiB();
    const OptionsRead read = ReadOptions(ini);
    const Status written = WriteOptions(ini, Options{false, true});
    char value[8];
    const std::size_t got =
        GetPrivateProfileString("settings", "autoSave", "0", value, sizeof value, ini.c_str());
    const long rise = PeakKiB() - start;
    RecordProperty("PeakRiseKiB", std::to_string(rise));

    EXPECT_TRUE(IsFileTooLarge(read.File)) << read.File.Reason;
    EXPECT_EQ(read.Value, Options{});
    EXPECT_EQ(LeftAloneSentence(read.File),
              "pass.ini is larger than 1 MiB, too large for a settings file. Wardlock leaves it "
              "alone: the options take their defaults and are not saved.");
    EXPECT_TRUE(IsFileTooLarge(written)) << written.Reason;
    EXPECT_EQ(std::string(value, got), "0");
    struct stat after {};
    ASSERT_EQ(::stat(ini.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.ini"});
    // The file is never read: what rises is the working memory of the calls.
    EXPECT_LT(rise, 1024) << "peak rose by " << rise << " KiB";
}

INSTANTIATE_TEST_SUITE_P(Sizes, OversizedSettings,
                         ::testing::Values(OversizedCase{"JustOver1MiB", MaxProfileSize + 1, false},
                                           OversizedCase{"OneGiB", std::size_t{1} << 30, true}),
                         [](const ::testing::TestParamInfo<OversizedCase>& info) {
                             return info.param.Name;
                         });

// A file of exactly the bound is still a settings file.
TEST(OversizedSettingsBound, OneMiBIsRead) {
    ScratchDir dir;
    const std::string ini = dir.Path("pass.ini");
    MakeSettingsFile(ini, {"1MiB", MaxProfileSize, false});
    const OptionsRead read = ReadOptions(ini);
    EXPECT_TRUE(read.File.IsOk()) << read.File.Reason;
    EXPECT_EQ(read.Value, (Options{false, true}));
    EXPECT_EQ(LeftAloneSentence(read.File), "");
}

// The system's file operations, with every byte read counted.
class CountedReads {
public:
    CountedReads() {
        Ops = SystemFileSystemOps();
        Ops.Read = [](int fd, void* data, std::size_t size) {
            const ssize_t n = SystemFileSystemOps().Read(fd, data, size);
            if (n > 0) {
                BytesRead += static_cast<std::size_t>(n);
            }
            return n;
        };
        BytesRead = 0;
        SetFileSystemOps(&Ops);
    }
    ~CountedReads() { SetFileSystemOps(nullptr); }
    CountedReads(const CountedReads&) = delete;
    CountedReads& operator=(const CountedReads&) = delete;

    static std::size_t Bytes() { return BytesRead; }

private:
    FileSystemOps Ops{};
    static inline std::size_t BytesRead = 0;
};

std::vector<TPassListEntry> Entries(std::size_t count) {
    std::vector<TPassListEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back(MakeEntry("Account" + std::to_string(100000 + i), "user", "pw"));
    }
    return entries;
}

TEST(PasswordCheckReads, AWrongPasswordCostsOneBlockAndARightOneOneWholeReadMore) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    SaveEntries(path, "right", Entries(1000));
    const std::vector<std::uint8_t> file = ReadBytes(path);

    std::size_t wrongBytes = 0;
    std::size_t rightBytes = 0;
    DataFileImage wrongImage;
    DataFileImage rightImage;
    PasswordCheckResult wrong;
    PasswordCheckResult right;
    {
        CountedReads counted;
        auto typed = TypedPassword("wrong");
        wrong = ReadWithPassword(path, typed, wrongImage);
        wrongBytes = CountedReads::Bytes();
        typed = TypedPassword("right");
        right = ReadWithPassword(path, typed, rightImage);
        rightBytes = CountedReads::Bytes() - wrongBytes;
    }
    EXPECT_EQ(wrong.Outcome, PasswordCheckOutcome::WrongPassword);
    EXPECT_EQ(wrongBytes, DataBlockSize);
    EXPECT_TRUE(wrongImage.Bytes.empty());
    EXPECT_EQ(right.Outcome, PasswordCheckOutcome::Match);
    EXPECT_EQ(rightBytes, DataBlockSize + file.size());
    EXPECT_EQ(rightImage.Bytes, file);
}

// A save between the header read and the whole read: the read that is loaded
// decides, under the password it was sealed with.
TEST(PasswordCheckReads, AFileReplacedBetweenTheTwoReadsIsCheckedAgain) {
    struct Case {
        const char* Name;
        const char* NewPassword;
        PasswordCheckOutcome Expected;
    };
    const Case cases[] = {
        {"the same password, new entries", "right", PasswordCheckOutcome::Match},
        {"another password", "other", PasswordCheckOutcome::WrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchDir dir;
        const std::string path = dir.Path("pass.dat");
        SaveEntries(path, "right", Entries(2));
        DataFileImage image;
        auto typed = TypedPassword("right");
        const PasswordCheckResult checked =
            ReadWithPassword(path, typed, image, [&](DataFileImage& whole) {
                SaveEntries(path, c.NewPassword, Entries(3));
                return ReadDataFileImage(path, whole);
            });
        EXPECT_EQ(checked.Outcome, c.Expected);
        EXPECT_EQ(image.Bytes, ReadBytes(path));
    }
}

} // namespace
