// Start-up end to end: the password gate, the first run, and what a run that
// never reaches the main window leaves behind (nothing).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include "app_test_support.h"
#include "enter_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "program_run.h"
#include "testing/file_faults.h"
#include "welcome_dialog.h"
#include "window_constants.h"

namespace {

using StartUpTest = AppTest;

TEST_F(StartUpTest, FirstRunWritesTheHeaderAndShowsAnEmptyWindow) {
    UserDriver user;
    bool checkedWindow = false;
    user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) {
        dialog.Type(IDC_NEW_PASSWORD, "abc"); // short: padded to seven characters
        dialog.Type(IDC_CONFIRM_PASSWORD, "abc");
        dialog.Click(IDOK);
    });
    user.OnMainWindow([&](WindowView& main) {
        // The welcome dialog has written the header block alone by now.
        EXPECT_EQ(ReadText("pass.dat").size(), 372u);
        EXPECT_EQ(ReadText("pass.ini"), GoldenText("settings/default.ini"));

        EXPECT_TRUE(main.IsFrame());
        EXPECT_EQ(main.Title(), "Wardlock");
        EXPECT_EQ(main.MenuTitles(),
                  (std::vector<std::string>{"&File", "&Edit", "&Options", "&Help"}));
        EXPECT_EQ(main.RightMenuTitles(), std::vector<std::string>{"&Help"});
        EXPECT_TRUE(main.IsMenuChecked(CM_CONFIRM_REMOVE));
        EXPECT_FALSE(main.IsMenuChecked(CM_AUTO_SAVE));
        EXPECT_TRUE(main.HasMinimizeBox());
        EXPECT_FALSE(main.HasMaximizeBox());
        EXPECT_FALSE(main.CanResize());
        const TViewSize size = main.Size();
        EXPECT_EQ(main.TryResize(size.Width + 50, size.Height + 50), size);

        EXPECT_TRUE(main.ListRows(IDC_ACCOUNTS).empty());
        EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), -1);
        EXPECT_TRUE(main.IsEnabled(IDC_ADD));
        EXPECT_FALSE(main.IsEnabled(IDC_REMOVE));
        EXPECT_FALSE(main.IsEnabled(IDC_EDIT));
        EXPECT_EQ(main.FocusedId(), IDC_ADD);
        checkedWindow = true;
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(checkedWindow);
    EXPECT_TRUE(user.MessageBoxes().empty());
    // Nothing changed: the quit asked nothing and the welcome's file stands.
    EXPECT_EQ(ReadText("pass.dat").size(), 372u);
    EXPECT_TRUE(PasswordOpens("abc"));
    EXPECT_TRUE(ReadBack("pass.dat", "abc").empty());
}

// A gate that is not passed ends the run before any window, writing nothing.
struct GateCase {
    const char* Name;
    // Makes pass.dat as the case needs it; nothing for a first run.
    std::function<void()> Prepare;
    std::function<void(UserDriver&)> Play;
    int Status;
    std::vector<std::string> Boxes; // texts of the message boxes, in order
    bool FailOpen = false;          // pass.dat exists but cannot be opened
};

void PlayWrongPasswords(UserDriver& user) {
    for (const char* typed : {"wrong", "Secret1", "secret12"}) {
        user.OnDialog("DIALOG_ENTER_PASSWORD", [typed](WindowView& dialog) {
            dialog.Type(IDC_MASTER_PASSWORD, typed);
            dialog.Click(IDOK);
        });
        user.AnswerMessageBox(IDOK);
    }
}

void PlayCancel(UserDriver& user, const char* templateName) {
    user.OnDialog(templateName, [](WindowView& dialog) { dialog.Click(IDCANCEL); });
}

const std::string Incorrect = "Sorry, that password is incorrect.";

const GateCase GateCases[] = {
    {"WelcomeCancelled", [] {}, [](UserDriver& u) { PlayCancel(u, "DIALOG_WELCOME"); }, 0, {}},
    {"EnterPasswordCancelled",
     [] { WriteDataFile("secret1", NumberedEntries(2)); },
     [](UserDriver& u) { PlayCancel(u, "DIALOG_ENTER_PASSWORD"); },
     0,
     {}},
    {"ThreeWrongPasswords",
     [] { WriteDataFile("secret1", NumberedEntries(2)); },
     PlayWrongPasswords,
     0,
     {Incorrect, Incorrect, Incorrect}},
    // Any pass.dat leads to the enter-password dialog; one too short to hold
    // a header is refused, never overwritten.
    {"EmptyDataFile",
     [] { WriteText("pass.dat", ""); },
     [](UserDriver& u) {
         EnterPassword(u, "secret1");
         u.AnswerMessageBox(IDOK);
     },
     1,
     {"pass.dat is damaged: it is too short to hold a master password."}},
    // Refused at once, before a password is asked for.
    {"DataFileIsADirectory",
     [] { ::mkdir("pass.dat", 0700); },
     [](UserDriver& u) { u.AnswerMessageBox(IDOK); },
     1,
     {"pass.dat could not be read: Is a directory"}},
    // A FIFO is never waited on.
    {"DataFileIsAFifo",
     [] { ::mkfifo("pass.dat", 0600); },
     [](UserDriver& u) { u.AnswerMessageBox(IDOK); },
     1,
     {"pass.dat could not be read: not a regular file"}},
    // Tests run as root, so an unreadable file is made by the file seam.
    {"DataFileCannotBeOpened",
     [] { WriteDataFile("secret1", NumberedEntries(2)); },
     [](UserDriver& u) { u.AnswerMessageBox(IDOK); },
     1,
     {"pass.dat could not be read: Permission denied"},
     true},
};

void PrintTo(const GateCase& gate, std::ostream* out) {
    *out << gate.Name;
}

class PasswordGateTest : public AppTest, public testing::WithParamInterface<GateCase> {};

TEST_P(PasswordGateTest, EndsTheRunAndWritesNothing) {
    const GateCase& gate = GetParam();
    gate.Prepare();
    const bool hadFile = Exists("pass.dat");
    const bool regular = std::filesystem::is_regular_file("pass.dat");
    const std::string before = regular ? ReadText("pass.dat") : "";
    std::unique_ptr<FileFaultPlan> faults;
    if (gate.FailOpen) {
        faults = std::make_unique<FileFaultPlan>();
        faults->Fail(FileStep::OpenRead, EACCES);
    }

    UserDriver user;
    gate.Play(user);
    TMyApp app;
    EXPECT_EQ(app.Run(), gate.Status);
    faults.reset();

    std::vector<std::string> texts;
    for (const TSeenMessageBox& box : user.MessageBoxes()) {
        texts.push_back(box.Text);
        EXPECT_EQ(box.Buttons, std::vector<std::string>{"OK"});
    }
    EXPECT_EQ(texts, gate.Boxes);
    EXPECT_EQ(app.GetMainWindow(), nullptr);
    EXPECT_FALSE(Exists("pass.ini"));
    EXPECT_EQ(Exists("pass.dat"), hadFile);
    EXPECT_EQ(std::filesystem::is_regular_file("pass.dat"), regular);
    if (regular) {
        EXPECT_EQ(ReadText("pass.dat"), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Gates, PasswordGateTest, testing::ValuesIn(GateCases),
                         [](const testing::TestParamInfo<GateCase>& info) {
                             return std::string(info.param.Name);
                         });

// The value of one line of /proc/<pid>/<file> ("SigCgt:", "Max core file size").
std::string ProcLine(pid_t pid, const char* file, const std::string& key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return "";
}

bool InMask(pid_t pid, const char* key, int signal) {
    const std::string mask = ProcLine(pid, "status", key);
    return !mask.empty() && ((std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1u) != 0;
}

// The real program: a stop signal at the welcome dialog ends it with status
// 0 and no file, as Cancel does.
TEST_F(StartUpTest, ProgramStoppedAtTheWelcomeExitsWithZeroAndNoFiles) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(WARDLOCK_PROGRAM, "wardlock", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        pid_t ended = 0;
        // Before its handlers are in place a signal would kill it outright.
        bool sent = false;
        for (int tries = 0; tries < 600 && ended == 0; ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!sent && InMask(child, "SigCgt:", signal)) {
                // No core file can hold its secrets; a file-size limit makes a
                // write fail instead of killing it.
                std::istringstream limits(ProcLine(child, "limits", "Max core file size"));
                std::string soft, hard;
                limits >> soft >> hard;
                EXPECT_EQ(soft, "0");
                EXPECT_EQ(hard, "0");
                EXPECT_TRUE(InMask(child, "SigIgn:", SIGXFSZ));
                // Read only once a loop runs: the welcome dialog's own.
                ::kill(child, signal);
                sent = true;
            }
            ended = ::waitpid(child, &status, WNOHANG);
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "wardlock did not end after signal " << signal;
        }
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << signal << " killed it";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_FALSE(Exists("pass.dat"));
        EXPECT_FALSE(Exists("pass.ini"));
    }
}

// --help and --version need no display and leave the directory empty: with
// no display to reach, a program that started its window system would fail.
TEST_F(StartUpTest, HelpAndVersionAnswerWithoutADisplayOrAFile) {
    struct TCase {
        std::vector<std::string> Args;
        std::string OutStart;
    };
    const TCase cases[] = {
        {{"--help"}, "Usage: wardlock [--help | --version]\n"},
        {{"-h"}, "Usage: wardlock [--help | --version]\n"},
        {{"--version"}, "wardlock 1.2.0\n"},
        {{"--version", "--help"}, "Usage: wardlock"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.front());
        std::vector<std::string> args = {
            "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", WARDLOCK_PROGRAM};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const ProgramRun run = RunProgram("/usr/bin/env", Directory, args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_TRUE(run.Out.starts_with(c.OutStart)) << run.Out;
        EXPECT_EQ(run.Err, "");
        EXPECT_TRUE(std::filesystem::is_empty(Directory));
    }
}

} // namespace
