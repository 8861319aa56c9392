// The window on a file system that gives no locks (flock fails, as on a
// network file system without lock support): it says so once and takes the
// lock file beside pass.dat, as wardlock-cli does, so that a window saving
// among a storm of wardlock-cli adds loses nothing either side reported saved.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "no_locks.h"
#include "program_run.h"
#include "shared_file_support.h"
#include "testing/file_faults.h"
#include "window_constants.h"

namespace {

using NoLocksTest = AppTest;

const char* const NoLocksNote =
    "pass.dat is on a file system that has no locks; Wardlock uses the lock file pass.dat.lock "
    "instead.";

constexpr int WindowSaves = 10;

TEST_F(NoLocksTest, TheWindowSaysItUsesTheLockFile) {
    FileFaultPlan plan;
    plan.Fail(FileStep::Lock, ENOLCK, FaultRepeat::Always);
    UserDriver user;
    OpenAndAddMine(user);
    user.OnMainWindow([](WindowView& main) {
        main.Press("Ctrl+S");
        // What Save did, and the lock file behind it.
        EXPECT_EQ(main.Note(), std::string("pass.dat saved: 2 accounts. ") + NoLocksNote);
        EXPECT_FALSE(std::filesystem::exists("pass.dat.lock"));
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(user.MessageBoxes().empty());
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"mine", "one"}));
}

// Run by the storm below as a window of its own: adds an entry and saves it
// (Save on the menu), ten times, answering the note of each merge.
TEST(StormWindow, AddsAndSaves) {
    PlayOtherWindow(
        "NoLocksTest.AWindowSavingAmongAStormOfAddsLosesNothing",
        [](UserDriver& user) {
            for (int i = 0; i < WindowSaves; ++i) {
                AddOrEdit(user, IDC_ADD, Named("window-" + std::to_string(i)));
                user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_SAVE); });
                user.OnAnyWindow([](WindowView& top) {
                    if (top.IsMessageBox()) {
                        top.Answer(IDOK);
                    }
                });
            }
            user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
        },
        [](const UserDriver& user) {
            for (const TSeenMessageBox& box : user.MessageBoxes()) {
                // Only the notes of merges: no save failed.
                EXPECT_TRUE(box.Text.starts_with("pass.dat had been changed by another program."))
                    << box.Text;
            }
        });
}

// Eight wardlock-cli writers of 25 adds each and a window saving ten times,
// all at once and all without flock: every entry either side reported saved
// is in the file, and the lock file is gone.
TEST_F(NoLocksTest, AWindowSavingAmongAStormOfAddsLosesNothing) {
    constexpr int writers = 8;
    constexpr int addsEach = 25;
    WriteDataFile("master", {Named("one")});
    WriteText("pass.ini", AutoSaveOff);
    const std::string here = std::filesystem::current_path().string();
    NoFileLocks noLocks("ENOLCK");
    OtherWindow window("StormWindow.AddsAndSaves");
    std::vector<std::set<std::string>> added(writers);
    std::vector<std::string> failures(writers);
    std::vector<std::thread> running;
    for (int writer = 0; writer < writers; ++writer) {
        running.emplace_back([&, writer] {
            for (int i = 0; i < addsEach; ++i) {
                const std::string account =
                    "cli" + std::to_string(writer) + "-" + std::to_string(i);
                const ProgramRun run =
                    RunProgram(WARDLOCK_CLI, here, {"add", account}, "master\npw\n");
                if (run.Exit == 0) {
                    added[writer].insert(account);
                } else {
                    failures[writer] += account + ": " + run.Err;
                }
            }
        });
    }
    for (std::thread& writer : running) {
        writer.join();
    }
    EXPECT_TRUE(window.Finish());
    std::multiset<std::string> names;
    for (const TestEntry& entry : ReadBack("pass.dat", "master")) {
        names.insert(entry.Account);
    }
    EXPECT_EQ(names.count("one"), 1u);
    for (int i = 0; i < WindowSaves; ++i) {
        EXPECT_EQ(names.count("window-" + std::to_string(i)), 1u) << i;
    }
    for (int writer = 0; writer < writers; ++writer) {
        EXPECT_EQ(failures[writer], "");
        for (const std::string& account : added[writer]) {
            EXPECT_EQ(names.count(account), 1u) << account << " was reported added";
        }
    }
    EXPECT_FALSE(std::filesystem::exists("pass.dat.lock"));
}

} // namespace
