// The window program under real conditions, as an ordinary user (root would
// write anyway): a read-only directory, a read-only pass.dat, a file-size
// limit. The user adds an entry and answers Yes to the save question; the
// save fails, a message box says why, the window stays with the unsaved
// entry, and the old pass.dat stays byte for byte. Each run is a child
// process that becomes the user, so the test needs root.

#include "add_edit_dialog.h"
#include "data_file.h"
#include "dirty_flag.h"
#include "enter_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "pass_list.h"
#include "process_hardening.h"
#include "user_driver.h"
#include "welcome_dialog.h"
#include "window_constants.h"

#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr uid_t Nobody = 65534;
const std::string Master = "real-conditions";

struct Condition {
    const char* Name;
    std::function<void(const ScratchDir&)> Arrange; // as root, before the run
    rlim_t FileSizeLimit;                           // RLIM_INFINITY: none
    const char* Reason;                             // what the message box ends with
};

void ReadOnlyDirectory(const ScratchDir& dir) {
    ASSERT_EQ(::chmod(dir.Dir().c_str(), 0555), 0);
}

void ReadOnlyFile(const ScratchDir& dir) {
    ASSERT_EQ(::chmod(dir.Path("pass.dat").c_str(), 0444), 0);
}

void Nothing(const ScratchDir&) {}

void PrintTo(const Condition& condition, std::ostream* out) {
    *out << condition.Name;
}

class GuiRealConditions : public testing::TestWithParam<Condition> {};

TEST_P(GuiRealConditions, FailedSaveIsToldAndKeepsTheOldFileAndTheWindow) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to run the program as an ordinary user";
    }
    const Condition& condition = GetParam();
    ScratchDir dir("/tmp");
    ScratchDir home("/tmp"); // for the toolkit's caches, away from the data directory
    TPassList list;
    ASSERT_TRUE(list.Insert(MakeEntry("one")));
    ASSERT_TRUE(ReplaceDataFile(dir.Path("pass.dat"), MasterPassword(Master), list));
    WriteText(dir.Path("pass.ini"), "[settings]\nconfirmRemove=1\nautoSave=0\n");
    for (const std::string& path :
         {dir.Dir(), dir.Path("pass.dat"), dir.Path("pass.ini"), home.Dir()}) {
        ASSERT_EQ(::chown(path.c_str(), Nobody, Nobody), 0);
    }
    condition.Arrange(dir);
    const std::string before = ReadText(dir.Path("pass.dat"));
    const std::vector<std::string> listing = Listing(dir.Dir());

    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child reports through gtest's output and its exit status.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 ||
            ::setresuid(Nobody, Nobody, Nobody) != 0 || ::chdir(dir.Dir().c_str()) != 0) {
            ::_exit(125);
        }
        static_cast<void>(HardenProcess()); // as the program's main does first
        ::setenv("HOME", home.Dir().c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", home.Dir().c_str(), 1);
        if (condition.FileSizeLimit != RLIM_INFINITY) {
            const struct rlimit limit { condition.FileSizeLimit, condition.FileSizeLimit };
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<TSeenMessageBox> boxes;
        {
            UserDriver user;
            user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
                dialog.Type(IDC_MASTER_PASSWORD, Master);
                dialog.Click(IDOK);
            });
            user.OnMainWindow([](WindowView& main) { main.Click(IDC_ADD); });
            user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
                dialog.Type(IDC_ACCOUNT, "two");
                dialog.Click(IDOK);
            });
            user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
            user.AnswerMessageBox(IDYES); // save: fails
            user.AnswerMessageBox(IDOK);  // the reason
            user.OnMainWindow([](WindowView& main) {
                EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "two"}));
                main.Click(IDC_QUIT);
            });
            user.AnswerMessageBox(IDNO); // give up the change
            TMyApp app;
            EXPECT_EQ(app.Run(), 0);
            boxes = user.MessageBoxes();
        }
        EXPECT_EQ(boxes.size(), 3u);
        EXPECT_TRUE(ShowedMessageBox(
            boxes, {.Text = std::string("pass.dat could not be saved: ") + condition.Reason}));
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << "the program died, status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the run as the user went wrong (see above)";
    EXPECT_EQ(ReadText(dir.Path("pass.dat")), before);
    EXPECT_EQ(Listing(dir.Dir()), listing);
    ::chmod(dir.Dir().c_str(), 0755); // so that it can be removed
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, GuiRealConditions,
    testing::Values(Condition{"ReadOnlyDirectory", ReadOnlyDirectory, RLIM_INFINITY,
                              "Permission denied"},
                    Condition{"ReadOnlyFile", ReadOnlyFile, RLIM_INFINITY, "Permission denied"},
                    Condition{"FileSizeLimit", Nothing, 1024, "File too large"}),
    [](const testing::TestParamInfo<Condition>& info) { return std::string(info.param.Name); });

// A pass.ini that is no settings file (past 1 MiB) or that another user's
// link stands for is left alone: the window says so once, names the link,
// starts with the default options, and the file keeps every byte.
struct SettingsCase {
    const char* Name;
    std::function<void(const ScratchDir&)> Arrange;
    std::string Says;
};

void PrintTo(const SettingsCase& c, std::ostream* out) {
    *out << c.Name;
}

class GuiSettingsLeftAlone : public testing::TestWithParam<SettingsCase> {};

TEST_P(GuiSettingsLeftAlone, IsToldOnceAndKeepsItsBytes) {
    const SettingsCase& c = GetParam();
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to plant another user's link";
    }
    ScratchDir dir("/tmp");
    ASSERT_EQ(::chmod(dir.Dir().c_str(), 01777), 0);
    TPassList list;
    ASSERT_TRUE(list.Insert(MakeEntry("one")));
    ASSERT_TRUE(ReplaceDataFile(dir.Path("pass.dat"), MasterPassword(Master), list));
    c.Arrange(dir);
    const std::string before = ReadText(dir.Path("pass.ini"));
    const std::vector<std::string> listing = Listing(dir.Dir());

    WorkingDirectory inside(dir.Dir());
    std::vector<TSeenMessageBox> boxes;
    {
        UserDriver user;
        user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
            dialog.Type(IDC_MASTER_PASSWORD, Master);
            dialog.Click(IDOK);
        });
        user.OnMessageBox([&c](WindowView& box) {
            if (const char* shots = std::getenv("WARDLOCK_SHOTS")) {
                box.Screenshot(std::string(shots) + "/settings-" + c.Name + ".png");
            }
            box.Answer(IDOK);
        });
        user.OnMainWindow([](WindowView& main) {
            EXPECT_TRUE(main.IsMenuChecked(CM_CONFIRM_REMOVE));
            EXPECT_FALSE(main.IsMenuChecked(CM_AUTO_SAVE));
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        boxes = user.MessageBoxes();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(ShowedMessageBox(boxes, {.Text = c.Says}));
    EXPECT_EQ(ReadText(dir.Path("pass.ini")), before);
    EXPECT_EQ(Listing(dir.Dir()), listing);
}

void OversizedSettings(const ScratchDir& dir) {
    std::string text = "[settings]\nconfirmRemove=0\nautoSave=1\n";
    text.resize((std::size_t{1} << 20) + 1, '\n');
    WriteText(dir.Path("pass.ini"), text);
}

void AnotherUsersLink(const ScratchDir& dir) {
    WriteText(dir.Path("theirs.ini"), "[settings]\nconfirmRemove=0\nautoSave=1\n");
    ASSERT_EQ(::chown(dir.Path("theirs.ini").c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::symlink("theirs.ini", dir.Path("pass.ini").c_str()), 0);
    ASSERT_EQ(::lchown(dir.Path("pass.ini").c_str(), Nobody, Nobody), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GuiSettingsLeftAlone,
    testing::Values(
        SettingsCase{"Oversized", OversizedSettings,
                     "pass.ini is larger than 1 MiB, too large for a settings file. Wardlock "
                     "leaves it alone: the options take their defaults and are not saved."},
        SettingsCase{"AnotherUsersLink", AnotherUsersLink,
                     "pass.ini is a symbolic link of another user; Wardlock does not follow "
                     "it. The options take their defaults and are not saved."}),
    [](const testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.Name); });

// pass.dat behind another user's link is not read, and no first pass.dat is
// made through a link that leads to no file: the window says why, naming the
// link, and writes nothing.
TEST(GuiDataFileLinks, AnotherUsersLinkIsNotReadAndADanglingOneMakesNoFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to plant another user's link";
    }
    ScratchDir dir("/tmp");
    ASSERT_EQ(::chmod(dir.Dir().c_str(), 01777), 0);
    TPassList list;
    ASSERT_TRUE(list.Insert(MakeEntry("theirs")));
    ASSERT_TRUE(ReplaceDataFile(dir.Path("theirs.dat"), MasterPassword(Master), list));
    ASSERT_EQ(::chown(dir.Path("theirs.dat").c_str(), Nobody, Nobody), 0);
    const std::string theirs = ReadText(dir.Path("theirs.dat"));
    ASSERT_EQ(::symlink("theirs.dat", dir.Path("pass.dat").c_str()), 0);
    ASSERT_EQ(::lchown(dir.Path("pass.dat").c_str(), Nobody, Nobody), 0);
    WorkingDirectory inside(dir.Dir());
    {
        UserDriver user;
        user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
            dialog.Type(IDC_MASTER_PASSWORD, Master);
            dialog.Click(IDOK);
        });
        user.AnswerMessageBox(IDOK);
        TMyApp app;
        static_cast<void>(app.Run()); // ends at the password, as for any unreadable file
        EXPECT_EQ(app.GetMainWindow(), nullptr);
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_TRUE(ShowedMessageBox(
            user.MessageBoxes(),
            {.Text = "pass.dat could not be read: pass.dat is a symbolic link of another user; "
                     "Wardlock does not follow it"}));
    }
    EXPECT_EQ(ReadText(dir.Path("theirs.dat")), theirs);

    ASSERT_EQ(::unlink(dir.Path("pass.dat").c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere.dat", dir.Path("pass.dat").c_str()), 0); // root's own
    const std::vector<std::string> listing = Listing(dir.Dir());
    {
        UserDriver user;
        user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) {
            dialog.Type(IDC_NEW_PASSWORD, "abc");
            dialog.Type(IDC_CONFIRM_PASSWORD, "abc");
            dialog.Click(IDOK);
        });
        user.AnswerMessageBox(IDOK);
        user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) { dialog.Click(IDCANCEL); });
        TMyApp app;
        static_cast<void>(app.Run());
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_TRUE(ShowedMessageBox(
            user.MessageBoxes(),
            {.Text = "pass.dat could not be created: pass.dat is a symbolic link to "
                     "./elsewhere.dat, which does not exist; a new file is not made through a "
                     "link"}));
    }
    EXPECT_EQ(Listing(dir.Dir()), listing);
}

} // namespace
