// The main window end to end: adding, editing and removing with the list's
// selection and button rules, the 128-entry limit, the keys, and the options
// that live in the menu's check marks.

#include <gtest/gtest.h>

#include "add_edit_dialog.h"
#include "app_test_support.h"
#include "change_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "window_constants.h"

namespace {

using MainWindowTest = AppTest;
using Rows = std::vector<std::string>;

// Rows, selection, buttons and focus at once, so a failure shows them all.
struct TListState {
    Rows Names;
    int Selection;
    bool Add, Remove, Edit;
    int Focus;
    bool operator==(const TListState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TListState& s) {
    out << "{rows";
    for (const std::string& name : s.Names) {
        out << " " << name;
    }
    return out << "; selected " << s.Selection << "; add/remove/edit " << s.Add << s.Remove
               << s.Edit << "; focus " << s.Focus << "}";
}

TListState StateOf(const WindowView& main) {
    return {main.ListRows(IDC_ACCOUNTS), main.ListSelection(IDC_ACCOUNTS), main.IsEnabled(IDC_ADD),
            main.IsEnabled(IDC_REMOVE),  main.IsEnabled(IDC_EDIT),         main.FocusedId()};
}

void Expect(UserDriver& user, TListState expected, const char* step) {
    user.OnMainWindow([expected, step](WindowView& main) {
        EXPECT_EQ(StateOf(main), expected) << "after " << step;
    });
}

TestEntry Named(const std::string& account) {
    return {account, "user of " + account, "pw-" + account, "notes of " + account};
}

TEST_F(MainWindowTest, AddEditAndRemoveFollowTheSelectionRules) {
    // A short password: the window must key the file with its padded form.
    WriteDataFile("pw", {Named("beta"), Named("delta")});
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    EnterPassword(user, "pw");
    Expect(user, {{"beta", "delta"}, 0, true, true, true, IDC_ACCOUNTS}, "start");

    AddOrEdit(user, IDC_ADD, Named("alpha"));
    Expect(user, {{"alpha", "beta", "delta"}, 0, true, true, true, IDC_ACCOUNTS}, "adding alpha");
    AddOrEdit(user, IDC_ADD, Named("betamax"));
    AddOrEdit(user, IDC_ADD, Named("bet"));
    Expect(user, {{"alpha", "bet", "beta", "betamax", "delta"}, 1, true, true, true, IDC_ACCOUNTS},
           "adding bet before beta");

    // Renaming moves the entry; the selection stays on the row number.
    user.OnMainWindow([](WindowView& main) { main.ClickRow(IDC_ACCOUNTS, 1); });
    TestEntry renamed = Named("zulu");
    renamed.Notes = "moved to the end";
    AddOrEdit(user, IDC_EDIT, renamed);
    Expect(user, {{"alpha", "beta", "betamax", "delta", "zulu"}, 1, true, true, true, IDC_ACCOUNTS},
           "renaming bet to zulu");

    // A double-click and Enter on the list both open the selected entry;
    // Cancel changes nothing.
    user.OnMainWindow([](WindowView& main) { main.DoubleClickRow(IDC_ACCOUNTS, 2); });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_ACCOUNT), "betamax");
        dialog.Click(IDCANCEL);
    });
    user.OnMainWindow([](WindowView& main) {
        main.ClickRow(IDC_ACCOUNTS, 0);
        main.Press("Enter");
    });
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_ACCOUNT), "alpha");
        EXPECT_EQ(dialog.Text(IDC_PASSWORD), "pw-alpha");
        dialog.Click(IDCANCEL);
    });
    // Escape does nothing to the main window.
    user.OnMainWindow([](WindowView& main) { main.Press("Esc"); });
    Expect(user, {{"alpha", "beta", "betamax", "delta", "zulu"}, 0, true, true, true, IDC_ACCOUNTS},
           "Cancel and Escape");

    // Remove asks first; No keeps the entry.
    user.OnMainWindow([](WindowView& main) { main.ClickRow(IDC_ACCOUNTS, 3); });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_REMOVE); });
    Answer(user, IDNO, boxes);
    Expect(user, {{"alpha", "beta", "betamax", "delta", "zulu"}, 3, true, true, true, IDC_REMOVE},
           "No to the remove question");
    // Yes on a middle row: the next entry moves up under the selection.
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_REMOVE); });
    Answer(user, IDYES, boxes);
    Expect(user, {{"alpha", "beta", "betamax", "zulu"}, 3, true, true, true, IDC_ACCOUNTS},
           "removing delta");
    // The last row: the selection moves up.
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_REMOVE); });
    Answer(user, IDYES, boxes);
    Expect(user, {{"alpha", "beta", "betamax"}, 2, true, true, true, IDC_ACCOUNTS},
           "removing zulu");

    // Without Confirm Remove, Remove acts at once, down to an empty list.
    user.OnMainWindow([](WindowView& main) {
        main.PickMenu(CM_CONFIRM_REMOVE);
        EXPECT_FALSE(main.IsMenuChecked(CM_CONFIRM_REMOVE));
        main.Click(IDC_REMOVE);
        main.Click(IDC_REMOVE);
        main.Click(IDC_REMOVE);
    });
    Expect(user, {{}, -1, true, false, false, IDC_ADD}, "removing every entry");
    // Enter with no row selected and the list focused does nothing.
    user.OnMainWindow([](WindowView& main) {
        main.Press("Shift+Tab");
        EXPECT_EQ(main.FocusedId(), IDC_ACCOUNTS);
        main.Press("Enter");
    });
    AddOrEdit(user, IDC_ADD, Named("omega"));
    Expect(user, {{"omega"}, 0, true, true, true, IDC_ACCOUNTS}, "adding the first entry");
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    Answer(user, IDYES, boxes);

    TMyApp app;
    EXPECT_EQ(app.Run(), 0);

    ASSERT_EQ(boxes.size(), 4u);
    const std::string removeDelta = "Are you sure you want to remove \"delta\"?";
    const std::string quit = "Would you like to save your changes?";
    EXPECT_EQ(MessageTexts(boxes),
              (Rows{removeDelta, removeDelta, "Are you sure you want to remove \"zulu\"?", quit}));
    for (const TSeenMessageBox& box : boxes) {
        if (box.Text != quit) {
            EXPECT_TRUE(IsMessageBox(
                box,
                {.Caption = "Remove", .Buttons = {"&Yes", "&No"}, .IconType = MB_ICONQUESTION}));
        }
    }
    EXPECT_TRUE(ShowedMessageBox(boxes, {.Caption = "Quit",
                                         .Text = quit,
                                         .Buttons = {"&Yes", "&No", "Cancel"},
                                         .IconType = MB_ICONQUESTION}));

    EXPECT_EQ(ReadBack("pass.dat", "pw"), std::vector<TestEntry>{Named("omega")});
    EXPECT_EQ(ReadText("pass.ini"), "[settings]\nconfirmRemove=0\nautoSave=0\n");
}

TEST_F(MainWindowTest, AddIsOffWithOneHundredTwentyEightEntries) {
    WriteDataFile("master", NumberedEntries(127));
    const std::string before = ReadText("pass.dat");
    UserDriver user;
    EnterPassword(user, "master");
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), 127u);
        EXPECT_TRUE(main.IsEnabled(IDC_ADD));
    });
    AddOrEdit(user, IDC_ADD, Named("new"));
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), 128u);
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS)[127], "new");
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 127);
        EXPECT_FALSE(main.IsEnabled(IDC_ADD));
        EXPECT_TRUE(main.IsEnabled(IDC_REMOVE));
        EXPECT_TRUE(main.IsEnabled(IDC_EDIT));
        main.PickMenu(CM_CONFIRM_REMOVE);
        main.Click(IDC_REMOVE);
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), 127u);
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 126);
        EXPECT_TRUE(main.IsEnabled(IDC_ADD));
        main.Click(IDC_QUIT);
    });
    user.AnswerMessageBox(IDNO);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    // No: the entries are not written; the option switched is kept.
    EXPECT_EQ(ReadText("pass.dat"), before);
    EXPECT_EQ(ReadText("pass.ini"), "[settings]\nconfirmRemove=0\nautoSave=0\n");
}

// The options are the check marks alone: a toggle is no change of the
// entries, and asks no question; pass.ini is written at a save, and at the
// end of a run whose check marks differ from what it holds.
TEST_F(MainWindowTest, OptionsLiveInTheCheckMarksAndAreKeptAtTheEndOfARun) {
    WriteDataFile("master", {Named("mail")});
    const std::string ini = "[other]\nkept=yes\n[settings]\nconfirmRemove=0\nautoSave=yes\n";
    WriteText("pass.ini", ini);
    const std::string data = ReadText("pass.dat");
    {
        UserDriver user;
        EnterPassword(user, "master");
        user.OnMainWindow([](WindowView& main) {
            EXPECT_FALSE(main.IsMenuChecked(CM_CONFIRM_REMOVE));
            EXPECT_FALSE(main.IsMenuChecked(CM_AUTO_SAVE)); // "yes" is not 1
            main.PickMenu(CM_CONFIRM_REMOVE);
            EXPECT_TRUE(main.IsMenuChecked(CM_CONFIRM_REMOVE));
            main.Click(IDC_QUIT); // no change to the entries: no question, no save
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(user.MessageBoxes().empty());
        // The switched option is kept all the same; pass.dat is not touched.
        EXPECT_EQ(ReadText("pass.ini"),
                  "[other]\nkept=yes\n[settings]\nconfirmRemove=1\nautoSave=0\n");
        EXPECT_EQ(ReadText("pass.dat"), data);
    }
    FreshRun();
    const std::string kept = "[settings]\nautoSave=0\nconfirmRemove=1\n[other]\nkept=yes\n";
    WriteText("pass.ini", kept);
    {
        UserDriver user;
        EnterPassword(user, "master");
        user.OnMainWindow([](WindowView& main) {
            EXPECT_TRUE(main.IsMenuChecked(CM_CONFIRM_REMOVE));
            main.PickMenu(CM_CONFIRM_REMOVE); // switched and switched back: nothing to store
            main.PickMenu(CM_CONFIRM_REMOVE);
            main.PickMenu(CM_EXIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(ReadText("pass.ini"), kept);
    }
    FreshRun();
    {
        UserDriver user;
        EnterPassword(user, "master");
        AddOrEdit(user, IDC_ADD, Named("news"));
        user.OnMainWindow([](WindowView& main) {
            main.PickMenu(CM_CONFIRM_REMOVE);
            main.Click(IDC_QUIT);
        });
        user.AnswerMessageBox(IDNO); // the entry is not saved, the option is
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(ReadText("pass.dat"), data);
        EXPECT_EQ(ReadText("pass.ini"),
                  "[settings]\nautoSave=0\nconfirmRemove=0\n[other]\nkept=yes\n");
    }
    FreshRun();
    {
        UserDriver user;
        EnterPassword(user, "master");
        user.OnMainWindow([](WindowView& main) {
            EXPECT_FALSE(main.IsMenuChecked(CM_CONFIRM_REMOVE)); // kept from the last run
            main.PickMenu(CM_AUTO_SAVE);
            EXPECT_TRUE(main.IsMenuChecked(CM_AUTO_SAVE));
            main.PickMenu(CM_EXIT); // File > Exit: Auto-Save, no question
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(user.MessageBoxes().empty());
        EXPECT_EQ(ReadText("pass.ini"),
                  "[settings]\nautoSave=1\nconfirmRemove=0\n[other]\nkept=yes\n");
        EXPECT_EQ(ReadText("pass.dat"), data); // nothing edited: nothing to save
    }
}

TEST_F(MainWindowTest, ChangePasswordTakesEffectOnlyWithASave) {
    WriteDataFile("oldpass", {Named("bank")});
    for (const int answer : {IDNO, IDYES}) {
        FreshRun();
        UserDriver user;
        EnterPassword(user, "oldpass");
        user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_CHANGE_PASSWORD); });
        user.OnDialog("DIALOG_CHANGE_PASSWORD", [](WindowView& dialog) {
            dialog.Type(IDC_CHANGED_PASSWORD, "new"); // padded to seven characters
            dialog.Type(IDC_CHANGED_PASSWORD_AGAIN, "new");
            dialog.Click(IDOK);
        });
        user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
        user.AnswerMessageBox(answer);
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(PasswordOpens("oldpass"), answer == IDNO);
        EXPECT_EQ(PasswordOpens("new"), answer == IDYES);
    }
    EXPECT_EQ(ReadBack("pass.dat", "new"), std::vector<TestEntry>{Named("bank")});
}

TEST(MainWindowPassword, ANewPasswordLeavesNothingOfTheOldOne) {
    TMainWindow window;
    window.SetPassword("a-much-longer-old-password");
    window.SetPassword("newpass");
    const std::string expected = std::string("newpass") + std::string(25, '\0');
    EXPECT_EQ(std::string(window.MasterPassword.Data(), window.MasterPassword.size()), expected);
    window.SetPassword("0123456789012345678901234567890123456789"); // cut at 31
    EXPECT_EQ(std::string(window.MasterPassword.Data()), "0123456789012345678901234567890");
}

TEST_F(MainWindowTest, AboutBoxOpensAndCloses) {
    WriteDataFile("master", {});
    UserDriver user;
    EnterPassword(user, "master");
    user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_ABOUT); });
    user.OnDialog("DIALOG_ABOUT", [](WindowView& about) {
        EXPECT_EQ(about.Title(), "About Wardlock");
        about.Click(IDOK);
    });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(user.MessageBoxes().empty());
}

// The list has no label in the template; a screen reader hears what it holds.
TEST_F(MainWindowTest, TheListIsNamedForAScreenReader) {
    WriteDataFile("master", {});
    UserDriver user;
    EnterPassword(user, "master");
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.AccessibleName(IDC_ACCOUNTS), "Accounts");
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

} // namespace
