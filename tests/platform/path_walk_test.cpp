// The walk to a kept file: what it judged is what is read, locked and
// replaced, whatever is swapped in on the way; a FIFO or a device behind a
// link is never opened; and where it cannot go it says why.

#include "file_lock.h"
#include "file_reading.h"
#include "path_walk.h"
#include "safe_replace.h"

#include "scratch_dir.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void Exchange(const std::string& first, const std::string& second) {
    ASSERT_EQ(::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE), 0);
}

// pass.dat ("mine") and alt, a link to other.dat ("other"), swapped by
// another program just after the walk and before the open.
class SwapAfterTheWalk : public ::testing::Test {
protected:
    void SetUp() override {
        WriteText(Path, "mine");
        WriteText(Dir.Path("other.dat"), "other");
        ASSERT_EQ(::symlink("other.dat", Dir.Path("alt").c_str()), 0);
        ASSERT_EQ(::stat(Path.c_str(), &Mine), 0);
    }
    void SwapBefore(FileFaultPlan& plan, FileStep step) {
        plan.Before(step, [this] { Exchange(Path, Dir.Path("alt")); });
    }

    ScratchDir Dir;
    const std::string Path = Dir.Path("pass.dat");
    struct stat Mine {};
};

TEST_F(SwapAfterTheWalk, TheReadTakesTheFileJudged) {
    std::string text;
    FileIdentity identity;
    {
        FileFaultPlan plan;
        SwapBefore(plan, FileStep::OpenRead);
        ASSERT_TRUE(ReadWholeFile(Path, text, FileKind::RegularOnly, &identity));
    }
    EXPECT_EQ(text, "mine");
    EXPECT_EQ(identity, (FileIdentity{Mine.st_dev, Mine.st_ino}));
    EXPECT_TRUE(std::filesystem::is_symlink(Path)) << "the swap happened";
}

TEST_F(SwapAfterTheWalk, TheLockHoldsTheFileJudgedOrNone) {
    FileLock lock;
    Status locked;
    {
        FileFaultPlan plan;
        SwapBefore(plan, FileStep::OpenRead);
        locked = lock.Acquire(Path, 0ms);
    }
    // The name led elsewhere once locked: the lock went to what it names now.
    ASSERT_TRUE(locked) << locked.Reason;
    struct stat other {};
    ASSERT_EQ(::stat(Dir.Path("other.dat").c_str(), &other), 0);
    EXPECT_EQ(lock.Locked(), (FileIdentity{other.st_dev, other.st_ino}));
}

// The names made beside the file (the replace's temporary file and its
// rename, the lock file where there is no flock) stay in the directory the
// walk judged, though its name leads elsewhere by the time they are made.
TEST(WalkedFolderTest, NamesMadeBesideTheFileStayInTheDirectoryJudged) {
    const struct {
        const char* Name;
        std::function<void(const std::string& path, FileFaultPlan& plan)> Run;
    } uses[] = {
        {"ReplaceFile", [](const std::string& path,
                           FileFaultPlan&) { ASSERT_TRUE(ReplaceFile(path, Bytes("new"))); }},
        {"the lock file",
         [](const std::string& path, FileFaultPlan& plan) {
             plan.Fail(FileStep::Lock, ENOLCK, FaultRepeat::Always);
             FileLock lock;
             ASSERT_TRUE(lock.Acquire(path, 0ms)); // of the file the path names now
             const std::string judged =
                 std::filesystem::path(path).parent_path().parent_path() / "moved";
             EXPECT_EQ(Listing(judged), (std::vector<std::string>{"pass.dat", "pass.dat.lock"}));
         }},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.Name);
        ScratchDir dir;
        std::filesystem::create_directory(dir.Path("d"));
        std::filesystem::create_directory(dir.Path("elsewhere"));
        WriteText(dir.Path("d/pass.dat"), "old");
        WriteText(dir.Path("elsewhere/pass.dat"), "theirs");
        {
            FileFaultPlan plan;
            plan.Before(FileStep::CreateTemporary, [&] {
                std::filesystem::rename(dir.Path("d"), dir.Path("moved"));
                ASSERT_EQ(::symlink("elsewhere", dir.Path("d").c_str()), 0);
            });
            use.Run(dir.Path("d/pass.dat"), plan);
        }
        EXPECT_EQ(Listing(dir.Path("moved")), std::vector<std::string>{"pass.dat"});
        EXPECT_EQ(Listing(dir.Path("elsewhere")), std::vector<std::string>{"pass.dat"});
        EXPECT_EQ(ReadText(dir.Path("elsewhere/pass.dat")), "theirs");
    }
}

// A FIFO or a device at the end of a link: refused by every reader, the lock
// and the replace, and never opened (no open of it is ever asked for).
TEST(NotAFileTest, AFifoOrADeviceBehindALinkIsNeverOpened) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    std::vector<std::string> ends = {"fifo"};
    if (::mknod(dir.Path("device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0) {
        ends.emplace_back("device"); // where devices may be made (as root)
    }
    const struct {
        const char* Name;
        std::function<Status(const std::string&)> Run;
    } uses[] = {
        {"ReadWholeFile",
         [](const std::string& path) {
             std::string text;
             return ReadWholeFile(path, text, FileKind::RegularOnly);
         }},
        {"ReadFilePrefix",
         [](const std::string& path) {
             std::uint8_t block[4];
             std::size_t got = 0;
             return ReadFilePrefix(path, block, sizeof block, got, FileKind::RegularOnly);
         }},
        {"FileLock",
         [](const std::string& path) {
             FileLock lock;
             return lock.Acquire(path, 0ms);
         }},
        {"ReplaceFile", [](const std::string& path) { return ReplaceFile(path, Bytes("new")); }},
    };
    for (const std::string& end : ends) {
        const std::string link = dir.Path(end + ".link");
        ASSERT_EQ(::symlink(end.c_str(), link.c_str()), 0);
        for (const auto& use : uses) {
            SCOPED_TRACE(end + ", " + use.Name);
            FileFaultPlan plan;
            const Status status = use.Run(link);
            EXPECT_TRUE(status.Is(StatusOutcome::NotRegularFile)) << status.Reason;
            EXPECT_EQ(status.Errno, 0) << status.Reason;
            EXPECT_EQ(plan.Calls(FileStep::OpenRead), 0);
            EXPECT_EQ(plan.Calls(FileStep::CreateTemporary), 0);
        }
    }
}

// Where the walk stops, and how the end is named for messages.
TEST(WalkPathTest, SaysWhereItStops) {
    ScratchDir dir;
    WorkingDirectory here(dir.Dir());
    WriteText("file", "x");
    ASSERT_EQ(::symlink("file", "link"), 0);
    ASSERT_EQ(::symlink("loop", "loop"), 0);
    std::filesystem::create_directory("sub");
    ASSERT_EQ(::symlink("../file", "sub/up"), 0);
    const struct {
        const char* Path;
        int Errno;
        bool Exists;
        const char* Shown;
    } cases[] = {
        {"file", 0, true, "file"},         {"./file", 0, true, "./file"},
        {"link", 0, true, "./file"},       {"sub/up", 0, true, "sub/../file"},
        {"missing", 0, false, "missing"},  {"gone/file", ENOENT, false, ""},
        {"file/more", ENOTDIR, false, ""}, {"loop", ELOOP, false, ""},
        {"", ENOENT, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        WalkedPath walked;
        const Status status = WalkPath(c.Path, walked);
        EXPECT_EQ(status.Errno, c.Errno) << status.Reason;
        if (c.Errno == 0) {
            EXPECT_EQ(walked.Exists(), c.Exists);
            EXPECT_EQ(walked.Shown(), c.Shown);
        }
    }
}

} // namespace
