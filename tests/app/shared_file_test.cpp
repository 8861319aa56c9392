// The window program sharing pass.dat with other writers, each a process of
// its own: wardlock-cli import and passwd run while the window is open, and a
// second window program on the same directory. What the window loaded is
// merged with what the other writer left, or the file is left alone and the
// user asked; nothing either side saved is lost without a word.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "app_test_support.h"
#include "change_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "other_password_dialog.h"
#include "program_run.h"
#include "shared_file_support.h"
#include "testing/file_faults.h"
#include "window_constants.h"

namespace {

using SharedFileTest = AppTest;

void ImportTwoRows(const std::string& password) {
    WriteText("rows.csv", "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\n"
                          "\"\",\"imported1\",\"u\",\"p\",\"\",\"\"\n"
                          "\"\",\"imported2\",\"u\",\"p\",\"\",\"\"\n");
    const ProgramRun run = Cli({"import", "--format", "csv", "rows.csv"}, password + "\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
    std::filesystem::remove("rows.csv");
}

const std::string MergedNote = "pass.dat had been changed by another program. Both sets of "
                               "changes were kept.";

// The first case of all: entries imported while the window was open survive
// its save, and the window's own addition joins them.
TEST_F(SharedFileTest, AnImportWhileTheWindowIsOpenIsMergedAtItsSave) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddMine(user);
    user.OnMainWindow([](WindowView& main) {
        ImportTwoRows("master");
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes); // save the changes
    Answer(user, IDOK, boxes);  // the note
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes, {.Text = MergedNote + " The other program added 2 accounts.", .Buttons = {"OK"}}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"imported1", "imported2", "mine", "one"}));
}

// Nothing edited, Auto-Save on, the password changed by wardlock-cli: the
// window's save must not bring the old password back.
TEST_F(SharedFileTest, APasswordChangedElsewhereIsNotUndoneByAutoSave) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, {Named("one"), Named("two")}, AutoSaveOn);
    user.OnMainWindow([](WindowView& main) {
        PasswdElsewhere();
        main.Click(IDC_QUIT);
    });
    Answer(user, IDOK, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes, {.Text = "pass.dat has been changed by another program since it was opened. "
                        "It was left as it is."}));
    EXPECT_FALSE(PasswordOpens("master"));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "fresh-2")),
              (std::vector<std::string>{"one", "two"}));
}

// With changes of its own the window asks for the other program's password
// first. Saving over the file takes Save Over It and then a Yes: Enter at that
// question answers No and keeps the window open with its changes.
TEST_F(SharedFileTest, AFileThatNoLongerOpensIsOnlyReplacedWhenTheUserSaysSo) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddMine(user);
    std::string theirs;
    user.OnMainWindow([&](WindowView& main) {
        PasswdElsewhere();
        theirs = ReadText("pass.dat");
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes); // save the changes
    const auto saveOver = [](WindowView& dialog) {
        EXPECT_EQ(dialog.DefaultButtonId(), IDOK); // Merge
        dialog.Click(IDC_SAVE_OVER);
    };
    user.OnDialog("DIALOG_OTHER_PASSWORD", saveOver);
    user.OnMessageBox([](WindowView& box) { box.Press("Enter"); });
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"mine", "one"}));
        EXPECT_EQ(ReadText("pass.dat"), theirs);
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    user.OnDialog("DIALOG_OTHER_PASSWORD", saveOver);
    Answer(user, IDYES, boxes); // now over it
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    const std::string question =
        "pass.dat has been changed by another program and no longer opens with the master "
        "password it was opened with. Nothing was saved.\n\nSave this list over it? Its "
        "entries and its master password would be lost.";
    EXPECT_TRUE(ShowedMessageBox(
        user.MessageBoxes(), {.Caption = "Save", .Text = question, .Buttons = {"&Yes", "&No"}}));
    const std::string saveQuestion = "Would you like to save your changes?";
    EXPECT_EQ(MessageTexts(user.MessageBoxes()),
              (std::vector<std::string>{saveQuestion, question, saveQuestion, question}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"mine", "one"}));
}

// A file moved away or damaged by another program is never written over
// without a Yes; a Yes puts the window's list in place.
TEST_F(SharedFileTest, AFileMovedAwayOrDamagedMeanwhileIsAskedAbout) {
    const struct {
        const char* What;
        std::function<void()> Change;
        std::string Question;
    } cases[] = {
        {"moved away", [] { std::filesystem::rename("pass.dat", "elsewhere.dat"); },
         "pass.dat has been moved or deleted by another program. Nothing was saved.\n\nSave "
         "this list as a new pass.dat?"},
        {"damaged",
         [] {
             std::vector<std::uint8_t> bytes = ReadBytes("pass.dat");
             bytes.push_back(0x5A);
             WriteBytes("pass.dat", bytes);
         },
         "pass.dat has been changed by another program and is now damaged. Nothing was "
         "saved.\n\nSave this list over it? Whatever it holds now would be lost."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshRun();
        std::vector<TSeenMessageBox> boxes;
        UserDriver user;
        OpenAndAddMine(user);
        std::string changed;
        bool present = false;
        user.OnMainWindow([&](WindowView& main) {
            c.Change();
            changed = ReadText("pass.dat");
            present = Exists("pass.dat");
            main.Click(IDC_QUIT);
        });
        Answer(user, IDYES, boxes); // save the changes
        Answer(user, IDNO, boxes);  // not over it
        user.OnMainWindow([&](WindowView& main) {
            EXPECT_EQ(Exists("pass.dat"), present);
            EXPECT_EQ(ReadText("pass.dat"), changed);
            main.Click(IDC_QUIT);
        });
        Answer(user, IDYES, boxes);
        Answer(user, IDYES, boxes);
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        ASSERT_EQ(boxes.size(), 4u);
        EXPECT_TRUE(ShowedMessageBox(boxes, {.Text = c.Question}));
        EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
                  (std::vector<std::string>{"mine", "one"}));
        std::filesystem::remove("elsewhere.dat");
    }
}

// Change Password in the window while wardlock-cli imports under the old one:
// the import is merged and the result sealed under the window's new password.
TEST_F(SharedFileTest, ANewPasswordInTheWindowSealsTheMergedFile) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, {Named("one")}, AutoSaveOff);
    user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_CHANGE_PASSWORD); });
    user.OnDialog("DIALOG_CHANGE_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_CHANGED_PASSWORD, "window-2");
        dialog.Type(IDC_CHANGED_PASSWORD_AGAIN, "window-2");
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) {
        ImportTwoRows("master");
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(
        ShowedMessageBox(boxes, {.Text = MergedNote + " The other program added 2 accounts."}));
    EXPECT_FALSE(PasswordOpens("master"));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "window-2")),
              (std::vector<std::string>{"imported1", "imported2", "one"}));
}

// The second window of the two-window case: opens the directory, adds an
// entry and an edit of "one", and saves.
TEST(SecondWindow, AddsEditsAndSaves) {
    PlayOtherWindow(
        "SharedFileTest.TwoWindowsKeepBothSetsOfChanges",
        [](UserDriver& user) {
            AddOrEdit(user, IDC_ADD, Named("theirs"));
            user.OnMainWindow([](WindowView& main) { main.ClickRow(IDC_ACCOUNTS, 0); });
            AddOrEdit(user, IDC_EDIT, {"one", "u", "their-password", ""});
            user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
            user.AnswerMessageBox(IDYES);
        },
        [](const UserDriver& user) {
            EXPECT_EQ(user.MessageBoxes().size(), 1u); // no note: the file was as it loaded it
        });
}

TEST_F(SharedFileTest, TwoWindowsKeepBothSetsOfChanges) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user(60000);
    OpenAsUser(user, {Named("one"), Named("two")}, AutoSaveOff);
    AddOrEdit(user, IDC_ADD, Named("mine"));
    user.OnMainWindow([](WindowView& main) { main.ClickRow(IDC_ACCOUNTS, 1); }); // "one"
    AddOrEdit(user, IDC_EDIT, {"one", "u", "my-password", ""});
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_TRUE(OtherWindow("SecondWindow.AddsEditsAndSaves").Finish());
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes, {.Text = MergedNote + " The other program added 1 account and changed 1. This "
                                     "account was changed both in this window and by the "
                                     "other program; both versions are kept: \"one\". Edit > "
                                     "Settle Conflict shows both versions and keeps the one you "
                                     "choose."}));
    const std::vector<TestEntry> now = ReadBack("pass.dat", "master");
    EXPECT_EQ(AccountNames(now), (std::vector<std::string>{"mine", "one", "one", "theirs", "two"}));
    std::vector<std::string> passwords;
    for (const TestEntry& entry : now) {
        if (entry.Account == "one") {
            passwords.push_back(entry.Password);
        }
    }
    std::sort(passwords.begin(), passwords.end());
    EXPECT_EQ(passwords, (std::vector<std::string>{"my-password", "their-password"}));
}

// The file swapped or removed between the password check and the window's
// load: the window shows the entries of the file whose header matched,
// never an empty list or another file's blocks.
class SwappingApp : public TMyApp {
public:
    std::function<void()> Swap;

protected:
    TMainWindow* MakeMainWindow() override {
        Swap();
        return TMyApp::MakeMainWindow();
    }
};

TEST_F(SharedFileTest, CheckAndLoadComeFromOneRead) {
    const struct {
        const char* What;
        std::function<void()> Swap;
    } cases[] = {
        {"moved away", [] { std::filesystem::rename("pass.dat", "elsewhere.dat"); }},
        {"under another password", [] { WriteDataFile("other", {Named("garbage")}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshRun();
        std::filesystem::remove("elsewhere.dat");
        UserDriver user;
        OpenAsUser(user, {Named("one"), Named("two")}, AutoSaveOff);
        user.OnMainWindow([](WindowView& main) {
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "two"}));
            main.Click(IDC_QUIT);
        });
        SwappingApp app;
        app.Swap = c.Swap;
        EXPECT_EQ(app.Run(), 0);
    }
}

// A partial last block is told at load, and the damaged file is kept byte for
// byte beside the new one before the first save replaces it.
TEST_F(SharedFileTest, ADamagedTailIsToldAndKeptBeforeTheSave) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    const std::vector<std::uint8_t> damaged = OpenDamaged(user, boxes);
    AddOrEdit(user, IDC_ADD, Named("two"));
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    Answer(user, IDYES, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);

    const std::vector<std::string> copies = DamagedCopies();
    const std::string copy = copies.empty() ? "" : copies.back();
    ASSERT_EQ(copy.size(), std::string("pass.dat.damaged-YYYYMMDD-HHMMSS-0123456789abcdef").size());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes, {.Text = "pass.dat is damaged: its last 100 bytes are not a whole entry and "
                        "cannot be read. Before it is next saved, a copy of it as it is "
                        "now will be kept as " +
                        copy + "."}));
    EXPECT_EQ(ReadBytes(copy), damaged);
    EXPECT_EQ(ModeOf(copy), 0600u);
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"one", "two"}));
}

// The names the copy would have had by the clock alone, taken ahead by
// links for the coming seconds, hold nothing up; one planted at the very name
// the window told (which only the window showed) sends the copy to another,
// and the window says where.
TEST_F(SharedFileTest, ADamagedCopyCannotBeBlockedAhead) {
    for (int second = 0; second < 20; ++second) {
        const std::time_t when = std::time(nullptr) + second;
        std::tm local{};
        localtime_r(&when, &local);
        char name[64];
        std::strftime(name, sizeof name, "pass.dat.damaged-%Y%m%d-%H%M%S", &local);
        ASSERT_EQ(::symlink("/nowhere", name), 0);
    }
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    const std::vector<std::uint8_t> damaged = OpenDamaged(user, boxes);
    AddOrEdit(user, IDC_ADD, Named("two"));
    std::string told;
    user.OnMainWindow([&](WindowView& main) {
        const std::string& text = boxes.at(0).Text;
        const std::string before = "will be kept as ";
        const auto at = text.find(before);
        ASSERT_NE(at, std::string::npos) << text;
        told = text.substr(at + before.size(), text.size() - at - before.size() - 1);
        WriteText(told, "planted");
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);

    std::vector<std::string> copies;
    for (const std::string& name : DamagedCopies()) {
        if (!std::filesystem::is_symlink(name) && name != told) {
            copies.push_back(name);
        }
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), damaged);
    EXPECT_EQ(ReadText(told), "planted");
    EXPECT_TRUE(ShowedMessageBox(boxes, {.Text = told +
                                                 " was taken by another file, so the copy of the "
                                                 "damaged pass.dat was kept as " +
                                                 copies[0] + "."}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"one", "two"}));
}

// Another writer holding the lock for a second: the window says why it
// waits, beside the list and without a beep, and saves once the lock is free.
TEST_F(SharedFileTest, AWindowThatFindsTheLockTakenSaysItWaitsAndThenSaves) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, {Named("one")}, AutoSaveOn);
    AddOrEdit(user, IDC_ADD, Named("mine"));
    std::unique_ptr<RunningProgram> holder;
    std::unique_ptr<FileFaultPlan> faults;
    int beepsBefore = 0;
    user.OnMainWindow([&](WindowView& main) {
        // flock(1) holds pass.dat while its command runs: "held" tells that it
        // has it, "release" lets it go (within 30 seconds, or it fails).
        holder = std::make_unique<RunningProgram>(
            "/usr/bin/flock", ".",
            std::vector<std::string>{"pass.dat", "-c",
                                     ": > held; for i in $(seq 3000); do [ -e release ] && exit 0; "
                                     "sleep 0.01; done; exit 1"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!std::filesystem::exists("held") && std::chrono::steady_clock::now() < deadline) {
            ::usleep(10000);
        }
        ASSERT_TRUE(std::filesystem::exists("held"));
        // Let go only once the window has found the lock taken and tries again.
        faults = std::make_unique<FileFaultPlan>();
        faults->Before(
            FileStep::Lock, [] { WriteText("release", ""); }, 2);
        beepsBefore = BeepsHeard();
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->Finish().Exit, 0);
    EXPECT_EQ(LastNoteShown(), "pass.dat is being saved by another program; waiting\u2026");
    EXPECT_EQ(BeepsHeard(), beepsBefore);
    EXPECT_TRUE(user.MessageBoxes().empty());
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"mine", "one"}));
    std::filesystem::remove("held");
    std::filesystem::remove("release");
}

// A pass.ini that is a FIFO holds nothing up: the user is told, the run
// goes on with the default options, and the FIFO stays what it is.
TEST_F(SharedFileTest, ASettingsFileThatIsAFifoIsRefusedAtOnce) {
    WriteDataFile("master", {Named("one")});
    ASSERT_EQ(::mkfifo("pass.ini", 0600), 0);
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    EnterPassword(user, "master");
    Answer(user, IDOK, boxes);
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), std::vector<std::string>{"one"});
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes, {.Text = "pass.ini is not a regular file. Wardlock leaves it alone: the "
                        "options take their defaults and are not saved."}));
    struct stat info {};
    ASSERT_EQ(::lstat("pass.ini", &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

} // namespace
