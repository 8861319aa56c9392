// The window and another program on one pass.dat, second round: a change
// seen while the window waits, a file renamed in at the very moment of the
// window's save, a file gone or emptied under an untouched window, a cut
// copy, a new file that appeared while the question was open, and the
// options of two windows.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "data_file.h"
#include "main_window.h"
#include "my_app.h"
#include "program_run.h"
#include "shared_file_support.h"
#include "testing/file_faults.h"
#include "window_constants.h"

namespace {

using SharedFileSessionTest = AppTest;

// pass.dat under "master" written by another program (not through the window).
void WriteElsewhere(const std::string& path, const std::vector<TestEntry>& entries) {
    WriteDataFile("master", entries);
    if (path != "pass.dat") {
        std::filesystem::rename("pass.dat", path);
    }
}

// While the window waits for its user, wardlock-cli changes a password: the
// window shows it at once, and Copy Password copies the new one.
TEST_F(SharedFileSessionTest, AChangeMadeWhileTheWindowWaitsIsShownAtOnce) {
    UserDriver user;
    OpenAsUser(user, {{"Alpha", "u", "old-pw", ""}, Named("Bravo")}, AutoSaveOff);
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 1); // Bravo stays selected
        const ProgramRun run = Cli({"edit", "Alpha", "--password"}, "master\nnew-pw\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const ProgramRun added = Cli({"add", "Charlie", "-u", "c"}, "master\nc-pw\n");
        ASSERT_EQ(added.Exit, 0) << added.Err;
        EXPECT_TRUE(PauseUntil(main, [&main] { return !main.Note().empty(); }));
        EXPECT_EQ(main.Note(), "pass.dat was changed by another program; the list now shows its "
                               "changes. The other program added 1 account and changed 1.");
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                  (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 1);
        main.ClickRow(IDC_ACCOUNTS, 0);
        main.Press("Ctrl+C");
        EXPECT_EQ(ClipboardText(), "new-pw");
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(user.MessageBoxes().empty()); // nothing of the window's own to save
}

TEST_F(SharedFileSessionTest, AFileGoneWhileTheWindowWaitsIsToldAtOnce) {
    UserDriver user;
    OpenAsUser(user, {Named("Alpha")}, AutoSaveOff);
    user.OnMainWindow([](WindowView& main) {
        std::filesystem::remove("pass.dat");
        EXPECT_TRUE(PauseUntil(main, [&main] { return !main.Note().empty(); }));
        EXPECT_EQ(main.Note(),
                  "pass.dat was moved or deleted by another program; a save will ask first.");
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), std::vector<std::string>{"Alpha"});
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

// A sync tool renames its pass.dat in after the window's save read the file
// and just before the window's new file goes in: nothing of it is lost, the
// window merges it and saves again.
TEST_F(SharedFileSessionTest, AFileRenamedInAtTheMomentOfTheSaveIsMerged) {
    WriteDataFile("master", {Named("one")});
    WriteText("pass.ini", AutoSaveOff);
    std::vector<TSeenMessageBox> boxes;
    FileFaultPlan plan;
    plan.Before(FileStep::Exchange, [] {
        WriteElsewhere("synced.dat", {Named("one"), Named("Synced")});
        std::filesystem::rename("synced.dat", "pass.dat");
    });
    UserDriver user;
    EnterPassword(user, "master");
    AddOrEdit(user, IDC_ADD, Named("mine"));
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(
        ShowedMessageBox(boxes, {.TextStart = "pass.dat had been changed by another program."}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"mine", "one", "Synced"}));
}

// Auto-Save, nothing edited, and the file gone or emptied by another
// program: the window's list is the only copy left, so Quit asks, and Yes
// writes it.
TEST_F(SharedFileSessionTest, AutoSaveNeverDropsTheOnlyCopy) {
    const struct {
        const char* What;
        std::function<void()> Change;
        int Answer;
        std::string Question;
    } cases[] = {
        {"deleted, Yes", [] { std::filesystem::remove("pass.dat"); }, IDYES,
         "pass.dat has been moved or deleted by another program. Nothing was saved.\n\nSave "
         "this list as a new pass.dat?"},
        {"emptied, Yes", [] { WriteText("pass.dat", ""); }, IDYES,
         "pass.dat has been changed by another program and is now damaged. Nothing was "
         "saved.\n\nSave this list over it? Whatever it holds now would be lost."},
        {"deleted, No", [] { std::filesystem::remove("pass.dat"); }, IDNO,
         "pass.dat has been moved or deleted by another program. Nothing was saved.\n\nSave "
         "this list as a new pass.dat?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshRun();
        std::vector<TSeenMessageBox> boxes;
        UserDriver user;
        OpenAsUser(user, {Named("one"), Named("two")}, AutoSaveOn);
        user.OnMainWindow([&](WindowView& main) {
            c.Change();
            main.Click(IDC_QUIT);
        });
        Answer(user, c.Answer, boxes);
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(ShowedMessageBox(boxes, {.Text = c.Question}));
        if (c.Answer == IDYES) {
            EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
                      (std::vector<std::string>{"one", "two"}));
        } else {
            EXPECT_FALSE(Exists("pass.dat"));
        }
    }
}

// The file cut short at a block boundary (an interrupted copy): asked about
// as damage, never merged as the removal of every other entry.
TEST_F(SharedFileSessionTest, ACutCopyIsAskedAboutNotMergedAsRemovals) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, {Named("one"), Named("three"), Named("two")}, AutoSaveOff);
    AddOrEdit(user, IDC_ADD, Named("mine"));
    std::vector<std::uint8_t> cut;
    user.OnMainWindow([&](WindowView& main) {
        cut = ReadBytes("pass.dat");
        cut.resize(2 * DataBlockSize);
        WriteBytes("pass.dat", cut);
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDNO, boxes); // not over it
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                  (std::vector<std::string>{"mine", "one", "three", "two"}));
        EXPECT_EQ(ReadBytes("pass.dat"), cut);
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDYES, boxes); // now over it
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes,
        {.Text = "pass.dat has been cut short by another program (an interrupted copy, or a full "
                 "disk): it holds only the beginning of the file that was opened. Nothing was "
                 "saved.\n\nSave this list over it?"}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"mine", "one", "three", "two"}));
}

// "Save this list as a new pass.dat?" answered Yes after another program put
// a file there while the question was open: that file is merged, not replaced.
TEST_F(SharedFileSessionTest, SaveAsNewNeverReplacesAFileThatArrived) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddMine(user);
    user.OnMainWindow([](WindowView& main) {
        std::filesystem::rename("pass.dat", "elsewhere.dat");
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    user.OnMessageBox([](WindowView& box) {
        WriteElsewhere("pass.dat", {Named("one"), Named("Arrived")});
        box.Answer(IDYES);
    });
    Answer(user, IDOK, boxes); // the merge note
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(user.MessageBoxes().size(), 3u);
    EXPECT_TRUE(
        ShowedMessageBox(user.MessageBoxes(), {.TextStart = "pass.dat has been moved or deleted"}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"Arrived", "mine", "one"}));
}

// A loaded file with a partial block, whose first save turns out to be a
// merge: the copy promised at load is still kept, from the bytes loaded.
TEST_F(SharedFileSessionTest, TheDamagedCopyIsKeptWhenTheFirstSaveIsAMerge) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    const std::vector<std::uint8_t> damaged = OpenDamaged(user, boxes); // the damage told at load
    AddOrEdit(user, IDC_ADD, Named("mine"));
    user.OnMainWindow([](WindowView& main) {
        WriteElsewhere("pass.dat", {Named("one"), Named("other")});
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes); // the merge note
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    const std::vector<std::string> copies = DamagedCopies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), damaged);
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"mine", "one", "other"}));
}

// The other window of the options case: turns Confirm Remove off and quits
// (Auto-Save on writes pass.ini).
TEST(OptionsWindow, TurnsConfirmRemoveOffAndQuits) {
    PlayOtherWindow("SharedFileSessionTest.AnUntouchedWindowKeepsTheOtherWindowsOptions",
                    [](UserDriver& user) {
                        user.OnMainWindow([](WindowView& main) {
                            main.PickMenu(CM_CONFIRM_REMOVE);
                            main.Click(IDC_QUIT);
                        });
                    });
}

TEST_F(SharedFileSessionTest, AnUntouchedWindowKeepsTheOtherWindowsOptions) {
    UserDriver user(60000);
    OpenAsUser(user, {Named("one")}, AutoSaveOn);
    user.OnMainWindow([](WindowView& main) {
        EXPECT_TRUE(OtherWindow("OptionsWindow.TurnsConfirmRemoveOffAndQuits").Finish());
        ASSERT_EQ(ReadText("pass.ini"), "[settings]\nconfirmRemove=0\nautoSave=1\n");
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(ReadText("pass.ini"), "[settings]\nconfirmRemove=0\nautoSave=1\n");
}

// File > Save (Ctrl+S) saves as Quit's Yes does, merge included, and keeps
// the window open with its list marked as saved: Quit then asks nothing.
TEST_F(SharedFileSessionTest, SaveWritesNowAndKeepsTheWindowOpen) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddMine(user);
    user.OnMainWindow([](WindowView& main) {
        main.Press("Ctrl+S");
        EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
                  (std::vector<std::string>{"mine", "one"}));
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"mine", "one"}));
        EXPECT_EQ(main.Note(), "pass.dat saved: 2 accounts.");
        // Saved already: written again, it would only look newer to a sync tool.
        main.Press("Ctrl+S");
        EXPECT_EQ(main.Note(), "Nothing to save: pass.dat already holds these 2 accounts.");
    });
    AddOrEdit(user, IDC_ADD, Named("second"));
    user.OnMainWindow([](WindowView& main) {
        WriteText("rows.csv", "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                              "\"\",\"imported\",\"u\",\"p\",\"\",\"\"\n");
        const ProgramRun run = Cli({"import", "--format", "csv", "rows.csv"}, "master\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        main.PickMenu(CM_SAVE); // at once, before the window has looked
    });
    Answer(user, IDOK, boxes); // the merge note
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                  (std::vector<std::string>{"imported", "mine", "one", "second"}));
        main.Click(IDC_QUIT); // nothing left to save: no question
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(
        ShowedMessageBox(boxes, {.TextStart = "pass.dat had been changed by another program."}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"imported", "mine", "one", "second"}));
}

// The window removes Alpha while wardlock-cli changes its password: Alpha
// stays as the other program left it, and the note says so by name.
TEST_F(SharedFileSessionTest, AConflictIsNamedInTheSavesNote) {
    WriteDataFile("master", {Named("Alpha"), Named("Bravo")});
    WriteText("pass.ini", "[settings]\nconfirmRemove=0\nautoSave=0\n");
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    EnterPassword(user, "master");
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 0);
        main.Click(IDC_REMOVE);
        const ProgramRun run = Cli({"edit", "Alpha", "--password"}, "master\nnew-pw\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes,
        {.Text = "pass.dat had been changed by another program. Both sets of changes were kept. "
                 "The other program changed 1 account. This account was removed in this window but "
                 "changed by the other program, and is kept as the other program left it: "
                 "\"Alpha\"."}));
    const std::vector<TestEntry> now = ReadBack("pass.dat", "master");
    ASSERT_EQ(AccountNames(now), (std::vector<std::string>{"Alpha", "Bravo"}));
    EXPECT_EQ(now[0].Password, "new-pw");
}

} // namespace
