/*
 * Runs wardlock-cli on either end of a live Syncthing pair and checks what pass.dat and the
 * conflict copies beside it hold afterwards. A side's environment and the arguments become one
 * command line for env, run in that side's folder, with passwords fed as input lines. The pair is
 * started and connected first; a list made on A is then waited for until both sides are in sync,
 * and files are read back with the master password. A fatal assertion in a helper ends that
 * helper, not the test that called it.
 */
#include "two_computers.h"

#include "test_files.h"

#include <gmock/gmock.h>

using ::testing::UnorderedElementsAreArray;

std::string MasterOnly() {
    return std::string(Master) + "\n";
}

std::string WithPassword(const std::string& entryPassword) {
    return MasterOnly() + entryPassword + "\n";
}

std::vector<std::pair<const char*, std::string>> UserEnvironment(const SyncthingPair& pair,
                                                                 Side side) {
    const std::string home = pair.UserHome(side);
    return {{"HOME", home},
            {"XDG_STATE_HOME", home + "/.local/state"},
            {"XDG_CONFIG_HOME", home + "/.config"},
            {"XDG_DATA_HOME", home + "/.local/share"}};
}

std::vector<std::string> CliCommandOn(const SyncthingPair& pair, Side side,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> command;
    for (const auto& [name, value] : UserEnvironment(pair, side)) {
        command.push_back(std::string(name) + "=" + value);
    }
    // env reads leading NAME=value arguments as assignments and takes the next one as the program,
    // so the variables must come before the binary and the binary before its own arguments.
    command.push_back(WARDLOCK_CLI);
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

ProgramRun RunCliOn(const SyncthingPair& pair, Side side, const std::vector<std::string>& args,
                    const std::string& input) {
    return RunProgram("/usr/bin/env", pair.Folder(side), CliCommandOn(pair, side, args), input);
}

void TwoComputersTest::SetUp() {
    // The skip returns from SetUp, and GoogleTest then leaves out the test body too.
    if (SyncthingPair::Program().empty()) {
        GTEST_SKIP() << "syncthing is not installed";
    }
    ASSERT_TRUE(Pair.Start());
    ASSERT_TRUE(Pair.WaitConnected());
}

void TwoComputersTest::Run(Side side, const std::vector<std::string>& args,
                           const std::string& input) {
    const ProgramRun run = RunCliOn(Pair, side, args, input);
    ASSERT_EQ(run.Exit, 0) << ::testing::PrintToString(args) << ": " << run.Err;
}

void TwoComputersTest::StartFrom(const std::vector<TestEntry>& entries) {
    Run(Side::A, {"init"}, WithPassword(Master));
    for (const TestEntry& entry : entries) {
        Run(Side::A, {"add", entry.Account, "-u", entry.Username, "--notes", entry.Notes},
            WithPassword(entry.Password));
    }
    ASSERT_TRUE(Pair.WaitInSync());
}

void TwoComputersTest::Reconnect() {
    // Both scans come before the connection, so each Syncthing already knows its own side's change
    // when the two meet again.
    ASSERT_TRUE(Pair.Rescan(Side::A));
    ASSERT_TRUE(Pair.Rescan(Side::B));
    ASSERT_TRUE(Pair.Resume());
    ASSERT_TRUE(Pair.WaitInSync());
}

std::vector<ConflictCopy> TwoComputersTest::Copies(Side side) const {
    std::vector<ConflictCopy> copies;
    // EXPECT, not ASSERT: a fatal assertion cannot stand in a function that returns a value. A
    // failed search is recorded and the vector is still returned.
    EXPECT_TRUE(FindConflictCopies(DataFile(side), copies).IsOk());
    return copies;
}

void TwoComputersTest::ExpectBothVersionsKept(const std::vector<TestEntry>& onA,
                                              const std::vector<TestEntry>& onB, Side& kept) {
    const std::vector<ConflictCopy> copies = Copies(Side::A);
    // Must be fatal: front() below needs a copy to be there.
    ASSERT_EQ(copies.size(), 1u) << ::testing::PrintToString(Listing(Pair.Folder(Side::A)));
    EXPECT_EQ(copies.front().Tool, SyncTool::Syncthing);
    const std::vector<TestEntry> named = ReadBack(DataFile(Side::A), Master);
    const std::vector<TestEntry> copy = ReadBack(copies.front().Path, Master);
    // Either side may win the name, so the content decides. With onA {x}, onB {y} and y under the
    // name, kept is B and the copy must hold x. Content that matches neither also gives B, and the
    // next check then fails.
    kept = ::testing::Matches(UnorderedElementsAreArray(onA))(named) ? Side::A : Side::B;
    EXPECT_THAT(named, UnorderedElementsAreArray(kept == Side::A ? onA : onB));
    EXPECT_THAT(copy, UnorderedElementsAreArray(kept == Side::A ? onB : onA));
}

void TwoComputersTest::ExpectBothHold(const std::vector<TestEntry>& expected) {
    ASSERT_TRUE(Pair.WaitInSync());
    for (const Side side : {Side::A, Side::B}) {
        SCOPED_TRACE(side == Side::A ? "A" : "B");
        EXPECT_THAT(ReadBack(DataFile(side), Master), UnorderedElementsAreArray(expected));
        EXPECT_TRUE(Copies(side).empty());
    }
}

void TwoComputersTest::ExpectListOn(Side side, const std::string& accounts) {
    const ProgramRun listed = RunCliOn(Pair, side, {"list"}, MasterOnly());
    EXPECT_EQ(listed.Exit, 0);
    EXPECT_EQ(listed.Err, "");
    EXPECT_EQ(listed.Out, accounts);
}
