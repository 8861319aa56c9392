// A save that finds pass.dat opening with another master password than the
// window's, changed by a real wardlock-cli passwd: the window asks for that
// password and merges under it, and the file keeps it. Every answer that
// would lose the other program's file takes more than Enter or Escape.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "enter_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "other_password_dialog.h"
#include "shared_file_support.h"
#include "window_constants.h"

namespace {

using OtherPasswordTest = AppTest;

void DamageElsewhere() {
    std::vector<std::uint8_t> bytes = ReadBytes("pass.dat");
    bytes.push_back(0x5A);
    WriteBytes("pass.dat", bytes);
}

TEST_F(OtherPasswordTest, TheWindowMergesUnderTheNewPasswordAndKeepsIt) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddMine(user);
    user.OnMainWindow([](WindowView& main) {
        PasswdElsewhere();
        main.Press("Ctrl+S");
    });
    user.OnDialog("DIALOG_OTHER_PASSWORD", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Title(), "Wardlock - Password Changed");
        EXPECT_EQ(dialog.Text(IDC_OTHER_PASSWORD_MESSAGE),
                  "pass.dat has been changed by another program and now opens with another master "
                  "password. Nothing was saved.\n\nType that password to keep both sets of "
                  "changes. pass.dat keeps that password, and this window uses it from now on.");
        EXPECT_TRUE(dialog.IsSecretEdit(IDC_MASTER_PASSWORD));
        EXPECT_EQ(dialog.AccessibleName(IDC_MASTER_PASSWORD), "Password");
        EXPECT_EQ(dialog.DefaultButtonId(), IDOK);
        dialog.Type(IDC_MASTER_PASSWORD, "master\n"); // the window's own: refused
    });
    Answer(user, IDOK, boxes);
    user.OnDialog("DIALOG_OTHER_PASSWORD", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_MASTER_PASSWORD), "");
        dialog.Type(IDC_MASTER_PASSWORD, "fresh-2\n");
    });
    Answer(user, IDOK, boxes); // the merge note
    AddOrEdit(user, IDC_ADD, Named("later"));
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    Answer(user, IDYES, boxes); // saved under the new password, asked for no more
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(IsMessageBox(
        boxes[0], {.Caption = "Incorrect Password", .Text = "Sorry, that password is incorrect."}));
    EXPECT_EQ(boxes[1].Text, "pass.dat had been changed by another program. Both sets of changes "
                             "were kept. pass.dat keeps the master password the other program "
                             "gave it; this window uses it from now on.");
    EXPECT_EQ(boxes[2].Text, "Would you like to save your changes?");
    EXPECT_FALSE(PasswordOpens("master"));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "fresh-2")),
              (std::vector<std::string>{"later", "mine", "one"}));
}

// Enter and Escape at each question that stands between the window's list
// and the other program's file: nothing is written, and the window stays
// open with its changes.
TEST_F(OtherPasswordTest, EnterAndEscapeNeverSaveOverTheOtherFile) {
    const struct {
        const char* What;
        std::function<void()> Change;
        // The steps from the save question's Yes to the key that answers.
        std::function<void(UserDriver&)> Answer;
    } cases[] = {
        {"damaged, Enter", DamageElsewhere,
         [](UserDriver& user) { user.OnMessageBox([](WindowView& box) { box.Press("Enter"); }); }},
        {"damaged, Escape", DamageElsewhere,
         [](UserDriver& user) { user.OnMessageBox([](WindowView& box) { box.Press("Esc"); }); }},
        {"another password, Enter at Save Over It", PasswdElsewhere,
         [](UserDriver& user) {
             user.OnDialog("DIALOG_OTHER_PASSWORD",
                           [](WindowView& dialog) { dialog.Click(IDC_SAVE_OVER); });
             user.OnMessageBox([](WindowView& box) { box.Press("Enter"); });
         }},
        {"another password, Escape at Save Over It", PasswdElsewhere,
         [](UserDriver& user) {
             user.OnDialog("DIALOG_OTHER_PASSWORD",
                           [](WindowView& dialog) { dialog.Click(IDC_SAVE_OVER); });
             user.OnMessageBox([](WindowView& box) { box.Press("Esc"); });
         }},
        {"another password, Escape in the dialog", PasswdElsewhere,
         [](UserDriver& user) {
             user.OnDialog("DIALOG_OTHER_PASSWORD",
                           [](WindowView& dialog) { dialog.Press("Esc"); });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshRun();
        std::vector<TSeenMessageBox> boxes;
        UserDriver user;
        OpenAndAddMine(user);
        std::vector<std::uint8_t> changed;
        user.OnMainWindow([&](WindowView& main) {
            c.Change();
            changed = ReadBytes("pass.dat");
            main.Click(IDC_QUIT);
        });
        Answer(user, IDYES, boxes);
        c.Answer(user);
        user.OnMainWindow([&](WindowView& main) {
            EXPECT_EQ(ReadBytes("pass.dat"), changed);
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"mine", "one"}));
            main.Click(IDC_QUIT);
        });
        Answer(user, IDNO, boxes); // quit without saving
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(ReadBytes("pass.dat"), changed);
    }
}

} // namespace
