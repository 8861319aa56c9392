// The note that tells of another program's change to pass.dat while the
// window is open: it stays until the user has acted in the window (a key, a
// click), however long that takes, and a long one shows its first sentence
// inside the list, the rest in a box on a click. File > Save says what it saved.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "shared_file_support.h"
#include "window_constants.h"

namespace {

using LiveNoteTest = AppTest;

const std::string AddedNote = "pass.dat was changed by another program; the list now shows its "
                              "changes. The other program added 1 account.";

struct TActCase {
    const char* Name;
    int WaitMilliseconds; // after the note appeared, before the user acts
    std::function<void(WindowView&)> Act;
};

class LiveNoteLifetime : public AppTest, public testing::WithParamInterface<TActCase> {};

void PrintTo(const TActCase& c, std::ostream* out) {
    *out << c.Name;
}

} // namespace

TEST_P(LiveNoteLifetime, StaysUntilTheUserActsInTheWindow) {
    const TActCase& c = GetParam();
    UserDriver user(60000);
    OpenAsUser(user, {Named("Alpha"), Named("Bravo")}, AutoSaveOff);
    user.OnMainWindow([&c](WindowView& main) {
        const ProgramRun added = Cli({"add", "Charlie", "-u", "c"}, "master\nc-pw\n");
        ASSERT_EQ(added.Exit, 0) << added.Err;
        EXPECT_TRUE(PauseUntil(main, [&main] { return !main.Note().empty(); }));
        EXPECT_EQ(main.Note(), AddedNote);
        main.Pause(c.WaitMilliseconds); // fixed: the note must not go by itself meanwhile
        EXPECT_EQ(main.Note(), AddedNote);
        c.Act(main);
        EXPECT_EQ(main.Note(), "");
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveNoteLifetime,
    testing::Values(
        // Longer than any timed note lasts.
        TActCase{"AKeyLongAfter", 11000, [](WindowView& main) { main.Press("Down"); }},
        TActCase{"AClickOnTheList", 0, [](WindowView& main) { main.ClickRow(IDC_ACCOUNTS, 0); }}),
    [](const testing::TestParamInfo<TActCase>& info) { return std::string(info.param.Name); });

// The window removed "ab" while wardlock-cli changed it: the long note of the
// merge that keeps it shows its first sentence in half of the list at most,
// and a click on it gives the whole text.
TEST_F(LiveNoteTest, ALongNoteShowsItsFirstSentenceAndTheRestOnAClick) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, {{"ab", "u", "p", ""}, Named("cd")}, AutoSaveOff);
    user.OnMainWindow([](WindowView& main) {
        main.PickMenu(CM_CONFIRM_REMOVE); // off: Remove asks nothing
        main.ClickRow(IDC_ACCOUNTS, 0);
        main.Click(IDC_REMOVE);
        const ProgramRun run = Cli({"edit", "ab", "--password"}, "master\ntheirs\n");
        ASSERT_EQ(run.Exit, 0) << run.Err;
        EXPECT_TRUE(PauseUntil(main, [&main] { return !main.Note().empty(); }));
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"ab", "cd"}));
        EXPECT_EQ(main.Note(), "pass.dat was changed by another program; the list now shows its "
                               "changes. Click here for the rest.");
        const TViewRect note = main.NoteRect();
        const TViewRect list = main.ControlRect(IDC_ACCOUNTS);
        EXPECT_LE(note.Height * 2, list.Height);
        EXPECT_LE(note.Width, list.Width);
        main.ClickNote();
    });
    Answer(user, IDOK, boxes);
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.Note(), "");
        main.Click(IDC_QUIT);
    });
    user.AnswerMessageBox(IDNO); // not saved
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes, {.Text = "pass.dat was changed by another program; the list now shows its "
                        "changes. The other program changed 1 account. This account was removed "
                        "in this window but changed by the other program, and is kept as the "
                        "other program left it: \"ab\"."}));
}
