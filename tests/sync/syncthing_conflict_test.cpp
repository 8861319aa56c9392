// What real Syncthing does with pass.dat changed on two computers while they
// were apart: the copy it leaves, and the name it gives it, as Wardlock's
// table of conflict copies knows them.

#include "two_computers.h"

#include "conflict_copies.h"
#include "test_entries.h"
#include "test_files.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;

namespace {

constexpr const char* Master = "Sesame";

// The accounts in a data file, sorted.
std::vector<std::string> Accounts(const std::string& path) {
    std::vector<std::string> names;
    for (const TestEntry& entry : ReadBack(path, Master)) {
        names.push_back(entry.Account);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SyncthingConflict : public TwoComputersTest {};

// One add on each computer while apart: after they meet, both hold pass.dat
// and one Syncthing copy, the table names it Syncthing's, and between them the
// two files hold both adds.
TEST_F(SyncthingConflict, OfflineAddsOnBothSidesLeaveOneCopyTheTableKnows) {
    const std::string twice = std::string(Master) + "\n" + Master + "\n";
    ASSERT_EQ(RunCliOn(Pair, SyncthingPair::A, {"init"}, twice).Exit, 0);
    ASSERT_EQ(RunCliOn(Pair, SyncthingPair::A, {"add", "shared", "-u", "jo"}, twice).Exit, 0);
    ASSERT_TRUE(Pair.WaitInSync());
    ASSERT_THAT(Accounts(DataFile(SyncthingPair::B)), ElementsAre("shared"));

    ASSERT_TRUE(Pair.Pause());
    const std::string entryPassword = std::string(Master) + "\nhunter2\n";
    ASSERT_EQ(RunCliOn(Pair, SyncthingPair::A, {"add", "laptop"}, entryPassword).Exit, 0);
    ASSERT_EQ(RunCliOn(Pair, SyncthingPair::B, {"add", "desktop"}, entryPassword).Exit, 0);
    ASSERT_TRUE(Pair.Rescan(SyncthingPair::A));
    ASSERT_TRUE(Pair.Rescan(SyncthingPair::B));
    ASSERT_TRUE(Pair.Resume());
    ASSERT_TRUE(Pair.WaitInSync()); // both folders hold the same names and bytes

    std::vector<ConflictCopy> copies;
    ASSERT_TRUE(FindConflictCopies(DataFile(SyncthingPair::A), copies).IsOk());
    ASSERT_EQ(copies.size(), 1u) << "the folder holds "
                                 << testing::PrintToString(Listing(Pair.Folder(SyncthingPair::A)));
    const ConflictCopy& copy = copies.front();
    RecordProperty("syncthing_conflict_copy", copy.Name);
    EXPECT_EQ(copy.Tool, SyncTool::Syncthing);
    EXPECT_EQ(ConflictCopyTool(copy.Name, "pass.dat"), SyncTool::Syncthing);
    EXPECT_THAT(Listing(Pair.Folder(SyncthingPair::A)),
                ElementsAre(".stfolder", "pass.dat", copy.Name));

    // Syncthing keeps the later save under the name; the copy holds the other.
    const std::vector<std::string> kept = Accounts(DataFile(SyncthingPair::A));
    const std::vector<std::string> other = Accounts(copy.Path);
    const std::vector<std::string> laptop = {"laptop", "shared"};
    const std::vector<std::string> desktop = {"desktop", "shared"};
    EXPECT_TRUE((kept == laptop && other == desktop) || (kept == desktop && other == laptop))
        << "pass.dat: " << testing::PrintToString(kept)
        << "; the copy: " << testing::PrintToString(other);

    // The name ends in the short ID of the device whose version was kept.
    const SyncthingPair::Side winner = kept == desktop ? SyncthingPair::B : SyncthingPair::A;
    EXPECT_TRUE(copy.Name.ends_with("-" + Pair.DeviceId(winner).substr(0, 7) + ".dat"))
        << copy.Name << "; kept: " << Pair.DeviceId(winner);
}

} // namespace
