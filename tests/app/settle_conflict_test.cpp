// A conflict kept twice, settled in the window: "ab" changed in the window
// and, meanwhile, by wardlock-cli (a process of its own) writing pass.dat.
// The live merge keeps both versions; until settled, selecting either row
// says whose it is; the settle dialog shows both side by side (passwords
// only on request) and keeps this window's, the other program's, or both.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "settle_dialog.h"
#include "shared_file_support.h"
#include "window_constants.h"

namespace {

using SettleTest = AppTest;

const TestEntry Mine = {"ab", "u-mine", "mine-pw", "my note"};
const TestEntry Theirs = {"ab", "u-theirs", "their-pw", "their note"};
const TestEntry Other = Named("cd");

const std::string MineRow = "This \"ab\" is this window's version; the other \"ab\" is the other "
                            "program's. Click here to choose which version to keep.";
const std::string TheirRow = "This \"ab\" is the other program's version; the other \"ab\" is "
                             "this window's. Click here to choose which version to keep.";

struct TSettleCase {
    const char* Name;
    bool ByTheNote; // opened by a click on the live note, else by the menu
    int Button;
    std::vector<TestEntry> Saved; // pass.dat after the settling and a save
};

class SettleConflictTest : public AppTest, public testing::WithParamInterface<TSettleCase> {};

std::vector<TestEntry> Sorted(std::vector<TestEntry> entries) {
    std::sort(entries.begin(), entries.end(), [](const TestEntry& a, const TestEntry& b) {
        return std::tie(a.Account, a.Username) < std::tie(b.Account, b.Username);
    });
    return entries;
}

} // namespace

TEST_P(SettleConflictTest, KeepsWhatTheUserChooses) {
    const TSettleCase& c = GetParam();
    UserDriver user;
    OpenAsUser(user, {{"ab", "u", "p", "old note"}, Other}, AutoSaveOff);
    user.OnMainWindow([](WindowView& main) {
        EXPECT_FALSE(main.IsMenuEnabled(CM_SETTLE));
        main.ClickRow(IDC_ACCOUNTS, 0);
    });
    AddOrEdit(user, IDC_EDIT, Mine);
    user.OnMainWindow([&c](WindowView& main) {
        const ProgramRun run =
            Cli({"edit", "ab", "-u", Theirs.Username, "--notes", Theirs.Notes, "--password"},
                "master\n" + Theirs.Password + "\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_TRUE(PauseUntil(main, [&main] { return !main.Note().empty(); }));
        ASSERT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"ab", "ab", "cd"}));
        EXPECT_TRUE(main.IsMenuEnabled(CM_SETTLE));
        if (c.ByTheNote) {
            EXPECT_EQ(main.Note(), "pass.dat was changed by another program; the list now shows "
                                   "its changes. Click here to choose which version to keep.");
            main.ClickNote();
            return;
        }
        // Each row says whose it is, and the two say it the other way round.
        main.ClickRow(IDC_ACCOUNTS, 0);
        const std::string first = main.Note();
        main.ClickRow(IDC_ACCOUNTS, 1);
        const std::string second = main.Note();
        EXPECT_TRUE((first == MineRow && second == TheirRow) ||
                    (first == TheirRow && second == MineRow))
            << first << "\n"
            << second;
        main.PickMenu(CM_SETTLE);
    });
    user.OnDialog("DIALOG_SETTLE", [&c](WindowView& dialog) {
        EXPECT_EQ(dialog.Title(), "Wardlock - Settle Conflict");
        EXPECT_EQ(dialog.Text(IDC_SETTLE_QUESTION),
                  "Two versions of \"ab\" are kept: one from this window and one from the other "
                  "program. Choose which to keep.");
        const std::pair<int, std::string> shown[] = {
            {IDC_MINE_ACCOUNT, Mine.Account},
            {IDC_THEIR_ACCOUNT, Theirs.Account},
            {IDC_MINE_USERNAME, Mine.Username},
            {IDC_THEIR_USERNAME, Theirs.Username},
            {IDC_MINE_NOTES, Mine.Notes},
            {IDC_THEIR_NOTES, Theirs.Notes},
            {IDC_MINE_PASSWORD, ""},
            {IDC_THEIR_PASSWORD, ""},
        };
        for (const auto& [id, text] : shown) {
            EXPECT_EQ(dialog.Text(id), text) << id;
        }
        EXPECT_TRUE(dialog.IsSecretEdit(IDC_MINE_PASSWORD));
        EXPECT_EQ(dialog.AccessibleName(IDC_MINE_PASSWORD), "This window's password");
        EXPECT_EQ(dialog.AccessibleName(IDC_THEIR_PASSWORD), "The other program's password");
        // Enter shows the passwords, then cancels: it never drops a version.
        EXPECT_EQ(dialog.DefaultButtonId(), IDC_SHOW_PASSWORDS);
        dialog.Press("Enter");
        EXPECT_EQ(dialog.Text(IDC_MINE_PASSWORD), Mine.Password);
        EXPECT_EQ(dialog.Text(IDC_THEIR_PASSWORD), Theirs.Password);
        EXPECT_EQ(dialog.DefaultButtonId(), IDCANCEL);
        dialog.Click(c.Button);
    });
    user.OnMainWindow([&c](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), c.Saved.size());
        EXPECT_FALSE(main.IsMenuEnabled(CM_SETTLE));
        // Settled: no row says whose it is any more.
        main.ClickRow(IDC_ACCOUNTS, 0);
        main.ClickRow(IDC_ACCOUNTS, 1);
        EXPECT_EQ(main.Note(), "");
        main.Click(IDC_QUIT);
    });
    user.AnswerMessageBox(IDYES); // save the changes
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(Sorted(ReadBack("pass.dat", "master")), Sorted(c.Saved));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettleConflictTest,
    testing::Values(TSettleCase{"ThisWindowsByTheNote", true, IDC_KEEP_MINE, {Mine, Other}},
                    TSettleCase{
                        "TheOtherProgramsByTheMenu", false, IDC_KEEP_THEIRS, {Theirs, Other}},
                    TSettleCase{"BothByTheMenu", false, IDC_KEEP_BOTH, {Mine, Theirs, Other}}),
    [](const testing::TestParamInfo<TSettleCase>& info) { return std::string(info.param.Name); });

// Cancel settles nothing: both rows stay, told apart, and the menu item with them.
TEST_F(SettleTest, CancelLeavesBothVersionsToldApart) {
    UserDriver user;
    OpenAsUser(user, {{"ab", "u", "p", ""}, Other}, AutoSaveOff);
    user.OnMainWindow([](WindowView& main) { main.ClickRow(IDC_ACCOUNTS, 0); });
    AddOrEdit(user, IDC_EDIT, Mine);
    user.OnMainWindow([](WindowView& main) {
        const ProgramRun run = Cli({"edit", "ab", "--password"}, "master\ntheir-pw\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_TRUE(PauseUntil(main, [&main] { return !main.Note().empty(); }));
        main.PickMenu(CM_SETTLE);
    });
    user.OnDialog("DIALOG_SETTLE", [](WindowView& dialog) { dialog.Press("Escape"); });
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"ab", "ab", "cd"}));
        EXPECT_TRUE(main.IsMenuEnabled(CM_SETTLE));
        main.ClickRow(IDC_ACCOUNTS, 2);
        main.ClickRow(IDC_ACCOUNTS, 1);
        EXPECT_TRUE(main.Note().find("version; the other \"ab\" is") != std::string::npos)
            << main.Note();
        main.Click(IDC_QUIT);
    });
    user.AnswerMessageBox(IDNO);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}
