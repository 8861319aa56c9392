// The versions kept of pass.dat, with the real wardlock-cli: a window's
// session meets a file that another computer's wardlock-cli saved (its own
// state folder, the file brought over by a sync tool) or that this
// computer's saved.

#include "cli_harness.h"
#include "file_session.h"
#include "file_versions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const TPassList& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        names.emplace_back(list.EntryAt(i).account);
    }
    return names;
}

class CliVersionsTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return Dir.Path(name); }

    ScratchDir Dir;
    ScratchDir Here;  // this computer's state folder
    ScratchDir There; // the other computer's, and its copy of the file
    StateHomeAt State{Here.Dir()};
};

// The window saved "Mine"; then a sync tool put in place the file the other
// computer made from the one before, with "Theirs" added. It lacks "Mine" but
// did not remove it. A file saved by wardlock-cli here does come from the
// window's: its removal of "Alpha" stands.
TEST_F(CliVersionsTest, TheWindowMergesAnArrivingFileAgainstTheVersionItCameFrom) {
    SaveEntries(Path("pass.dat"), "Sesame", {});
    ASSERT_EQ(RunTool(Dir.Dir(), {"add", "Alpha", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    std::filesystem::copy_file(Path("pass.dat"), There.Path("pass.dat"));

    RecordVersionsAs(VersionProgram::Window);
    DataFileSession window(Path("pass.dat"));
    DataFileImage loaded;
    ASSERT_TRUE(ReadDataFileImage(Path("pass.dat"), loaded));
    window.Open(std::move(loaded));
    TPassList list;
    ASSERT_TRUE(LoadData(Path("pass.dat"), MasterPassword("Sesame"), list));
    ASSERT_TRUE(list.Insert(MakeEntry("Mine", "me", "p", "")));
    ASSERT_TRUE(window.Begin());
    ASSERT_TRUE(window.Commit(MasterPassword("Sesame"), list));
    window.End();

    {
        StateHomeAt otherComputer(There.Dir());
        ASSERT_EQ(RunTool(There.Dir(), {"add", "Theirs", "-u", "me"}, "Sesame\npw\n").Exit, 0);
    }
    ASSERT_EQ(std::rename(There.Path("pass.dat").c_str(), Path("pass.dat").c_str()), 0);
    ASSERT_TRUE(window.Begin());
    FileCheck check = window.Reconcile(list, MasterPassword("Sesame"));
    ASSERT_EQ(check.Change, FileChange::Merged);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Alpha", "Mine", "Theirs"}));
    EXPECT_EQ(check.Merge.Report.TheirsRemoved, 0u);
    EXPECT_EQ(check.Merge.Report.TheirsAdded, 1u);
    ASSERT_TRUE(window.Commit(MasterPassword("Sesame"), list));
    window.End();

    ASSERT_EQ(RunTool(Dir.Dir(), {"rm", "Alpha", "--yes"}, "Sesame\n").Exit, 0);
    ASSERT_TRUE(window.Begin());
    check = window.Reconcile(list, MasterPassword("Sesame"));
    ASSERT_EQ(check.Change, FileChange::Merged);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Mine", "Theirs"}));
    EXPECT_EQ(check.Merge.Report.TheirsRemoved, 1u);
    window.End();
    RecordVersionsAs(std::nullopt);
}

} // namespace
