// Another program writes pass.dat in place (truncates it, writes five entries'
// blocks, pauses, writes the rest) while the window saves: the window waits
// for the file to be whole, says so, and merges all of it. Where the system
// cannot tell whether a program has the file open for writing (a network file
// system: the probe fails), the file's times tell.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "data_file.h"
#include "in_place_writer.h"
#include "main_window.h"
#include "my_app.h"
#include "shared_file_support.h"
#include "testing/file_faults.h"
#include "window_constants.h"

namespace {

class InPlaceWriterTest : public AppTest, public ::testing::WithParamInterface<bool> {};
using InPlaceWriterLiveTest = AppTest;

TEST_P(InPlaceWriterTest, ASaveWaitsForTheFileToBeWhole) {
    const bool probeFails = GetParam();
    std::vector<TestEntry> old;
    for (int i = 0; i < 25; ++i) {
        old.push_back(Named("old" + std::to_string(100 + i)));
    }
    std::vector<TestEntry> theirs = old;
    theirs.push_back(Named("theirs"));
    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, old, AutoSaveOff);
    AddOrEdit(user, IDC_ADD, Named("mine"));
    std::optional<FileFaultPlan> plan;
    std::unique_ptr<InPlaceWriter> writer;
    user.OnMainWindow([&](WindowView& main) {
        WriteDataFile("master", theirs);
        std::filesystem::rename("pass.dat", "copy.dat");
        WriteDataFile("master", old); // as loaded, byte for byte it is not: new IVs
        if (probeFails) {
            plan.emplace();
            plan->Fail(FileStep::ProbeWriters, EINVAL, FaultRepeat::Always);
        }
        writer =
            std::make_unique<InPlaceWriter>(".", "pass.dat", "copy.dat", 6 * DataBlockSize, 400);
        main.PickMenu(CM_SAVE);
    });
    Answer(user, IDOK, boxes); // the merge note
    user.OnMainWindow([&](WindowView& main) {
        const std::vector<std::string> notes = RecentNotesShown();
        EXPECT_NE(std::find(notes.begin(), notes.end(),
                            "pass.dat is still being written by another program; waiting\u2026"),
                  notes.end());
        EXPECT_EQ(main.Note(), "pass.dat saved: 27 accounts.");
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->Finish().Exit, 0);
    std::vector<std::string> expected = AccountNames(theirs);
    expected.push_back("mine");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")), expected);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(
        ShowedMessageBox(boxes, {.TextStart = "pass.dat had been changed by another program."}));
}

// While the window waits for its user, a file being written in place is not
// shown until it is whole: never a list of its first five entries.
TEST_F(InPlaceWriterLiveTest, TheListShowsTheFileOnlyOnceItIsWhole) {
    std::vector<TestEntry> old;
    for (int i = 0; i < 25; ++i) {
        old.push_back(Named("old" + std::to_string(100 + i)));
    }
    std::vector<TestEntry> theirs = old;
    theirs.push_back(Named("theirs"));
    UserDriver user;
    OpenAsUser(user, old, AutoSaveOff);
    std::unique_ptr<InPlaceWriter> writer;
    user.OnMainWindow([&](WindowView& main) {
        WriteDataFile("master", theirs);
        std::filesystem::rename("pass.dat", "copy.dat");
        main.Pause(500); // the window takes the rename back as a change of nothing
        writer =
            std::make_unique<InPlaceWriter>(".", "pass.dat", "copy.dat", 6 * DataBlockSize, 3000);
        // Fixed: the list must not take the half-written file meanwhile. The
        // writer's pause is long so that a busy machine cannot use it up first.
        main.Pause(600);
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), old.size());
        EXPECT_EQ(writer->Finish().Exit, 0);
        EXPECT_TRUE(
            PauseUntil(main, [&] { return main.ListRows(IDC_ACCOUNTS).size() == theirs.size(); }));
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), theirs.size());
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Probe, InPlaceWriterTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "ProbeFails" : "ProbeTells";
                         });

} // namespace
