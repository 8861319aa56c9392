// Another program writes pass.dat in place (truncates it, writes five entries'
// blocks, pauses, writes the rest) while wardlock-cli add saves: the add waits
// for the file to be whole, tells so, and nothing is lost. Where the system
// cannot tell whether a program has the file open for writing (a network file
// system: the shim fails every lease), the file's times tell.

#include "cli_harness.h"
#include "in_place_writer.h"
#include "no_locks.h"

#include <gmock/gmock.h>

using ::testing::HasSubstr;

namespace {

class CliInPlaceWriter : public ::testing::TestWithParam<Leases> {
protected:
    std::string Path(const std::string& name) const { return Dir.Path(name); }
    ScratchDir Dir;
};

std::vector<TPassListEntry> Old() {
    std::vector<TPassListEntry> entries;
    for (int i = 0; i < 25; ++i) {
        entries.push_back(MakeEntry("old" + std::to_string(100 + i), "u", "p"));
    }
    return entries;
}

TEST_P(CliInPlaceWriter, AnAddWaitsForTheFileToBeWhole) {
    SaveEntries(Path("pass.dat"), "Sesame", Old());
    std::vector<TPassListEntry> theirs = Old();
    theirs.push_back(MakeEntry("theirs", "u", "p"));
    SaveEntries(Path("copy.dat"), "Sesame", theirs);
    CliRun add;
    {
        NoFileLocks leases(nullptr, GetParam());
        InPlaceWriter writer(Dir.Dir(), "pass.dat", "copy.dat", 6 * DataBlockSize, 400);
        add = RunTool(Dir.Dir(), {"add", "mine"}, "Sesame\npw\n");
        EXPECT_EQ(writer.Finish().Exit, 0);
    }
    EXPECT_EQ(add.Exit, 0) << add.Err;
    EXPECT_THAT(add.Err,
                HasSubstr("pass.dat is still being written by another program; waiting\u2026\n"));
    const Entries now = ReadBack(Path("pass.dat"), "Sesame");
    std::vector<std::string> names;
    for (const TestEntry& entry : now) {
        names.push_back(entry.Account);
    }
    std::vector<std::string> expected;
    for (const TPassListEntry& entry : theirs) {
        expected.push_back(entry.account);
    }
    expected.push_back("mine");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

INSTANTIATE_TEST_SUITE_P(Leases, CliInPlaceWriter,
                         ::testing::Values(Leases::Kept, Leases::NoLeases),
                         LeasesName<::testing::TestParamInfo<Leases>>);

} // namespace
