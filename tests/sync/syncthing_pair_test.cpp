// The fixture itself: two instances that leave nothing running behind them,
// also when the test process is killed.

#include "syncthing_pair.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

// Once the pair goes, neither instance nor anything in its process group runs.
TEST(SyncthingPairFixture, StopsBothInstancesWithTheirGroups) {
    if (SyncthingPair::Program().empty()) {
        GTEST_SKIP() << "syncthing is not installed";
    }
    std::vector<pid_t> started;
    {
        SyncthingPair pair;
        ASSERT_TRUE(pair.Start());
        ASSERT_TRUE(pair.WaitConnected());
        for (const SyncthingPair::Side side : {SyncthingPair::A, SyncthingPair::B}) {
            started.push_back(pair.ProcessId(side));
            ASSERT_GT(started.back(), 0);
        }
    }
    for (const pid_t group : started) {
        errno = 0;
        EXPECT_EQ(::kill(-group, 0), -1);
        EXPECT_EQ(errno, ESRCH) << "process group " << group << " still runs";
    }
}

// What the process to be killed tells the test.
struct Report {
    std::array<pid_t, 2> Groups = {-1, -1};
    char Folder[512] = {};
};

// A test process killed with both instances running takes them with it: the
// keeper of each group kills the group once its parent is gone.
TEST(SyncthingPairFixture, ATestKilledMidwayLeavesNoInstance) {
    if (SyncthingPair::Program().empty()) {
        GTEST_SKIP() << "syncthing is not installed";
    }
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t test = ::fork();
    if (test == 0) { // the test process to kill: started pair, then nothing
        ::close(report[0]);
        SyncthingPair pair;
        Report facts;
        if (pair.Start()) {
            facts.Groups = {pair.ProcessId(SyncthingPair::A), pair.ProcessId(SyncthingPair::B)};
        }
        std::snprintf(facts.Folder, sizeof facts.Folder, "%s",
                      pair.Folder(SyncthingPair::A).c_str());
        // A short report shows in the parent as a failed read.
        [[maybe_unused]] const ssize_t told = ::write(report[1], &facts, sizeof facts);
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    Report facts;
    const ssize_t got = ::read(report[0], &facts, sizeof facts);
    ::close(report[0]);
    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof facts));
    // The killed process could not remove its scratch directory: <root>/a/folder.
    const std::filesystem::path root =
        std::filesystem::path(facts.Folder).parent_path().parent_path();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    for (const pid_t group : facts.Groups) {
        ASSERT_GT(group, 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::kill(-group, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        errno = 0;
        EXPECT_EQ(::kill(-group, 0), -1);
        EXPECT_EQ(errno, ESRCH) << "process group " << group << " still runs";
    }
}

} // namespace
