// Edit > Find in the window: a text looked for, without regard to case, in
// account names, user names and notes (never passwords); Find Next and Find
// Previous in the dialog, F3 and Shift+F3 after it, round the list's end; a
// text that no entry holds is said so in the dialog, and by F3 beside the list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "app_test_support.h"
#include "find_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "window_constants.h"

namespace {

using FindTest = AppTest;

// In list order. "secret" stands only in a password.
const std::vector<TestEntry> Entries = {
    {"Alpha", "ann", "secret-1", ""},
    {"Mybank", "bob", "pw", ""},
    {"Post", "carol", "pw", "pin at the BANK counter"},
    {"Shop", "BankUser", "pw", ""},
    {"Zed", "zoe", "pw", "nothing here"},
};

// `Text` typed into the find dialog, then each of `Buttons` (Find Next or
// Find Previous) clicked, and where the selection went after each.
struct TFindCase {
    const char* Name;
    const char* Text;
    std::vector<int> Buttons;
    std::vector<int> Selections; // after each button
};

// The main window behind the open dialog.
WindowView MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (WindowView view(widget); view.IsFrame()) {
            return view;
        }
    }
    ADD_FAILURE() << "no main window";
    return WindowView(nullptr);
}

class FindDialogTest : public AppTest, public testing::WithParamInterface<TFindCase> {};

} // namespace

TEST_P(FindDialogTest, SelectsTheMatchesInTurn) {
    const TFindCase& c = GetParam();
    WriteDataFile("pw", Entries);
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 0);
        main.Press("Ctrl+F");
    });
    user.OnDialog("DIALOG_FIND", [&c](WindowView& dialog) {
        EXPECT_EQ(dialog.Title(), "Find");
        EXPECT_EQ(dialog.DefaultButtonId(), IDC_FIND_NEXT);
        EXPECT_EQ(dialog.AccessibleName(IDC_FIND_TEXT), "Look for");
        dialog.Type(IDC_FIND_TEXT, c.Text);
        const WindowView main = MainWindow();
        std::vector<int> selections;
        for (const int button : c.Buttons) {
            dialog.Click(button);
            EXPECT_EQ(dialog.Text(IDC_FIND_RESULT), "");
            EXPECT_TRUE(dialog.HasFocus(IDC_FIND_TEXT));
            selections.push_back(main.ListSelection(IDC_ACCOUNTS));
        }
        EXPECT_EQ(selections, c.Selections);
        dialog.Press("Escape");
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindDialogTest,
    testing::Values(
        // "bank" in a name's middle, in notes and in a user name, in any case.
        TFindCase{"AllThreeFieldsAnyCase",
                  "bank",
                  {IDC_FIND_NEXT, IDC_FIND_NEXT, IDC_FIND_NEXT, IDC_FIND_NEXT},
                  {1, 2, 3, 1}},
        TFindCase{"Previous", "BANK", {IDC_FIND_PREVIOUS, IDC_FIND_PREVIOUS}, {3, 2}},
        // Only Zed's notes hold it: found again and again.
        TFindCase{"OneMatch", "NOTHING", {IDC_FIND_NEXT, IDC_FIND_NEXT}, {4, 4}}),
    [](const testing::TestParamInfo<TFindCase>& info) { return std::string(info.param.Name); });

// A password is never looked at: "secret" is Alpha's password, and Enter
// (Find Next) says that nothing holds it; the selection stays.
TEST_F(FindTest, APasswordIsNeverFoundAndTheDialogSaysSo) {
    WriteDataFile("pw", Entries);
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 2);
        main.PickMenu(CM_FIND);
    });
    user.OnDialog("DIALOG_FIND", [](WindowView& dialog) {
        dialog.Type(IDC_FIND_TEXT, "secret");
        dialog.Press("Enter");
        EXPECT_EQ(dialog.Text(IDC_FIND_RESULT),
                  "Nothing found: no account name, user name or note holds \"secret\".");
        EXPECT_EQ(MainWindow().ListSelection(IDC_ACCOUNTS), 2);
        // Found again, the sentence goes.
        dialog.ClearText(IDC_FIND_TEXT);
        dialog.Type(IDC_FIND_TEXT, "zoe");
        dialog.Press("Enter");
        EXPECT_EQ(dialog.Text(IDC_FIND_RESULT), "");
        dialog.Click(IDCANCEL);
    });
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 4);
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

// After the dialog, F3 and Shift+F3 look for its text again; F3 before any
// Find opens the dialog, with the last text in it the next time.
TEST_F(FindTest, F3AndShiftF3FindAgainAfterTheDialog) {
    WriteDataFile("pw", Entries);
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([](WindowView& main) { main.Press("F3"); });
    user.OnDialog("DIALOG_FIND", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_FIND_TEXT), "");
        dialog.Type(IDC_FIND_TEXT, "Bank");
        dialog.Press("Enter");
        dialog.Press("Escape");
    });
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 1);
        main.Press("F3");
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 2);
        main.Press("F3");
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 3);
        main.Press("Shift+F3");
        main.Press("Shift+F3");
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 1);
        main.Press("Ctrl+F");
    });
    user.OnDialog("DIALOG_FIND", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_FIND_TEXT), "Bank");
        dialog.ClearText(IDC_FIND_TEXT);
        dialog.Type(IDC_FIND_TEXT, "nowhere");
        dialog.Press("Enter");
        dialog.Press("Escape");
    });
    user.OnMainWindow([](WindowView& main) {
        main.Press("F3");
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 1);
        EXPECT_EQ(main.Note(),
                  "Nothing found: no account name, user name or note holds \"nowhere\".");
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}
