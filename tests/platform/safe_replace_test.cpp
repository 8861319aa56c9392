#include "safe_replace.h"
#include "testing/file_faults.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::size_t OpenDescriptorCount() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator()));
}

// Restores the umask a test changed.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : Previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(Previous); }

private:
    mode_t Previous;
};

std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 37 + 11) & 0xff);
    }
    return text;
}

TEST(ReplaceFileTest, NewFileIsPrivateEvenUnderPermissiveUmask) {
    ScratchDir dir;
    ScopedUmask umask(0);
    const std::string path = dir.Path("pass.dat");
    ASSERT_TRUE(ReplaceFile(path, Bytes("secret")));
    EXPECT_EQ(ReadText(path), "secret");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
}

TEST(ReplaceFileTest, ExistingFileKeepsItsModeWhateverTheUmask) {
    for (const mode_t mode : {0600, 0640, 0644, 0400, 0660}) {
        SCOPED_TRACE(mode);
        if ((mode & S_IWUSR) == 0 && ::geteuid() != 0) {
            continue; // only root may replace a read-only file; others are refused
        }
        ScratchDir dir;
        const std::string path = dir.Path("pass.dat");
        WriteText(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ScopedUmask umask(mode == 0644 ? 0 : 077);
        ASSERT_TRUE(ReplaceFile(path, Bytes("new content")));
        EXPECT_EQ(ReadText(path), "new content");
        EXPECT_EQ(ModeOf(path), mode);
    }
}

TEST(ReplaceFileTest, EmptyContentLeavesEmptyFile) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.ini");
    WriteText(path, "old");
    ASSERT_TRUE(ReplaceFile(path, {}));
    EXPECT_EQ(ReadText(path), "");
}

TEST(ReplaceFileTest, RelativeNameReplacesInCurrentDirectory) {
    ScratchDir dir;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Dir());
    const Status status = ReplaceFile("pass.dat", Bytes("here"));
    std::filesystem::current_path(previous);
    ASSERT_TRUE(status) << status.Reason;
    EXPECT_EQ(ReadText(dir.Path("pass.dat")), "here");
    EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
}

// A chain of links, relative and absolute, through another directory: every link
// stays as it was and the file at the end is the one replaced, in its own directory.
TEST(ReplaceFileTest, SymbolicLinksKeepPointingAtTheReplacedFile) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path("real"));
    const std::string target = dir.Path("real/pass.dat");
    WriteText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("real/pass.dat", dir.Path("middle").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Path("middle").c_str(), dir.Path("pass.dat").c_str()), 0);

    ASSERT_TRUE(ReplaceFile(dir.Path("pass.dat"), Bytes("new")));

    EXPECT_EQ(std::filesystem::read_symlink(dir.Path("pass.dat")), dir.Path("middle"));
    EXPECT_EQ(std::filesystem::read_symlink(dir.Path("middle")), "real/pass.dat");
    EXPECT_EQ(ReadText(target), "new");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(Listing(dir.Dir()), (std::vector<std::string>{"middle", "pass.dat", "real"}));
    EXPECT_EQ(Listing(dir.Path("real")), std::vector<std::string>{"pass.dat"});
}

TEST(ReplaceFileTest, DanglingLinkGetsItsTargetCreated) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path("real"));
    ASSERT_EQ(::symlink("real/pass.ini", dir.Path("pass.ini").c_str()), 0);
    ASSERT_TRUE(ReplaceFile(dir.Path("pass.ini"), Bytes("[settings]\n")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("pass.ini")));
    EXPECT_EQ(ReadText(dir.Path("real/pass.ini")), "[settings]\n");
    EXPECT_EQ(ModeOf(dir.Path("real/pass.ini")), 0600u);
}

// A directory, a pipe or a device (think of a link to /dev/full) is never swapped
// for a plain file.
TEST(ReplaceFileTest, RefusesWhatIsNotARegularFile) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.Path("folder"));
    ASSERT_EQ(::mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("pipe", dir.Path("link").c_str()), 0);
    const auto before = Listing(dir.Dir());

    const Status folder = ReplaceFile(dir.Path("folder"), Bytes("x"));
    EXPECT_EQ(folder.Errno, EISDIR);
    const Status pipe = ReplaceFile(dir.Path("link"), Bytes("x"));
    EXPECT_TRUE(pipe.Is(StatusOutcome::NotRegularFile)) << pipe.Reason;
    EXPECT_TRUE(std::filesystem::is_fifo(dir.Path("pipe")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link")));
    EXPECT_EQ(Listing(dir.Dir()), before);
    EXPECT_FALSE(ReplaceFile("", Bytes("x")));
}

TEST(ReplaceFileTest, LinkLoopIsReportedNotFollowedForever) {
    ScratchDir dir;
    ASSERT_EQ(::symlink("b", dir.Path("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.Path("b").c_str()), 0);
    EXPECT_EQ(ReplaceFile(dir.Path("a"), Bytes("x")).Errno, ELOOP);
}

TEST(ReplaceFileTest, MissingDirectoryIsReported) {
    ScratchDir dir;
    const Status status = ReplaceFile(dir.Path("absent/pass.dat"), Bytes("x"));
    EXPECT_EQ(status.Errno, ENOENT);
    EXPECT_NE(status.Reason.find(std::strerror(ENOENT)), std::string::npos);
}

// Short writes and interrupted writes are carried on until everything is written.
TEST(ReplaceFileTest, WriteLoopFinishesShortAndInterruptedWrites) {
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    const std::string content = Pattern(372 * 5 + 100);
    FileFaultPlan plan;
    plan.LimitWrites(100);
    plan.Fail(FileStep::Write, EINTR, FaultRepeat::Once, 3);
    ASSERT_TRUE(ReplaceFile(path, Bytes(content)));
    EXPECT_EQ(ReadText(path), content);
    EXPECT_EQ(plan.Calls(FileStep::Write), 20 + 1);
}

// The fault sweep: every step of the replace fails once, or from its first call on,
// with each errno that a full disk, a broken disk, a permission or a read-only mount
// gives. The old file must come through byte for byte, nothing may be left behind,
// and the reason must come back.
struct FaultCase {
    FileStep Step;
    int Nth; // which call of the step fails
};

using SweepParam = std::tuple<FaultCase, FaultRepeat, int, bool /* old file exists */>;

class ReplaceFaultSweep : public testing::TestWithParam<SweepParam> {};

TEST_P(ReplaceFaultSweep, OldFileSurvivesAndNothingIsLeft) {
    const auto [fault, repeat, error, oldExists] = GetParam();
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    const std::string old = Pattern(372 * 2);
    if (oldExists) {
        WriteText(path, old);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    }
    const auto listing = Listing(dir.Dir());
    const std::size_t descriptors = OpenDescriptorCount();

    Status status;
    {
        FileFaultPlan plan;
        plan.LimitWrites(372); // three writes for three blocks
        plan.Fail(fault.Step, error, repeat, fault.Nth);
        status = ReplaceFile(path, Bytes(Pattern(372 * 3)));
        EXPECT_GE(plan.Failures(fault.Step), 1);
    }

    EXPECT_FALSE(status);
    EXPECT_EQ(status.Errno, error);
    EXPECT_NE(status.Reason.find(std::strerror(error)), std::string::npos) << status.Reason;
    EXPECT_EQ(status.ErrorText(), std::strerror(error));
    if (oldExists) {
        EXPECT_EQ(ReadText(path), old);
        EXPECT_EQ(ModeOf(path), 0640u);
    }
    EXPECT_EQ(Listing(dir.Dir()), listing);
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

std::string SweepName(const testing::TestParamInfo<SweepParam>& info) {
    const auto [fault, repeat, error, oldExists] = info.param;
    const char* errorName = error == ENOSPC   ? "ENOSPC"
                            : error == EIO    ? "EIO"
                            : error == EACCES ? "EACCES"
                                              : "EROFS";
    return std::string(FileStepName(fault.Step)) + std::to_string(fault.Nth) +
           (repeat == FaultRepeat::Once ? "_Once_" : "_Always_") + errorName +
           (oldExists ? "_Existing" : "_New");
}

INSTANTIATE_TEST_SUITE_P(
    Replace, ReplaceFaultSweep,
    testing::Combine(testing::Values(FaultCase{FileStep::OpenDirectory, 1},
                                     FaultCase{FileStep::CreateTemporary, 1},
                                     FaultCase{FileStep::SetMode, 1}, FaultCase{FileStep::Write, 1},
                                     FaultCase{FileStep::Write, 2}, FaultCase{FileStep::Write, 3},
                                     FaultCase{FileStep::SyncFile, 1},
                                     FaultCase{FileStep::CloseFile, 1},
                                     FaultCase{FileStep::Rename, 1}),
                     testing::Values(FaultRepeat::Once, FaultRepeat::Always),
                     testing::Values(ENOSPC, EIO, EACCES, EROFS), testing::Bool()),
    SweepName);

// Once the rename is done the new file is in place and cannot be taken back; a
// failed flush of the directory is still reported, since the rename may not last.
TEST(ReplaceFileTest, FailedDirectoryFlushIsReportedWithTheNewFileInPlace) {
    for (const int error : {EIO, ENOSPC, EROFS}) {
        ScratchDir dir;
        const std::string path = dir.Path("pass.dat");
        WriteText(path, "old");
        const std::size_t descriptors = OpenDescriptorCount();
        FileFaultPlan plan;
        plan.Fail(FileStep::SyncDirectory, error, FaultRepeat::Always);
        const Status status = ReplaceFile(path, Bytes("new"));
        EXPECT_EQ(status.Errno, error);
        EXPECT_EQ(ReadText(path), "new");
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
        EXPECT_EQ(OpenDescriptorCount(), descriptors);

        // For a caller that tells the user: replaced, and the flush apart.
        Status flush;
        const Status replaced = ReplaceFile(path, Bytes("newer"), flush);
        EXPECT_TRUE(replaced.IsOk()) << replaced.Reason;
        EXPECT_EQ(flush.Errno, error);
        EXPECT_NE(flush.Reason.find("flushing the directory"), std::string::npos) << flush.Reason;
        EXPECT_EQ(ReadText(path), "newer");
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
    }
    // And a flush that goes well leaves it Ok.
    ScratchDir dir;
    Status flush = Status::Failure("not yet");
    ASSERT_TRUE(ReplaceFile(dir.Path("pass.dat"), Bytes("x"), flush));
    EXPECT_TRUE(flush.IsOk());
}

// A file-size limit (ulimit -f) must end in a reported failure, not in a killed
// process with a temporary file left behind. SIGXFSZ is ignored as both
// programs ignore it (HardenProcess), and the replace leaves that as it is.
TEST(ReplaceFileTest, FileSizeLimitIsReportedAndCleanedUp) {
    struct IgnoredFileSizeSignal {
        IgnoredFileSizeSignal() { Previous = std::signal(SIGXFSZ, SIG_IGN); }
        ~IgnoredFileSizeSignal() { std::signal(SIGXFSZ, Previous); }
        void (*Previous)(int) = SIG_DFL;
    } ignored;
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    WriteText(path, "old");
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const Status status = ReplaceFile(path, Bytes(Pattern(5000)));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &previous), 0);

    EXPECT_EQ(status.Errno, EFBIG);
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
    struct sigaction action {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &action), 0);
    EXPECT_EQ(action.sa_handler, SIG_IGN); // the program's own disposition, untouched
}

// The look at the target before anything is made: a failure there changes nothing.
TEST(ReplaceFileTest, FailedLookAtTheTargetChangesNothing) {
    for (const FileStep step : {FileStep::OpenPath, FileStep::ReadPathLink, FileStep::MayWrite}) {
        SCOPED_TRACE(FileStepName(step));
        ScratchDir dir;
        WriteText(dir.Path("pass.dat"), "old");
        ASSERT_EQ(::symlink("pass.dat", dir.Path("link.dat").c_str()), 0);
        FileFaultPlan plan;
        plan.Fail(step, EIO);
        const Status status = ReplaceFile(dir.Path("link.dat"), Bytes("new"));
        EXPECT_EQ(plan.Failures(step), 1);
        EXPECT_EQ(status.Errno, EIO) << status.Reason;
        EXPECT_EQ(ReadText(dir.Path("pass.dat")), "old");
        EXPECT_EQ(Listing(dir.Dir()), (std::vector<std::string>{"link.dat", "pass.dat"}));
    }
}

TEST(ReplaceFileTest, TakenTemporaryNameIsSkipped) {
    ScratchDir dir;
    FileFaultPlan plan;
    plan.Fail(FileStep::CreateTemporary, EEXIST, FaultRepeat::Once);
    ASSERT_TRUE(ReplaceFile(dir.Path("pass.dat"), Bytes("x")));
    EXPECT_EQ(plan.Calls(FileStep::CreateTemporary), 2);
    EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
}

// A sync tool takes no lock: it may rename its file in at any moment, the
// worst being between the caller's read and the moment the new file goes in.
enum class Arrival { Renamed, Deleted, WrittenInPlace };

struct LastMomentCase {
    const char* Name;
    Arrival What;
    bool SwapSupported; // false: the file system refuses RENAME_EXCHANGE
};

class LastMomentTest : public testing::TestWithParam<LastMomentCase> {};

TEST_P(LastMomentTest, AFileThatArrivedIsKeptAndNothingIsReplaced) {
    const LastMomentCase& c = GetParam();
    ScratchDir dir;
    const std::string path = dir.Path("pass.dat");
    ASSERT_TRUE(ReplaceFile(path, Bytes("as read")));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const std::vector<std::uint8_t> read = Bytes("as read");
    const ExpectedFile expected{read, {info.st_dev, info.st_ino}, {}, {}};

    Status flush;
    Status put;
    {
        FileFaultPlan plan;
        if (!c.SwapSupported) {
            plan.Fail(FileStep::Exchange, EINVAL, FaultRepeat::Always);
        }
        // Just before the new file goes in (the exchange, or the look that
        // stands in for it).
        plan.Before(c.SwapSupported ? FileStep::Exchange : FileStep::OpenRead, [&] {
            switch (c.What) {
            case Arrival::Renamed:
                WriteText(dir.Path("synced"), "from the sync tool");
                ASSERT_EQ(::rename(dir.Path("synced").c_str(), path.c_str()), 0);
                break;
            case Arrival::Deleted:
                ASSERT_EQ(::unlink(path.c_str()), 0);
                break;
            case Arrival::WrittenInPlace:
                WriteText(path, "from the sync tool");
                break;
            }
        });
        put = ReplaceFileIfUnchanged(path, Bytes("new"), expected, flush);
    }
    EXPECT_TRUE(put.Is(StatusOutcome::ChangedMeanwhile)) << put.Reason;
    if (c.What == Arrival::Deleted) {
        EXPECT_FALSE(Exists(path));
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{});
    } else {
        EXPECT_EQ(ReadText(path), "from the sync tool");
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, LastMomentTest,
    testing::Values(LastMomentCase{"RenamedIn", Arrival::Renamed, true},
                    LastMomentCase{"Deleted", Arrival::Deleted, true},
                    LastMomentCase{"WrittenInPlace", Arrival::WrittenInPlace, true},
                    LastMomentCase{"RenamedInWithoutSwap", Arrival::Renamed, false},
                    LastMomentCase{"DeletedWithoutSwap", Arrival::Deleted, false}),
    [](const testing::TestParamInfo<LastMomentCase>& info) { return info.param.Name; });

TEST(ReplaceFileIfUnchangedTest, ReplacesTheFileReadAndLeavesNothingBeside) {
    for (const bool swap : {true, false}) {
        SCOPED_TRACE(swap ? "with the swap" : "without it");
        ScratchDir dir;
        const std::string path = dir.Path("pass.dat");
        ASSERT_TRUE(ReplaceFile(path, Bytes("as read")));
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        const std::vector<std::uint8_t> read = Bytes("as read");
        Status flush;
        Status put;
        {
            FileFaultPlan plan;
            if (!swap) {
                plan.Fail(FileStep::Exchange, ENOSYS, FaultRepeat::Always);
            }
            put = ReplaceFileIfUnchanged(path, Bytes("new"), ExpectedFile{read, {}, {}, {}}, flush);
        }
        EXPECT_TRUE(put) << put.Reason;
        EXPECT_EQ(ReadText(path), "new");
        EXPECT_EQ(ModeOf(path), 0640u);
        EXPECT_EQ(Listing(dir.Dir()), std::vector<std::string>{"pass.dat"});
    }
}

} // namespace
