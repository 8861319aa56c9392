// The writers' lock, held against other processes: a second locker waits and
// is told, a path renamed over while waiting is locked anew, a FIFO is never
// waited on, and leftovers of killed saves go while the lock is held.

#include "file_lock.h"
#include "lock_file.h"
#include "program_run.h"
#include "safe_replace.h"
#include "scratch_dir.h"
#include "temporary_files.h"
#include "test_files.h"
#include "testing/file_faults.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <span>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// A child process that holds the lock on `path` until told to let go.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        Child = ::fork();
        if (Child == 0) {
            ::close(ready[0]);
            ::close(go[1]); // so that the read below ends when the parent closes its end
            FileLock lock;
            const char locked = lock.Acquire(path, 0ms).IsOk() ? 'y' : 'n';
            (void)!::write(ready[1], &locked, 1);
            char ignored = 0;
            (void)!::read(go[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        Go = go[1];
        char locked = 0;
        EXPECT_EQ(::read(ready[0], &locked, 1), 1);
        EXPECT_EQ(locked, 'y');
        ::close(ready[0]);
    }
    void Release() {
        if (Child > 0) {
            ::close(Go);
            int status = 0;
            ::waitpid(Child, &status, 0);
            Child = -1;
        }
    }
    ~LockHolder() { Release(); }

private:
    pid_t Child = -1;
    int Go = -1;
};

class FileLockTest : public ScratchDirTest {};

TEST_F(FileLockTest, AnotherProcessHoldingItMakesUsWaitThenGiveUp) {
    const std::string path = PathIn("pass.dat");
    WriteText(path, "old");
    LockHolder holder(path);
    FileLock lock;
    int told = 0;
    const Status status = lock.Acquire(path, 200ms, [&] { ++told; });
    EXPECT_EQ(status.Errno, EWOULDBLOCK) << status.Reason;
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(lock.IsHeld());

    // Let go while we wait: we get it.
    std::thread release([&] {
        std::this_thread::sleep_for(100ms);
        holder.Release();
    });
    told = 0;
    EXPECT_TRUE(lock.Acquire(path, 5000ms, [&] { ++told; }).IsOk());
    release.join();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(lock.IsHeld());
}

// The holder replaces the file and lets go: the waiter must lock the new
// file, not the old one that no name leads to any more.
TEST_F(FileLockTest, AFileRenamedOverWhileWaitingIsLockedAnew) {
    const std::string path = PathIn("pass.dat");
    WriteText(path, "old");
    LockHolder holder(path);
    std::thread replace([&] {
        std::this_thread::sleep_for(100ms);
        const std::string text = "new";
        ASSERT_TRUE(ReplaceFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                text.size()))
                        .IsOk());
        holder.Release();
    });
    FileLock lock;
    ASSERT_TRUE(lock.Acquire(path, 5000ms).IsOk());
    replace.join();
    struct stat named {};
    ASSERT_EQ(::stat(path.c_str(), &named), 0);
    EXPECT_EQ(lock.Locked().Inode, named.st_ino);

    // And so another locker now waits for us on the new file.
    FileLock second;
    EXPECT_EQ(second.Acquire(path, 0ms).Errno, EWOULDBLOCK);
}

// A lock handed on (moved) still holds the file and still says which one.
TEST_F(FileLockTest, AMovedLockKeepsItsFile) {
    const std::string path = PathIn("pass.dat");
    WriteText(path, "data");
    struct stat named {};
    ASSERT_EQ(::stat(path.c_str(), &named), 0);
    FileLock first;
    ASSERT_TRUE(first.Acquire(path, 0ms).IsOk());
    FileLock constructed(std::move(first));
    EXPECT_TRUE(constructed.IsHeld());
    EXPECT_EQ(constructed.Locked().Inode, named.st_ino);
    FileLock assigned;
    assigned = std::move(constructed);
    EXPECT_TRUE(assigned.IsHeld());
    EXPECT_EQ(assigned.Locked().Inode, named.st_ino);
    FileLock other;
    EXPECT_EQ(other.Acquire(path, 0ms).Errno, EWOULDBLOCK);
}

TEST_F(FileLockTest, MissingAndFifoFilesAreRefusedAtOnce) {
    FileLock lock;
    EXPECT_EQ(lock.Acquire(PathIn("pass.dat"), 0ms).Errno, ENOENT);
    ASSERT_EQ(::mkfifo(PathIn("fifo").c_str(), 0600), 0);
    const Status fifo = lock.Acquire(PathIn("fifo"), 5000ms);
    EXPECT_TRUE(fifo.Is(StatusOutcome::NotRegularFile)) << fifo.Reason;
    EXPECT_EQ(fifo.Reason, PathIn("fifo") + " could not be opened");
}

// A file system without locks: the lock is the lock file beside the data
// file, naming this host and process, waited for as the flock is and gone
// once let go; any other failure is told.
TEST_F(FileLockTest, AFileSystemWithoutLocksTakesTheLockFile) {
    const std::string path = PathIn("pass.dat");
    WriteText(path, "data");
    for (const int error : {ENOLCK, EOPNOTSUPP, EIO}) {
        SCOPED_TRACE(error);
        FileFaultPlan plan;
        plan.Fail(FileStep::Lock, error, FaultRepeat::Always);
        FileLock lock;
        const Status status = lock.Acquire(path, 0ms);
        ASSERT_EQ(status.IsOk(), error != EIO) << status.Reason;
        if (error == EIO) {
            EXPECT_FALSE(lock.IsHeld());
            EXPECT_EQ(ReadText(path + ".lock"), "");
            continue;
        }
        EXPECT_EQ(lock.LockFile(), path + ".lock");
        EXPECT_EQ(ReadText(path + ".lock"), LockFileText(ThisHost(), ::getpid()));
        FileLock second;
        int told = 0;
        EXPECT_EQ(second.Acquire(path, 100ms, [&] { ++told; }).Errno, EWOULDBLOCK);
        EXPECT_EQ(told, 1);
        lock.Release();
        EXPECT_EQ(Listing(Directory), std::vector<std::string>{"pass.dat"});
        EXPECT_TRUE(second.Acquire(path, 0ms).IsOk());
    }
}

// A lock file a killed writer left is taken over: one of a process of this
// host that is gone, or any that is older than the bound. A young one of
// another host, or of a process that runs, is waited for.
TEST_F(FileLockTest, AStaleLockFileIsTakenOver) {
    const pid_t gone = GoneProcess();
    const auto old = std::chrono::system_clock::now() - StaleLockFileAge - 1min;
    const auto young = std::chrono::system_clock::now() - StaleLockFileAge + 1min;
    const struct {
        std::string Text;
        std::chrono::system_clock::time_point Modified;
        bool TakenOver;
    } cases[] = {
        {LockFileText(ThisHost(), gone), std::chrono::system_clock::now(), true},
        {LockFileText(ThisHost(), ::getppid()), young, false},
        {LockFileText(ThisHost(), ::getppid()), old, true},
        {LockFileText("another-host", gone), old, true},
        {LockFileText("another-host", gone), young, false},
        {"", old, true},
        {"", std::chrono::system_clock::now(), false},
    };
    const std::string path = PathIn("pass.dat");
    WriteText(path, "data");
    for (const auto& [text, modified, takenOver] : cases) {
        SCOPED_TRACE(text + (modified == old ? " (old)" : ""));
        WriteText(path + ".lock", text);
        const auto since = modified.time_since_epoch();
        const struct timespec times[2] = {
            {0, UTIME_OMIT},
            {static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count()),
             0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (path + ".lock").c_str(), times, 0), 0);
        FileFaultPlan plan;
        plan.Fail(FileStep::Lock, ENOLCK, FaultRepeat::Always);
        FileLock lock;
        const Status status = lock.Acquire(path, 0ms);
        EXPECT_EQ(status.IsOk(), takenOver) << status.Reason;
        EXPECT_EQ(ReadText(path + ".lock"),
                  takenOver ? LockFileText(ThisHost(), ::getpid()) : text);
        lock.Release();
        const std::vector<std::string> left =
            takenOver ? std::vector<std::string>{"pass.dat"}
                      : std::vector<std::string>{"pass.dat", "pass.dat.lock"};
        EXPECT_EQ(Listing(Directory), left); // nothing moved aside stays
        ::unlink((path + ".lock").c_str());
    }
}

// Each step of taking and letting go of the lock file failing once: the
// lock is had or refused, and nothing is left that holds up the next writer of
// this process (a lock file a failed removal left names it, and it no longer
// holds it).
TEST_F(FileLockTest, AFailedStepOfTheLockFileLeavesNothingThatHoldsUp) {
    const std::string path = PathIn("pass.dat");
    WriteText(path, "data");
    for (const FileStep step :
         {FileStep::OpenRead, FileStep::StatOpen, FileStep::CreateTemporary, FileStep::Write,
          FileStep::CloseFile, FileStep::Read, FileStep::Stat, FileStep::RemoveFile}) {
        for (const int nth : {1, 2}) {
            SCOPED_TRACE(std::string(FileStepName(step)) + " call " + std::to_string(nth));
            {
                FileFaultPlan plan;
                plan.Fail(FileStep::Lock, ENOLCK, FaultRepeat::Always);
                plan.Fail(step, EIO, FaultRepeat::Once, nth);
                FileLock lock;
                const Status status = lock.Acquire(path, 100ms);
                EXPECT_EQ(status.IsOk(), lock.IsHeld());
            }
            FileFaultPlan plan;
            plan.Fail(FileStep::Lock, ENOLCK, FaultRepeat::Always);
            FileLock next;
            const Status status = next.Acquire(path, 0ms);
            EXPECT_TRUE(status.IsOk()) << status.Reason;
            next.Release();
            EXPECT_EQ(Listing(Directory), std::vector<std::string>{"pass.dat"});
        }
    }
}

// A lock file put in place of ours (another writer took it over) is theirs:
// letting go leaves it.
TEST_F(FileLockTest, LettingGoRemovesOnlyOurOwnLockFile) {
    const std::string path = PathIn("pass.dat");
    WriteText(path, "data");
    FileFaultPlan plan;
    plan.Fail(FileStep::Lock, EOPNOTSUPP, FaultRepeat::Always);
    FileLock lock;
    ASSERT_TRUE(lock.Acquire(path, 0ms).IsOk());
    const std::string theirs = LockFileText("another-host", 42);
    WriteText(PathIn("theirs"), theirs);
    ASSERT_EQ(::rename(PathIn("theirs").c_str(), (path + ".lock").c_str()), 0);
    lock.Release();
    EXPECT_EQ(ReadText(path + ".lock"), theirs);
}

// Only the replace's own pattern, only of processes that are gone: the
// clean-up a writer runs once it holds the lock.
TEST_F(FileLockTest, LeftoversOfKilledSavesGoOnceLocked) {
    const pid_t gone = GoneProcess();
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getppid());
    WriteText(PathIn("pass.dat"), "data");
    for (const std::string& name :
         {".pass.dat.tmp-" + dead + "-0-1a2b", ".pass.dat.tmp-" + alive + "-0-1a2b",
          ".pass.ini.tmp-" + dead + "-0-1a2b", ".pass.dat.tmp-" + dead + "-x",
          "pass.dat.tmp-" + dead + "-0-1"}) {
        WriteText(PathIn(name), "left");
    }
    FileLock lock;
    ASSERT_TRUE(lock.Acquire(PathIn("pass.dat")).IsOk());
    RemoveStaleTemporaries(PathIn("pass.dat"));
    std::vector<std::string> expected{
        ".pass.dat.tmp-" + alive + "-0-1a2b", ".pass.dat.tmp-" + dead + "-x",
        ".pass.ini.tmp-" + dead + "-0-1a2b", "pass.dat", "pass.dat.tmp-" + dead + "-0-1"};
    std::sort(expected.begin(), expected.end()); // as Listing sorts, whatever the numbers
    EXPECT_EQ(Listing(Directory), expected);
}

// Root replacing another user's file leaves it that user's.
TEST_F(FileLockTest, ASaveAsRootKeepsTheOwner) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const std::string path = PathIn("pass.dat");
    WriteText(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    const std::string text = "new";
    ASSERT_TRUE(ReplaceFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()))
                    .IsOk());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 1234u);
    EXPECT_EQ(info.st_gid, 5678u);
    EXPECT_EQ(ReadText(path), "new");
}

} // namespace
