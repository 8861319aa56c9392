// A list the user did not edit is not written at Quit, Auto-Save or not:
// pass.dat keeps its bytes and its time, so a sync tool never sees a newer,
// unchanged copy that would win over a real edit made elsewhere. A change
// another program made while the window was open leaves nothing of the
// window's own to write either.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "shared_file_support.h"
#include "window_constants.h"

namespace {

using UntouchedListTest = AppTest;

struct FileStamp {
    std::vector<std::uint8_t> Bytes;
    std::int64_t ModifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {ReadBytes(path), std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

// An hour back, so that a rewrite within the test shows in the time too.
void AgeFile(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const timespec times[2] = {{info.st_atim.tv_sec - 3600, 0}, {info.st_mtim.tv_sec - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void AddElsewhere() {
    const ProgramRun run = Cli({"add", "theirs", "-u", "t"}, "master\nt-pw\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
}

TEST_F(UntouchedListTest, QuitWritesPassDatOnlyWhenTheWindowChangedSomething) {
    const struct {
        const char* What;
        const char* Settings;
        bool Edit;
        // Run on the main window before Quit.
        std::function<void(WindowView&)> Meanwhile;
        bool Written;
        std::vector<std::string> Accounts;
    } cases[] = {
        {"Auto-Save on, nothing edited", AutoSaveOn, false, {}, false, {"one", "two"}},
        {"Auto-Save off, nothing edited", AutoSaveOff, false, {}, false, {"one", "two"}},
        {"Auto-Save on, an addition elsewhere shown while open",
         AutoSaveOn,
         false,
         [](WindowView& main) {
             AddElsewhere();
             const std::vector<std::string> refilled{"one", "theirs", "two"};
             EXPECT_TRUE(PauseUntil(main, [&] { return main.ListRows(IDC_ACCOUNTS) == refilled; }));
             ASSERT_EQ(main.ListRows(IDC_ACCOUNTS), refilled);
         },
         false,
         {"one", "theirs", "two"}},
        {"Auto-Save on, an addition elsewhere just before Quit",
         AutoSaveOn,
         false,
         [](WindowView&) { AddElsewhere(); },
         false,
         {"one", "theirs", "two"}},
        {"Auto-Save on, an entry added", AutoSaveOn, true, {}, true, {"mine", "one", "two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshRun();
        UserDriver user;
        OpenAsUser(user, {Named("one"), Named("two")}, c.Settings);
        AgeFile("pass.dat");
        AgeFile("pass.ini");
        const FileStamp ini = StampOf("pass.ini");
        if (c.Edit) {
            AddOrEdit(user, IDC_ADD, Named("mine"));
        }
        FileStamp before;
        user.OnMainWindow([&](WindowView& main) {
            if (c.Meanwhile) {
                c.Meanwhile(main);
                AgeFile("pass.dat");
            }
            before = StampOf("pass.dat");
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(user.MessageBoxes().empty());
        EXPECT_EQ(StampOf("pass.dat") == before, !c.Written);
        EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")), c.Accounts);
        EXPECT_EQ(StampOf("pass.ini"), ini); // no option was switched
    }
}

} // namespace
