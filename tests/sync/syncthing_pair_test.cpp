// The fixture itself: two instances that leave nothing running behind them.

#include "syncthing_pair.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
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

} // namespace
