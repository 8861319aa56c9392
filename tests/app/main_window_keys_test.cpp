// The keys a keyboard user expects in the main window: Delete on the list
// removes the selected entry as the Remove button does, its question
// included; F10 opens the menu bar.

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "window_constants.h"

namespace {

using MainWindowKeysTest = AppTest;

const std::vector<TestEntry> ThreeEntries = {
    {"alpha", "a", "pw-a", ""},
    {"beta", "b", "pw-b", ""},
    {"gamma", "g", "pw-g", ""},
};

struct TDeleteCase {
    const char* Name;
    bool Confirm; // Options > Confirm Remove
    int Answer;   // to the question, when it is asked
    std::vector<std::string> Left;
};

class DeleteKeyTest : public AppTest, public testing::WithParamInterface<TDeleteCase> {};

} // namespace

TEST_P(DeleteKeyTest, RemovesTheSelectedEntryAsTheRemoveButtonDoes) {
    const TDeleteCase& c = GetParam();
    WriteDataFile("pw", ThreeEntries);
    std::vector<TSeenMessageBox> seen;
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([&c](WindowView& main) {
        if (!c.Confirm) {
            main.PickMenu(CM_CONFIRM_REMOVE);
        }
        main.ClickRow(IDC_ACCOUNTS, 1);
        main.Press("Delete");
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), c.Left);
        main.Click(IDC_QUIT);
    });
    if (c.Confirm) {
        Answer(user, c.Answer, seen);
    }
    // Quit asks to save only when an entry went.
    if (c.Left.size() != ThreeEntries.size()) {
        user.AnswerMessageBox(IDNO);
    }
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    if (c.Confirm) {
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(ShowedMessageBox(
            seen, {.Caption = "Remove", .Text = "Are you sure you want to remove \"beta\"?"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteKeyTest,
    testing::Values(TDeleteCase{"AskedAndYes", true, IDYES, {"alpha", "gamma"}},
                    TDeleteCase{"AskedAndNo", true, IDNO, {"alpha", "beta", "gamma"}},
                    TDeleteCase{"NotAsked", false, IDYES, {"alpha", "gamma"}}),
    [](const testing::TestParamInfo<TDeleteCase>& info) { return std::string(info.param.Name); });

TEST_F(MainWindowKeysTest, F10OpensTheMenuBar) {
    WriteDataFile("pw", ThreeEntries);
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([](WindowView& main) {
        main.Press("F10");
        EXPECT_EQ(main.OpenMenuTitle(), "&File");
        main.Press("Escape");
        EXPECT_EQ(main.OpenMenuTitle(), "");
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}
