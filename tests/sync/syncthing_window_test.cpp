// The window on one computer, with edits not yet saved, while Syncthing
// brings in what the other computer saved: the window takes the other
// version in, and its save reaches the other computer whole.

#include "question_dialog.h"
#include "two_computers.h"

#include "app_test_support.h"
#include "file_versions.h"
#include "main_window.h"
#include "my_app.h"
#include "shared_file_support.h"
#include "window_constants.h"

#include <gmock/gmock.h>

#include <stdlib.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// The test process becomes a side's user for a while: the window runs in that
// side's folder with its homes, as it would on that computer.
class AsUserOf {
public:
    AsUserOf(const SyncthingPair& pair, Side side) : Inside(pair.Folder(side)) {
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

// The window keeps versions of pass.dat, as its main() has it do.
class KeepingVersions {
public:
    KeepingVersions() { RecordVersionsAs(VersionProgram::Window); }
    ~KeepingVersions() { RecordVersionsAs(std::nullopt); }
    KeepingVersions(const KeepingVersions&) = delete;
    KeepingVersions& operator=(const KeepingVersions&) = delete;
};

const TestEntry One = {"one", "u", "p1", ""};
const TestEntry Two = {"two", "u", "p2", ""};

class SyncthingWindow : public TwoComputersTest {
protected:
    void SetUp() override {
        TwoComputersTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        AppTest::FreshRun();
        // pass.dat with "one" and "two" made on A, pass.ini beside it; both reach B.
        WriteText(Pair.Folder(Side::A) + "/pass.ini", AutoSaveOff);
        ASSERT_NO_FATAL_FAILURE(StartFrom({One, Two}));
    }
    void TearDown() override { AppTest::FreshRun(); }

    // The window on `side`, as its user and keeping versions as the program
    // does: the password entered, `steps` queued on the driver, then Save and
    // Quit. The message boxes shown.
    std::vector<TSeenMessageBox> RunWindow(Side side, const std::function<void(UserDriver&)>& steps,
                                           bool keepVersions = true) {
        AsUserOf user(Pair, side);
        std::optional<KeepingVersions> keeping;
        if (keepVersions) {
            keeping.emplace();
        }
        UserDriver driver(60000);
        EnterPassword(driver, Master);
        steps(driver);
        driver.OnMainWindow([](WindowView& main) {
            main.Press("Ctrl+S");
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        return driver.MessageBoxes();
    }

    void UnsavedEditsMeetTheOtherComputersVersion(bool keepVersions);

    // The two meet again, and the window looks at its file.
    void Meet(WindowView& main) {
        ASSERT_NO_FATAL_FAILURE(Reconnect());
        main.Pause(1500);
    }
};

// Apart, B adds, removes and edits; A's window, opened before they meet, adds
// "mine" and has not saved it. When they meet, B's version arrives under the
// window (Syncthing saw no conflict: A had not saved), which shows both sets
// of changes; its save reaches B, and no copy is left on either side.
void SyncthingWindow::UnsavedEditsMeetTheOtherComputersVersion(bool keepVersions) {
    ASSERT_TRUE(Pair.Pause());
    Run(Side::B, {"add", "theirs"}, WithPassword("b-pw"));
    Run(Side::B, {"rm", "two", "--yes"}, MasterOnly());
    Run(Side::B, {"edit", "one", "-u", "b-user"}, MasterOnly());
    const std::vector<TSeenMessageBox> boxes = RunWindow(
        Side::A,
        [&](UserDriver& user) {
            AddOrEdit(user, IDC_ADD, Named("mine"));
            user.OnMainWindow([&](WindowView& main) {
                Meet(main); // B's pass.dat is now A's
                EXPECT_THAT(main.Note(),
                            StartsWith("pass.dat was changed by another program; the list now "
                                       "shows its changes."));
                EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                          (std::vector<std::string>{"mine", "one", "theirs"}));
            });
        },
        keepVersions);
    EXPECT_THAT(boxes, IsEmpty());
    ASSERT_NO_FATAL_FAILURE(
        ExpectBothHold({Named("mine"), {"one", "b-user", "p1", ""}, {"theirs", "", "b-pw", ""}}));
    ExpectListOn(Side::B, "mine\none\ntheirs\n");
}

// With versions kept: the arrival left no conflict copy beside it, so it
// came from the file the window loaded, which stays the base ("two", removed
// by B, stays removed; "one", edited by B, is not kept twice).
TEST_F(SyncthingWindow, UnsavedEditsMeetTheOtherComputersVersion) {
    UnsavedEditsMeetTheOtherComputersVersion(true);
}

// The same where no versions can be kept (the window then merges against the
// file it loaded).
TEST_F(SyncthingWindow, UnsavedEditsMeetTheOtherComputersVersionWithoutVersions) {
    UnsavedEditsMeetTheOtherComputersVersion(false);
}

// The desktop's window stays open, with an add not yet saved, while the
// laptop comes back: both had added an entry apart, Syncthing leaves a copy,
// and wardlock-cli merge on the laptop sends the merged file back under the
// window. The window takes it in, and its save leaves both computers with
// every entry and no copy.
TEST_F(SyncthingWindow, AWindowOpenOnTheOtherSideTakesInTheMerge) {
    ASSERT_TRUE(Pair.Pause());
    Run(Side::A, {"add", "laptop"}, WithPassword("l-pw"));
    Run(Side::B, {"add", "desktop"}, WithPassword("d-pw")); // later: B's save keeps the name
    const std::vector<TSeenMessageBox> boxes = RunWindow(Side::B, [&](UserDriver& user) {
        AddOrEdit(user, IDC_ADD, Named("b-unsaved"));
        user.OnMainWindow([&](WindowView& main) {
            ASSERT_NO_FATAL_FAILURE(Reconnect());
            ASSERT_EQ(Copies(Side::B).size(), 1u);
            Run(Side::A, {"merge"}, MasterOnly());
            ASSERT_TRUE(Pair.WaitInSync());
            main.Pause(1500);
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                      (std::vector<std::string>{"b-unsaved", "desktop", "laptop", "one", "two"}));
        });
    });
    EXPECT_THAT(boxes, IsEmpty());
    ASSERT_NO_FATAL_FAILURE(ExpectBothHold(
        {Named("b-unsaved"), {"desktop", "", "d-pw", ""}, {"laptop", "", "l-pw", ""}, One, Two}));
    ExpectListOn(Side::A, "b-unsaved\ndesktop\nlaptop\none\ntwo\n");
}

// Apart, both save: A's window saves "mine-saved" and then adds "mine-unsaved"
// without saving; B adds "theirs" a moment later, so that Syncthing keeps B's
// save as pass.dat and turns A's into a copy. The window takes B's version in
// before it offers the copy: what the window saved itself is no removal by B,
// so the list keeps all of it. The copy, the window's own save, holds nothing
// new and removes nothing; it goes, and the save leaves both computers with
// every entry and no copy.
TEST_F(SyncthingWindow, UnsavedEditsMeetAConflictWithTheWindowsOwnSave) {
    ASSERT_TRUE(Pair.Pause());
    std::string copy;
    const std::vector<std::string> all = {"mine-saved", "mine-unsaved", "one", "theirs", "two"};
    const std::vector<TSeenMessageBox> boxes = RunWindow(Side::A, [&](UserDriver& user) {
        AddOrEdit(user, IDC_ADD, Named("mine-saved"));
        user.OnMainWindow([&](WindowView& main) { main.Press("Ctrl+S"); });
        AddOrEdit(user, IDC_ADD, Named("mine-unsaved"));
        user.OnMainWindow([&](WindowView& main) {
            Run(Side::B, {"add", "theirs"}, WithPassword("b-pw"));
            // The window sees none of it until this step waits.
            ASSERT_NO_FATAL_FAILURE(Reconnect());
            ASSERT_EQ(Copies(Side::A).size(), 1u);
            copy = Copies(Side::A).front().Name;
            // Meanwhile the copy is offered, merged and removed by the next steps.
            for (int wait = 0; wait < 100 && !Copies(Side::A).empty(); ++wait) {
                main.Pause(200);
            }
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), all);
            EXPECT_THAT(Copies(Side::A), IsEmpty());
        });
        user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) { dialog.Click(IDOK); });
        user.AnswerMessageBox(IDOK);
    });
    // One box alone: had the copy come first, its save would have merged B's
    // version and said so.
    EXPECT_EQ(MessageTexts(boxes),
              (std::vector<std::string>{"\"" + copy +
                                        "\" holds nothing that pass.dat lacks and was removed."}));
    ASSERT_NO_FATAL_FAILURE(ExpectBothHold(
        {Named("mine-saved"), Named("mine-unsaved"), One, {"theirs", "", "b-pw", ""}, Two}));
}

// Apart, A and B each add: Syncthing keeps one save as pass.dat and the other
// as its conflict copy, on both sides. A's window, opened after they meet,
// names the copy and Syncthing, merges it and saves, and removes it: both
// computers end with every entry and no copy.
TEST_F(SyncthingWindow, TheWindowMergesSyncthingsConflictCopyAndRemovesIt) {
    ASSERT_TRUE(Pair.Pause());
    Run(Side::A, {"add", "laptop"}, WithPassword("x-pw"));
    Run(Side::B, {"add", "desktop"}, WithPassword("x-pw"));
    ASSERT_NO_FATAL_FAILURE(Reconnect());
    ASSERT_EQ(Copies(Side::A).size(), 1u);
    const std::string copy = Copies(Side::A).front().Name;
    {
        AsUserOf userOfA(Pair, Side::A);
        KeepingVersions keeping;
        UserDriver user(60000);
        EnterPassword(user, Master);
        user.OnDialog("DIALOG_CONFLICT_COPY", [&](WindowView& dialog) {
            EXPECT_EQ(dialog.Text(IDC_QUESTION),
                      "pass.dat has a conflict copy made by Syncthing: \"" + copy +
                          "\".\n\nMerge it into this list? Wardlock then saves pass.dat and "
                          "removes the copy. Not Now asks again at the next start.");
            dialog.Click(IDOK);
        });
        user.OnMessageBox([&](WindowView& box) {
            EXPECT_THAT(box.MessageText(),
                        StartsWith("\"" + copy + "\" was merged into pass.dat and removed."));
            box.Answer(IDOK);
        });
        user.OnMainWindow([](WindowView& main) {
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                      (std::vector<std::string>{"desktop", "laptop", "one", "two"}));
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
    }
    ASSERT_NO_FATAL_FAILURE(
        ExpectBothHold({{"desktop", "", "x-pw", ""}, {"laptop", "", "x-pw", ""}, One, Two}));
}

} // namespace
