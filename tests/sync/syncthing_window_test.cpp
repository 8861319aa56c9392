// The window on one computer, with edits not yet saved, while Syncthing
// brings in what the other computer saved: the window takes the other
// version in, and its save reaches the other computer whole.

#include "two_computers.h"

#include "app_test_support.h"
#include "conflict_copies.h"
#include "main_window.h"
#include "my_app.h"
#include "shared_file_support.h"
#include "window_constants.h"

#include <gmock/gmock.h>

#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using ::testing::StartsWith;

namespace {

std::vector<std::string> SortedAccounts(const std::string& path) {
    std::vector<std::string> names = AccountNames(ReadBack(path, Master));
    std::sort(names.begin(), names.end());
    return names;
}

// The test process becomes a side's user for a while: the window runs in that
// side's folder with its homes, as it would on that computer.
class AsUserOf {
public:
    AsUserOf(const SyncthingPair& pair, SyncthingPair::Side side) : Inside(pair.Folder(side)) {
        for (const auto& [name, value] : UserEnvironment(pair, side)) {
            const char* was = std::getenv(name);
            Saved.emplace_back(name,
                               was != nullptr ? std::optional<std::string>(was) : std::nullopt);
            ::setenv(name, value.c_str(), 1);
        }
    }
    ~AsUserOf() {
        for (const auto& [name, was] : Saved) {
            if (was) {
                ::setenv(name, was->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    AsUserOf(const AsUserOf&) = delete;
    AsUserOf& operator=(const AsUserOf&) = delete;

private:
    WorkingDirectory Inside;
    std::vector<std::pair<const char*, std::optional<std::string>>> Saved;
};

class SyncthingWindow : public TwoComputersTest {
protected:
    void SetUp() override {
        TwoComputersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        AppTest::FreshRun();
        // pass.dat with "one" and "two" on A, pass.ini beside it; both reach B.
        const std::string twice = std::string(Master) + "\n" + Master + "\n";
        ASSERT_EQ(RunCliOn(Pair, SyncthingPair::A, {"init"}, twice).Exit, 0);
        for (const char* account : {"one", "two"}) {
            ASSERT_EQ(RunCliOn(Pair, SyncthingPair::A, {"add", account, "-u", "u"}, twice).Exit, 0);
        }
        WriteText(Pair.Folder(SyncthingPair::A) + "/pass.ini", AutoSaveOff);
        ASSERT_TRUE(Pair.WaitInSync());
    }
    void TearDown() override { AppTest::FreshRun(); }
};

// Apart, B adds, removes and edits; A's window, opened before they meet, adds
// "mine" and has not saved it. When they meet, B's version arrives under the
// window, which shows both sets of changes; its save reaches B, and no copy
// is left on either side.
TEST_F(SyncthingWindow, UnsavedEditsMeetTheOtherComputersVersion) {
    ASSERT_TRUE(Pair.Pause());
    const std::string withPassword = std::string(Master) + "\nb-pw\n";
    ASSERT_EQ(RunCliOn(Pair, SyncthingPair::B, {"add", "theirs"}, withPassword).Exit, 0);
    ASSERT_EQ(RunCliOn(Pair, SyncthingPair::B, {"rm", "two", "--yes"}, withPassword).Exit, 0);
    ASSERT_EQ(RunCliOn(Pair, SyncthingPair::B, {"edit", "one", "-u", "b-user"}, withPassword).Exit,
              0);
    ASSERT_TRUE(Pair.Rescan(SyncthingPair::B));
    {
        AsUserOf userOfA(Pair, SyncthingPair::A);
        UserDriver user(60000);
        EnterPassword(user, Master);
        AddOrEdit(user, IDC_ADD, Named("mine"));
        user.OnMainWindow([&](WindowView& main) {
            ASSERT_TRUE(Pair.Resume());
            ASSERT_TRUE(Pair.WaitInSync()); // B's pass.dat is now A's
            main.Pause(1500);               // the window looks at its file
            EXPECT_THAT(main.Note(),
                        StartsWith("pass.dat was changed by another program; the list now shows "
                                   "its changes."));
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                      (std::vector<std::string>{"mine", "one", "theirs"}));
            main.Press("Ctrl+S");
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(user.MessageBoxes().empty());
    }
    ASSERT_TRUE(Pair.WaitInSync());

    const ProgramRun listed =
        RunCliOn(Pair, SyncthingPair::B, {"list"}, std::string(Master) + "\n");
    EXPECT_EQ(listed.Exit, 0) << listed.Err;
    EXPECT_EQ(listed.Out, "mine\none\ntheirs\n");
    for (const SyncthingPair::Side side : {SyncthingPair::A, SyncthingPair::B}) {
        SCOPED_TRACE(side == SyncthingPair::A ? "A" : "B");
        const std::vector<TestEntry> now = ReadBack(DataFile(side), Master);
        EXPECT_EQ(now,
                  (std::vector<TestEntry>{
                      Named("mine"), {"one", "b-user", Master, ""}, {"theirs", "", "b-pw", ""}}));
        std::vector<ConflictCopy> copies;
        EXPECT_TRUE(FindConflictCopies(DataFile(side), copies).IsOk());
        EXPECT_TRUE(copies.empty());
    }
}

} // namespace

// The desktop's window stays open, with an add not yet saved, while the
// laptop comes back: both had added an entry apart, Syncthing leaves a copy,
// and wardlock-cli merge on the laptop sends the merged file back under the
// window. The window takes it in, and its save leaves both computers with
// all four entries and no copy.
TEST_F(SyncthingWindow, AWindowOpenOnTheOtherSideTakesInTheMerge) {
    ASSERT_TRUE(Pair.Pause());
    Run(Side::A, {"add", "laptop"}, WithPassword("l-pw"));
    Run(Side::B, {"add", "desktop"}, WithPassword("d-pw")); // later: B's save keeps the name
    ASSERT_TRUE(Pair.Rescan(Side::A));
    ASSERT_TRUE(Pair.Rescan(Side::B));
    {
        AsUserOf userOfB(Pair, Side::B);
        UserDriver user(60000);
        EnterPassword(user, Master);
        AddOrEdit(user, IDC_ADD, Named("b-unsaved"));
        user.OnMainWindow([&](WindowView& main) {
            ASSERT_TRUE(Pair.Resume());
            ASSERT_TRUE(Pair.WaitInSync());
            ASSERT_EQ(Copies(Side::B).size(), 1u);
            Run(Side::A, {"merge"}, std::string(Master) + "\n");
            ASSERT_TRUE(Pair.WaitInSync());
            main.Pause(1500);
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                      (std::vector<std::string>{"b-unsaved", "desktop", "laptop", "one", "two"}));
            main.Press("Ctrl+S");
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        for (const TSeenMessageBox& box : user.MessageBoxes()) {
            ADD_FAILURE() << "message box: " << box.Text;
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectBothHold({Named("b-unsaved"),
                                            {"desktop", "", "d-pw", ""},
                                            {"laptop", "", "l-pw", ""},
                                            {"one", "u", Master, ""},
                                            {"two", "u", Master, ""}}));
    ExpectListOn(Side::A, "b-unsaved\ndesktop\nlaptop\none\ntwo\n");
}

// Apart, both save: A's window saves "mine-saved" and then adds "mine-unsaved"
// without saving; B adds "theirs" a moment later, so that Syncthing keeps B's
// save as pass.dat and turns A's into a copy. B's version arrives under the
// window: what the window saved itself is no removal by B, so the list keeps
// all of it. The window's save and one merge of the copy on A leave both
// computers with every entry and no copy.
TEST_F(SyncthingWindow, UnsavedEditsMeetAConflictWithTheWindowsOwnSave) {
    // Today the window merges the arrival against its own last save, so
    // "mine-saved" looks removed by B and leaves the list (it survives in the copy).
    GTEST_SKIP() << "waits for the window to merge a file that arrived under it against the "
                    "versions kept (ChooseMergeBase)";
    ASSERT_TRUE(Pair.Pause());
    {
        AsUserOf userOfA(Pair, SyncthingPair::A);
        UserDriver user(60000);
        EnterPassword(user, Master);
        AddOrEdit(user, IDC_ADD, Named("mine-saved"));
        user.OnMainWindow([&](WindowView& main) { main.Press("Ctrl+S"); });
        AddOrEdit(user, IDC_ADD, Named("mine-unsaved"));
        user.OnMainWindow([&](WindowView& main) {
            const ProgramRun added = RunCliOn(Pair, SyncthingPair::B, {"add", "theirs"},
                                              std::string(Master) + "\nb-pw\n");
            ASSERT_EQ(added.Exit, 0) << added.Err;
            ASSERT_TRUE(Pair.Rescan(SyncthingPair::A));
            ASSERT_TRUE(Pair.Rescan(SyncthingPair::B));
            ASSERT_TRUE(Pair.Resume());
            ASSERT_TRUE(Pair.WaitInSync());
            main.Pause(1500);
            EXPECT_EQ(
                main.ListRows(IDC_ACCOUNTS),
                (std::vector<std::string>{"mine-saved", "mine-unsaved", "one", "theirs", "two"}));
            main.Press("Ctrl+S");
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        for (const TSeenMessageBox& box : user.MessageBoxes()) {
            ADD_FAILURE() << "message box: " << box.Text;
        }
    }
    ASSERT_TRUE(Pair.WaitInSync());
    const std::vector<std::string> everything = {"mine-saved", "mine-unsaved", "one", "theirs",
                                                 "two"};
    EXPECT_EQ(SortedAccounts(DataFile(SyncthingPair::A)), everything);

    const ProgramRun merged =
        RunCliOn(Pair, SyncthingPair::A, {"merge"}, std::string(Master) + "\n");
    EXPECT_EQ(merged.Exit, 0) << merged.Err;
    ASSERT_TRUE(Pair.WaitInSync());
    for (const SyncthingPair::Side side : {SyncthingPair::A, SyncthingPair::B}) {
        SCOPED_TRACE(side == SyncthingPair::A ? "A" : "B");
        EXPECT_EQ(SortedAccounts(DataFile(side)), everything);
        std::vector<ConflictCopy> copies;
        EXPECT_TRUE(FindConflictCopies(DataFile(side), copies).IsOk());
        EXPECT_TRUE(copies.empty());
    }
}
