// pass.dat edited on two computers while apart, and on two connected ones
// at almost the same moment: what Syncthing leaves (pass.dat and one copy,
// each side's version whole in one of them), and what one `wardlock-cli
// merge` on one side makes of it on both.

#include "two_computers.h"

#include "conflict_copies.h"
#include "test_entries.h"
#include "test_files.h"

#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using SyncthingMerge = TwoComputersTest;

// clang-format off
const std::vector<TestEntry> Before = {
    {"alpha", "a", "pa", ""}, {"bravo", "b", "pb", ""}, {"charlie", "c", "pc", ""},
    {"delta", "d", "pd", ""}, {"echo", "e", "pe", ""},  {"shared", "s", "ps", ""},
};
// A adds, edits, removes, renames and changes "shared"; B adds, edits,
// removes and changes "shared" too.
const std::vector<TestEntry> AfterA = {
    {"alpha", "a2", "pa", ""}, {"charlie2", "c", "pc", ""}, {"delta", "d", "pd", ""},
    {"echo", "e", "pe", ""},   {"shared", "from-a", "ps", ""}, {"laptop", "l", "pl", ""},
};
const std::vector<TestEntry> AfterB = {
    {"alpha", "a", "pa", ""},  {"bravo", "b", "pb", ""}, {"charlie", "c", "pc", ""},
    {"delta", "d", "pd", "b note"}, {"shared", "from-b", "ps", ""}, {"desktop", "k", "pk", ""},
};
// Every edit of both; "shared", changed on both, kept twice.
const std::vector<TestEntry> Merged = {
    {"alpha", "a2", "pa", ""}, {"charlie2", "c", "pc", ""}, {"delta", "d", "pd", "b note"},
    {"shared", "from-a", "ps", ""}, {"shared", "from-b", "ps", ""},
    {"laptop", "l", "pl", ""}, {"desktop", "k", "pk", ""},
};
// clang-format on

class SyncthingOfflineEdits : public SyncthingMerge {
protected:
    void SetUp() override {
        SyncthingMerge::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(StartFrom(Before));
        ASSERT_TRUE(Pair.Pause());
        const std::string master = MasterOnly();
        Run(Side::A, {"add", "laptop", "-u", "l"}, WithPassword("pl"));
        Run(Side::A, {"edit", "alpha", "-u", "a2"}, master);
        Run(Side::A, {"rm", "bravo", "--yes"}, master);
        Run(Side::A, {"edit", "charlie", "--rename", "charlie2"}, master);
        Run(Side::A, {"edit", "shared", "-u", "from-a"}, master);
        Run(Side::B, {"add", "desktop", "-u", "k"}, WithPassword("pk"));
        Run(Side::B, {"edit", "delta", "--notes", "b note"}, master);
        Run(Side::B, {"rm", "echo", "--yes"}, master);
        Run(Side::B, {"edit", "shared", "-u", "from-b"}, master);
        ASSERT_NO_FATAL_FAILURE(Reconnect());
    }
};

TEST_F(SyncthingOfflineEdits, SyncthingKeepsEachSidesVersionWhole) {
    Side kept = Side::A;
    ExpectBothVersionsKept(AfterA, AfterB, kept);
}

// One merge on A, then a plain command on B: every edit of both is on both
// computers, nothing removed comes back, and no copy is left.
TEST_F(SyncthingOfflineEdits, OneMergeOnOneSideTakesEveryEditToBoth) {
    Run(Side::A, {"merge"}, MasterOnly());
    ASSERT_NO_FATAL_FAILURE(ExpectBothHold(Merged));
    ExpectListOn(Side::B, "alpha\ncharlie2\ndelta\ndesktop\nlaptop\nshared\nshared\n");
}

// Two adds 10 ms apart on two connected computers: Syncthing cannot bring
// either across in time, so it keeps both versions, and one merge keeps both
// adds.
class SyncthingCloseAdds : public SyncthingMerge {
protected:
    void SetUp() override {
        SyncthingMerge::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_NO_FATAL_FAILURE(StartFrom({{"kept", "u", "p", ""}}));
        RunningProgram onA("/usr/bin/env", Pair.Folder(Side::A),
                           CliCommandOn(Pair, Side::A, {"add", "from-a", "-u", "a"}),
                           WithPassword("pa"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        RunningProgram onB("/usr/bin/env", Pair.Folder(Side::B),
                           CliCommandOn(Pair, Side::B, {"add", "from-b", "-u", "b"}),
                           WithPassword("pb"));
        const ProgramRun ranA = onA.Finish();
        const ProgramRun ranB = onB.Finish();
        ASSERT_EQ(ranA.Exit, 0) << ranA.Err;
        ASSERT_EQ(ranB.Exit, 0) << ranB.Err;
        ASSERT_TRUE(Pair.WaitInSync());
    }
};

TEST_F(SyncthingCloseAdds, SyncthingKeepsBothVersions) {
    Side kept = Side::A;
    ExpectBothVersionsKept({{"kept", "u", "p", ""}, {"from-a", "a", "pa", ""}},
                           {{"kept", "u", "p", ""}, {"from-b", "b", "pb", ""}}, kept);
}

TEST_F(SyncthingCloseAdds, OneMergeKeepsBothAdds) {
    Run(Side::A, {"merge"}, MasterOnly());
    ASSERT_NO_FATAL_FAILURE(ExpectBothHold(
        {{"kept", "u", "p", ""}, {"from-a", "a", "pa", ""}, {"from-b", "b", "pb", ""}}));
    ExpectListOn(Side::B, "from-a\nfrom-b\nkept\n");
}

// Both computers merge the same copy before they meet again: Syncthing then
// finds pass.dat changed on both and makes a new copy, which holds nothing
// the other lacks; one more merge removes it, and both hold every add.
TEST_F(SyncthingCloseAdds, MergesOnBothSidesComeToRest) {
    ASSERT_TRUE(Pair.Pause());
    Run(Side::A, {"merge"}, MasterOnly());
    Run(Side::B, {"merge"}, MasterOnly());
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    const std::vector<TestEntry> all = {
        {"kept", "u", "p", ""}, {"from-a", "a", "pa", ""}, {"from-b", "b", "pb", ""}};
    Side kept = Side::A;
    ASSERT_NO_FATAL_FAILURE(ExpectBothVersionsKept(all, all, kept));
    const std::string copy = Copies(Side::A).front().Name;
    const ProgramRun merged = RunCliOn(Pair, Side::A, {"merge"}, MasterOnly());
    EXPECT_EQ(merged.Exit, 0) << merged.Err;
    EXPECT_EQ(merged.Out, "\"" + copy + "\" holds nothing that pass.dat lacks and was removed.\n");
    ASSERT_NO_FATAL_FAILURE(ExpectBothHold(all));
}

// A new master password on A while apart, an add on B a moment later: B's
// save keeps the name, A's (under the new password) becomes the copy. The
// merge on A, given both passwords, keeps both changes: the add, and the
// file sealed under the new password.
TEST_F(SyncthingMerge, ANewMasterPasswordOnOneSideHolds) {
    ASSERT_NO_FATAL_FAILURE(StartFrom({{"kept", "u", "p", ""}}));
    ASSERT_TRUE(Pair.Pause());
    Run(Side::A, {"passwd"}, std::string(Master) + "\nNewer\nNewer\n");
    Run(Side::B, {"add", "desktop"}, WithPassword("d-pw"));
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    ASSERT_EQ(Copies(Side::A).size(), 1u);
    Run(Side::A, {"merge"}, std::string(Master) + "\nNewer\n");
    ASSERT_TRUE(Pair.WaitInSync());
    for (const Side side : {Side::A, Side::B}) {
        SCOPED_TRACE(side == Side::A ? "A" : "B");
        EXPECT_THAT(ReadBack(DataFile(side), "Newer"),
                    ::testing::UnorderedElementsAre(TestEntry{"kept", "u", "p", ""},
                                                    TestEntry{"desktop", "", "d-pw", ""}));
        EXPECT_TRUE(Copies(side).empty());
    }
}

} // namespace
