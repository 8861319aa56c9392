// What real Syncthing does with pass.dat changed on two computers while they
// were apart: the copy it leaves, and the name it gives it, as Wardlock's
// table of conflict copies knows them.

#include "two_computers.h"

#include "conflict_copies.h"
#include "test_entries.h"
#include "test_files.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

using SyncthingConflict = TwoComputersTest;

// One add on each computer while apart: after they meet, both hold pass.dat
// and one Syncthing copy that the table names Syncthing's, still private to
// the user, and between them the two files hold both adds.
TEST_F(SyncthingConflict, OfflineAddsOnBothSidesLeaveOneCopyTheTableKnows) {
    const TestEntry shared = {"shared", "jo", "pw", ""};
    const TestEntry laptop = {"laptop", "", "hunter2", ""};
    const TestEntry desktop = {"desktop", "", "hunter3", ""};
    ASSERT_NO_FATAL_FAILURE(StartFrom({shared}));
    ASSERT_TRUE(Pair.Pause());
    Run(Side::A, {"add", "laptop"}, WithPassword(laptop.Password));
    Run(Side::B, {"add", "desktop"}, WithPassword(desktop.Password));
    ASSERT_NO_FATAL_FAILURE(Reconnect()); // both folders hold the same names and bytes

    Side kept = Side::A;
    ASSERT_NO_FATAL_FAILURE(ExpectBothVersionsKept({shared, laptop}, {shared, desktop}, kept));
    const ConflictCopy copy = Copies(Side::A).front();
    RecordProperty("syncthing_conflict_copy", copy.Name);
    EXPECT_EQ(ConflictCopyTool(copy.Name, "pass.dat"), SyncTool::Syncthing);
    EXPECT_THAT(Listing(Pair.Folder(Side::A)), ElementsAre(".stfolder", "pass.dat", copy.Name));
    // The name ends in the short ID of the device whose version kept the name.
    EXPECT_TRUE(copy.Name.ends_with("-" + Pair.DeviceId(kept).substr(0, 7) + ".dat"))
        << copy.Name << "; kept: " << Pair.DeviceId(kept);
    for (const Side side : {Side::A, Side::B}) {
        EXPECT_EQ(ModeOf(DataFile(side)), 0600u);
        EXPECT_EQ(ModeOf(Pair.Folder(side) + "/" + copy.Name), 0600u);
    }
}

} // namespace
