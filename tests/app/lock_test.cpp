// The window locked by Ctrl+L: nothing of the list left open, the Enter
// Password dialog over it until the master password opens it again as it
// was, unsaved changes and all; wrong tries keep it locked; a close while
// locked loses nothing, whether pass.dat changed meanwhile or not.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "add_edit_dialog.h"
#include "enter_password_dialog.h"
#include "idle_watch.h"
#include "lock_sentence.h"
#include "lock_time_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "pass_list.h"
#include "shared_file_support.h"

namespace {

using LockTest = AppTest;

// pass.dat holding "one"; the user opens it, adds "two" and leaves it unsaved.
void OpenAndAddTwo(UserDriver& user) {
    OpenAsUser(user, {Named("one")}, AutoSaveOff);
    AddOrEdit(user, IDC_ADD, {"two", "bob", "pw-two", ""});
}

void TypeAtLock(UserDriver& user, const std::string& password) {
    user.OnDialog("DIALOG_ENTER_PASSWORD", [password](WindowView& dialog) {
        EXPECT_EQ(PassList.Count(), 0u) << "the list is open behind the lock";
        EXPECT_EQ(ClipboardText(), "");
        dialog.Type(IDC_MASTER_PASSWORD, password);
        dialog.Click(IDOK);
    });
}

// The names pass.dat.unsaved-… in the working directory.
std::vector<std::string> UnsavedCopies() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(".")) {
        if (item.path().filename().string().starts_with("pass.dat.unsaved-")) {
            names.push_back(item.path().filename().string());
        }
    }
    return names;
}

TEST_F(LockTest, TheRightPasswordOpensTheListAsItWasAfterWrongTries) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddTwo(user);
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 1);
        main.PickMenu(CM_COPY_PASSWORD);
        EXPECT_EQ(ClipboardText(), "pw-two");
        main.Press("Ctrl+L");
    });
    // More wrong tries than the start allows: still locked, never ended.
    for (int i = 0; i < 4; ++i) {
        TypeAtLock(user, "wrong");
        Answer(user, IDOK, boxes);
    }
    TypeAtLock(user, "master");
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 1);
        EXPECT_TRUE(main.IsControlVisible(IDC_ACCOUNTS));
        EXPECT_TRUE(main.IsEnabled(IDC_EDIT));
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes); // save the changes
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(IsMessageBox(boxes[i], {.Caption = "Incorrect Password",
                                            .Text = "Sorry, that password is incorrect."}));
    }
    EXPECT_EQ(ReadBack("pass.dat", "master"),
              (std::vector<TestEntry>{Named("one"), {"two", "bob", "pw-two", ""}}));
}

TEST_F(LockTest, TheChosenIdleTimeWithoutInputLocks) {
    TIdleWatch::SetMinuteLengthForTests(std::chrono::milliseconds(100));
    bool opened = false;
    UserDriver user;
    OpenAsUser(user, {Named("one")},
               "[settings]\nconfirmRemove=1\nautoSave=0\nlockAfterMinutes=2\n");
    user.OnMainWindow([&opened](WindowView& main) {
        // No input meanwhile.
        EXPECT_TRUE(PauseUntil(main, [&opened] { return opened; }));
        main.Click(IDC_QUIT);
    });
    user.OnDialog("DIALOG_ENTER_PASSWORD", [&opened](WindowView& dialog) {
        // The rest of the run at a minute's real length: it does not lock again.
        TIdleWatch::SetMinuteLengthForTests(std::chrono::milliseconds(0));
        dialog.Type(IDC_MASTER_PASSWORD, "master");
        dialog.Click(IDOK);
        opened = true;
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

TEST_F(LockTest, ALockEndsAnOpenDialogChangingNothing) {
    TIdleWatch::SetMinuteLengthForTests(std::chrono::milliseconds(100));
    UserDriver user;
    OpenAsUser(user, {Named("one")},
               "[settings]\nconfirmRemove=1\nautoSave=0\nlockAfterMinutes=1\n");
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_ADD); });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        dialog.Type(IDC_ACCOUNT, "two");
        dialog.Type(IDC_PASSWORD, "typed-pw");
        // No input: the lock comes and ends the dialog.
        EXPECT_TRUE(PauseUntil(dialog, [&dialog] { return !dialog.IsVisible(); }));
    });
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
        TIdleWatch::SetMinuteLengthForTests(std::chrono::milliseconds(0));
        EXPECT_EQ(PassList.Count(), 0u);
        dialog.Type(IDC_MASTER_PASSWORD, "master");
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one"}));
        main.Click(IDC_QUIT); // nothing to save: no question
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(user.MessageBoxes().empty());
}

// The minutes typed in Options > Lock After, and what pass.ini holds then.
struct TLockTimeCase {
    const char* Name;
    const char* Typed;
    const char* IniAfter;
};

class LockTimeTest : public AppTest, public testing::WithParamInterface<TLockTimeCase> {};

constexpr const char* IniBefore = "; mine\n[settings]\nconfirmRemove=1\nautoSave=0\n[other]\nk=v\n";

TEST_P(LockTimeTest, TheChosenMinutesAreStoredOnlyWhenTheyChange) {
    const TLockTimeCase& c = GetParam();
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, {Named("one")}, IniBefore);
    user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_LOCK_TIME); });
    user.OnDialog("DIALOG_LOCK_TIME", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_LOCK_MINUTES), std::to_string(DefaultLockMinutes));
        EXPECT_EQ(dialog.AccessibleName(IDC_LOCK_MINUTES), "Minutes");
        dialog.ClearText(IDC_LOCK_MINUTES);
        dialog.Type(IDC_LOCK_MINUTES, "soon");
        dialog.Click(IDOK);
    });
    Answer(user, IDOK, boxes);
    user.OnDialog("DIALOG_LOCK_TIME", [&c](WindowView& dialog) {
        dialog.ClearText(IDC_LOCK_MINUTES);
        dialog.Type(IDC_LOCK_MINUTES, c.Typed);
        dialog.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, LockMinutesRefusal());
    EXPECT_EQ(ReadText("pass.ini"), c.IniAfter);
}

const TLockTimeCase LockTimes[] = {
    {"Never", "0",
     "; mine\n[settings]\nconfirmRemove=1\nautoSave=0\nlockAfterMinutes=0\n"
     "[other]\nk=v\n"},
    {"AnHour", "60",
     "; mine\n[settings]\nconfirmRemove=1\nautoSave=0\nlockAfterMinutes=60\n"
     "[other]\nk=v\n"},
    {"Unchanged", "10", IniBefore},
};

INSTANTIATE_TEST_SUITE_P(Cases, LockTimeTest, testing::ValuesIn(LockTimes),
                         [](const testing::TestParamInfo<TLockTimeCase>& info) {
                             return std::string(info.param.Name);
                         });

// How the program is closed while locked.
enum class TLockedClose { CancelInTheDialog, StopSignal };

struct TLockedCloseCase {
    const char* Name;
    TLockedClose How;
    bool ChangedMeanwhile; // wardlock-cli adds "three" while the window is locked
};

class LockedCloseTest : public AppTest, public testing::WithParamInterface<TLockedCloseCase> {};

TEST_P(LockedCloseTest, LosesNothing) {
    const TLockedCloseCase& c = GetParam();
    {
        UserDriver user;
        OpenAndAddTwo(user);
        user.OnMainWindow([](WindowView& main) {
            main.PickMenu(CM_CONFIRM_REMOVE); // switched off: kept at the close too
            main.PickMenu(CM_LOCK);
        });
        user.OnDialog("DIALOG_ENTER_PASSWORD", [&c](WindowView& dialog) {
            if (c.ChangedMeanwhile) {
                const ProgramRun added = Cli({"add", "three"}, "master\npw\n");
                EXPECT_EQ(added.Exit, 0) << added.Err;
                // The change seen while locked: fixed, as the locked window
                // shows nothing of it to wait for.
                dialog.Pause(300);
            }
            if (c.How == TLockedClose::CancelInTheDialog) {
                dialog.Click(IDCANCEL);
            } else {
                std::raise(SIGTERM);
            }
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(user.MessageBoxes().empty());
    }
    EXPECT_EQ(ReadText("pass.ini"), "[settings]\nconfirmRemove=0\nautoSave=0\n");
    const std::vector<TestEntry> edited{Named("one"), {"two", "bob", "pw-two", ""}};
    const std::vector<std::string> kept = UnsavedCopies();
    if (!c.ChangedMeanwhile) {
        EXPECT_EQ(ReadBack("pass.dat", "master"), edited);
        EXPECT_TRUE(kept.empty());
        return;
    }
    // The other program's file stays; the list is kept beside it and told of.
    EXPECT_EQ(ReadBack("pass.dat", "master"),
              (std::vector<TestEntry>{Named("one"), {"three", "", "pw", ""}}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadBack(kept.front(), "master"), edited);
    FreshRun();
    UserDriver user;
    EnterPassword(user, "master");
    std::vector<TSeenMessageBox> boxes;
    Answer(user, IDOK, boxes);
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, UnsavedCopySentence("pass.dat", kept.front()));
}

const TLockedCloseCase LockedCloses[] = {
    {"CancelFileUnchanged", TLockedClose::CancelInTheDialog, false},
    {"SignalFileUnchanged", TLockedClose::StopSignal, false},
    {"CancelFileChanged", TLockedClose::CancelInTheDialog, true},
    {"SignalFileChanged", TLockedClose::StopSignal, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LockedCloseTest, testing::ValuesIn(LockedCloses),
                         [](const testing::TestParamInfo<TLockedCloseCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
