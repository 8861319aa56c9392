// Copying the selected account's user name or password: by the Edit menu and
// its shortcuts, marked for clipboard managers, and cleared 30 seconds later
// and at the end of the run, unless something else was copied meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "add_edit_dialog.h"
#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "window_constants.h"

namespace {

using ClipboardTest = AppTest;
using std::chrono::seconds;

const std::vector<TestEntry> TwoEntries = {
    {"beta", "user-beta", "pw-beta", "notes"},
    {"delta", "user-delta", "pw-delta", ""},
};

// One run: the password gate, `step` in the main window, then Quit.
void InMainWindow(const std::vector<TestEntry>& entries,
                  const std::function<void(WindowView&)>& step) {
    WriteDataFile("pw", entries);
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([&step](WindowView& main) {
        step(main);
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

} // namespace

TEST_F(ClipboardTest, CopiesTheSelectedAccountsFieldsByKeyAndMenu) {
    CopyToClipboard("before");
    InMainWindow(TwoEntries, [](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 1);
        main.Press("Ctrl+C");
        EXPECT_EQ(ClipboardText(), "pw-delta");
        EXPECT_EQ(ClipboardData("x-kde-passwordManagerHint"), "secret");
        main.Press("Ctrl+B");
        EXPECT_EQ(ClipboardText(), "user-delta");
        EXPECT_EQ(ClipboardData("x-kde-passwordManagerHint"), "secret");
        main.ClickRow(IDC_ACCOUNTS, 0);
        main.PickMenu(CM_COPY_PASSWORD);
        EXPECT_EQ(ClipboardText(), "pw-beta");
        main.PickMenu(CM_COPY_USERNAME);
        EXPECT_EQ(ClipboardText(), "user-beta");
    });
    // The run's end takes its copy with it.
    EXPECT_EQ(ClipboardText(), "");
}

TEST_F(ClipboardTest, ClearedThirtySecondsAfterTheCopy) {
    TestClipboardClock clock;
    InMainWindow(TwoEntries, [&clock](WindowView& main) {
        main.Press("Ctrl+C");
        clock.Advance(seconds(20));
        // A new copy starts the time again.
        main.Press("Ctrl+B");
        clock.Advance(seconds(29));
        EXPECT_EQ(ClipboardText(), "user-beta");
        clock.Advance(seconds(1));
        EXPECT_EQ(ClipboardText(), "");
        EXPECT_EQ(ClipboardData("x-kde-passwordManagerHint"), "");
    });
}

TEST_F(ClipboardTest, WhatWasCopiedSinceIsLeftAlone) {
    TestClipboardClock clock;
    InMainWindow(TwoEntries, [&clock](WindowView& main) {
        main.Press("Ctrl+C");
        CopyToClipboard("copied elsewhere");
        clock.Advance(seconds(31));
        EXPECT_EQ(ClipboardText(), "copied elsewhere");
    });
    EXPECT_EQ(ClipboardText(), "copied elsewhere");
}

TEST_F(ClipboardTest, NothingIsCopiedWithoutASelectedRow) {
    CopyToClipboard("before");
    InMainWindow(std::vector<TestEntry>{}, [](WindowView& main) {
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), -1);
        main.Press("Ctrl+C");
        main.Press("Ctrl+B");
        main.PickMenu(CM_COPY_PASSWORD);
        main.PickMenu(CM_COPY_USERNAME);
        EXPECT_EQ(ClipboardText(), "before");
    });
    EXPECT_EQ(ClipboardText(), "before");
}

// The note beside the list says what was copied and when it goes, and goes
// with the copy: at the clearing, or when another copy replaces it.
TEST_F(ClipboardTest, ANoteSaysWhatWasCopiedUntilTheClipboardIsCleared) {
    TestClipboardClock clock;
    InMainWindow(TwoEntries, [&clock](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 1);
        main.PickMenu(CM_COPY_PASSWORD);
        EXPECT_EQ(main.Note(),
                  "Password of \"delta\" copied; the clipboard is cleared in 30 seconds.");
        EXPECT_TRUE(main.Screenshot("copy_note.png"));
        // Fixed: longer than an ordinary note stays, and this one must not go.
        main.Pause(4500);
        EXPECT_EQ(main.Note(),
                  "Password of \"delta\" copied; the clipboard is cleared in 30 seconds.");
        main.Press("Ctrl+B");
        EXPECT_EQ(main.Note(),
                  "User name of \"delta\" copied; the clipboard is cleared in 30 seconds.");
        clock.Advance(seconds(30));
        EXPECT_EQ(ClipboardText(), "");
        EXPECT_EQ(main.Note(), "");
        main.Press("Ctrl+C");
        CopyToClipboard("copied elsewhere");
        EXPECT_EQ(main.Note(), "");
    });
}

TEST_F(ClipboardTest, TheCopyItemsAreGreyWithoutAnEntryLikeRemoveAndEdit) {
    WriteDataFile("pw", {});
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([](WindowView& main) {
        EXPECT_FALSE(main.IsMenuEnabled(CM_COPY_USERNAME));
        EXPECT_FALSE(main.IsMenuEnabled(CM_COPY_PASSWORD));
        EXPECT_FALSE(main.IsEnabled(IDC_REMOVE));
        main.Click(IDC_ADD);
        EXPECT_TRUE(main.IsMenuEnabled(CM_COPY_USERNAME));
        EXPECT_TRUE(main.IsMenuEnabled(CM_COPY_PASSWORD));
        main.Click(IDC_REMOVE);
        EXPECT_FALSE(main.IsMenuEnabled(CM_COPY_USERNAME));
        EXPECT_FALSE(main.IsMenuEnabled(CM_COPY_PASSWORD));
        main.Click(IDC_QUIT);
    });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        dialog.Type(IDC_ACCOUNT, "Bank");
        dialog.Type(IDC_PASSWORD, "pw-bank");
        dialog.Click(IDOK);
    });
    user.AnswerMessageBox(IDYES); // remove "Bank"
    user.AnswerMessageBox(IDNO);  // quit without saving
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}
