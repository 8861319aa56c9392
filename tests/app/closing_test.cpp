// Closing end to end: the save question, stop signals reaching it, saves
// that fail, and the lack of memory while loading or saving. Whatever fails,
// the user's file is never left worse than it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <memory>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "testing/file_faults.h"
#include "window_constants.h"

namespace {

using ClosingTest = AppTest;

TestEntry Named(const std::string& account) {
    return {account, "u", "p", ""};
}

// pass.dat holding "one"; the user opens it and adds "two".
void OpenAndAddTwo(UserDriver& user) {
    OpenAsUser(user, {Named("one")});
    AddOrEdit(user, IDC_ADD, Named("two"));
}

// The names in the working directory, sorted: no temporary file is left.
std::vector<std::string> Listing() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(".")) {
        names.push_back(item.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ClosingTest, CancelAtTheSaveQuestionKeepsTheWindowAndSignalsAskToo) {
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddTwo(user);
    const std::string before = ReadText("pass.dat");
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    Answer(user, IDCANCEL, boxes);
    // A stop signal is a close request like Quit: it asks again.
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "two"}));
        std::raise(SIGTERM);
    });
    Answer(user, IDCANCEL, boxes);
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "two"}));
        main.CloseByTitleBar();
    });
    Answer(user, IDNO, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(boxes.size(), 3u);
    for (const TSeenMessageBox& box : boxes) {
        EXPECT_EQ(box.Text, "Would you like to save your changes?");
    }
    EXPECT_EQ(ReadText("pass.dat"), before);
}

// A save that fails is reported with the reason; the window stays with the
// list and the unsaved change, and the old file stays whole.
TEST_F(ClosingTest, FailedSaveKeepsTheWindowAndTheOldFile) {
    std::unique_ptr<FileFaultPlan> faults;
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddTwo(user);
    const std::string before = ReadText("pass.dat");
    // A full disk part of the way through the write.
    user.OnMainWindow([&](WindowView& main) {
        faults = std::make_unique<FileFaultPlan>();
        faults->LimitWrites(500);
        faults->Fail(FileStep::Write, ENOSPC, FaultRepeat::Always, 2);
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes);
    // The directory has become read-only: no temporary file can be made.
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_EQ(ReadText("pass.dat"), before);
        EXPECT_EQ(Listing(), (std::vector<std::string>{"pass.dat", "pass.ini"}));
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "two"}));
        faults.reset(); // one plan at a time
        faults = std::make_unique<FileFaultPlan>();
        faults->Fail(FileStep::CreateTemporary, EROFS, FaultRepeat::Always);
        main.PickMenu(CM_AUTO_SAVE); // Auto-Save fails the same way
        main.Click(IDC_QUIT);
    });
    Answer(user, IDOK, boxes);
    // Fixed: Auto-Save off again, the question comes back (the change is
    // still unsaved) and Yes saves.
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_EQ(ReadText("pass.dat"), before);
        faults.reset();
        main.PickMenu(CM_AUTO_SAVE);
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);

    ASSERT_EQ(boxes.size(), 4u);
    const std::string question = "Would you like to save your changes?";
    const std::string noSpace = "pass.dat could not be saved: No space left on device";
    EXPECT_EQ(
        MessageTexts(boxes),
        (std::vector<std::string>{question, noSpace,
                                  "pass.dat could not be saved: Read-only file system", question}));
    EXPECT_TRUE(ShowedMessageBox(boxes, {.Text = noSpace, .Buttons = {"OK"}}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"one", "two"}));
}

// A save whose new file is in place but whose directory could not be flushed
// is done: the user is warned, and the run ends as after any save (no second
// question, nothing kept as unsaved).
TEST_F(ClosingTest, UnflushedDirectoryIsAWarningAndTheSaveCountsAsDone) {
    std::unique_ptr<FileFaultPlan> faults;
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAndAddTwo(user);
    user.OnMainWindow([&](WindowView& main) {
        faults = std::make_unique<FileFaultPlan>();
        faults->Fail(FileStep::SyncDirectory, EIO, FaultRepeat::Once); // pass.dat's, not pass.ini's
        main.Click(IDC_QUIT);
    });
    Answer(user, IDYES, boxes);
    Answer(user, IDOK, boxes);
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    faults.reset();

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(ShowedMessageBox(
        boxes, {.Caption = "Wardlock",
                .Text = "pass.dat was saved, but its directory could not be flushed to disk: "
                        "Input/output error; the change may not survive a power cut",
                .Buttons = {"OK"},
                .IconType = MB_ICONEXCLAMATION}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"pass.dat", "pass.ini"}));
}

// The data file's reads and writes, failing as asked.
class FailingWindow : public TMainWindow {
public:
    DataFileOutcome LoadOutcome = DataFileOutcome::Ok;
    int FailedSaves = 0; // saves that run out of memory before one succeeds

protected:
    DataFileResult LoadDataFile() override {
        if (LoadOutcome == DataFileOutcome::Ok) {
            return TMainWindow::LoadDataFile();
        }
        DataFileResult result;
        result.Outcome = LoadOutcome;
        result.Reason = Status::FromErrno(
            LoadOutcome == DataFileOutcome::OutOfMemory ? ENOMEM : EIO, "reading pass.dat");
        return result;
    }
    DataFileResult WriteThroughSession(SaveKind kind) override {
        if (FailedSaves-- > 0) {
            DataFileResult result;
            result.Outcome = DataFileOutcome::OutOfMemory;
            result.Reason = Status::FromErrno(ENOMEM, "sealing pass.dat");
            return result;
        }
        return TMainWindow::WriteThroughSession(kind);
    }
};

class FailingApp : public TMyApp {
public:
    DataFileOutcome LoadOutcome = DataFileOutcome::Ok;
    int FailedSaves = 0;

protected:
    TMainWindow* MakeMainWindow() override {
        auto* window = new FailingWindow();
        window->LoadOutcome = LoadOutcome;
        window->FailedSaves = FailedSaves;
        return window;
    }
};

// A list that could not be loaded in full must never be saved over the file,
// not even by Auto-Save.
TEST_F(ClosingTest, FailedLoadEndsTheRunWithoutSaving) {
    const struct {
        DataFileOutcome Outcome;
        int Status;
        const char* Text;
    } cases[] = {
        {DataFileOutcome::OutOfMemory, -1, "Out of memory at LoadData(1)"},
        {DataFileOutcome::IoFailed, 1, "pass.dat could not be read: Input/output error"},
    };
    WriteDataFile("master", {Named("one"), Named("two")});
    const std::string ini = "[settings]\nconfirmRemove=1\nautoSave=1\n";
    WriteText("pass.ini", ini);
    const std::string before = ReadText("pass.dat");
    for (const auto& c : cases) {
        FreshRun();
        UserDriver user;
        EnterPassword(user, "master");
        user.AnswerMessageBox(IDOK);
        FailingApp app;
        app.LoadOutcome = c.Outcome;
        EXPECT_EQ(app.Run(), c.Status);
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(), {.Caption = "Wardlock", // none of its own
                                                           .Text = c.Text,
                                                           .Buttons = {"OK"}}));
        EXPECT_EQ(ReadText("pass.dat"), before);
        EXPECT_EQ(ReadText("pass.ini"), ini);
    }
}

TEST_F(ClosingTest, LackOfMemoryWhileSavingIsReportedAndTheRunGoesOn) {
    UserDriver user;
    OpenAndAddTwo(user);
    const std::string before = ReadText("pass.dat");
    std::string ini;
    user.OnMainWindow([&](WindowView& main) {
        ini = ReadText("pass.ini");
        main.PickMenu(CM_CONFIRM_REMOVE); // an option change that a save would store
        main.Click(IDC_QUIT);
    });
    user.AnswerMessageBox(IDYES);
    user.AnswerMessageBox(IDOK);
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_EQ(ReadText("pass.dat"), before);
        EXPECT_EQ(ReadText("pass.ini"), ini);
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "two"}));
        main.Click(IDC_QUIT);
    });
    user.AnswerMessageBox(IDYES);
    FailingApp app;
    app.FailedSaves = 1;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_EQ(user.MessageBoxes().size(), 3u);
    EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(),
                                 {.Caption = "Wardlock", .Text = "Out of memory at SaveData(2)"}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"one", "two"}));
}

} // namespace
