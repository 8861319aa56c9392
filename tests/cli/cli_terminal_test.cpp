// wardlock-cli on a terminal: the password is read with echo off, and the
// terminal gets its echo back however the tool ends, an interrupt included.

#include "cli_harness.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

class CliTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(Master, 0);
        ASSERT_EQ(::grantpt(Master), 0);
        ASSERT_EQ(::unlockpt(Master), 0);
        SlaveName = ::ptsname(Master);
        // Held open here so that the terminal's settings can be read after the tool ends.
        Slave = ::open(SlaveName.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(Slave, 0);
        std::filesystem::copy_file(FixturePath("out_of_order.dat"), Dir.Path("pass.dat"));
    }
    void TearDown() override {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        ::close(Slave);
        ::close(Master);
    }

    // In a child: the tool on `tty` for all three streams, in the scratch directory.
    [[noreturn]] void ExecTool(int tty, const std::vector<std::string>& args) const {
        ::dup2(tty, 0);
        ::dup2(tty, 1);
        ::dup2(tty, 2);
        if (::chdir(Dir.Dir().c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<std::string> copies(args);
        std::vector<char*> argv = {const_cast<char*>(WARDLOCK_CLI)};
        for (std::string& arg : copies) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::execv(WARDLOCK_CLI, argv.data());
        ::_exit(127);
    }

    // The tool with the terminal as its controlling terminal and all three streams.
    void Start(const std::vector<std::string>& args) {
        Pid = ::fork();
        if (Pid == 0) {
            ::setsid();
            const int tty = ::open(SlaveName.c_str(), O_RDWR); // becomes the controlling terminal
            ExecTool(tty, args);
        }
    }

    // The tool as a shell runs a foreground job: in a process group of its own
    // inside the terminal's session, whose leader (standing in for the shell)
    // waits for it. Only such a job can be stopped: the system discards a stop
    // signal for a group that no shell could continue.
    void StartAsJob(const std::vector<std::string>& args) {
        int pidPipe[2];
        ASSERT_EQ(::pipe(pidPipe), 0);
        Pid = ::fork();
        if (Pid == 0) {
            ::setsid();
            const int tty = ::open(SlaveName.c_str(), O_RDWR); // the controlling terminal
            const pid_t tool = ::fork();
            if (tool == 0) {
                ::setpgid(0, 0);
                ::signal(SIGTTOU, SIG_IGN); // taking the foreground from the background
                ::tcsetpgrp(tty, ::getpid());
                ::signal(SIGTTOU, SIG_DFL);
                ExecTool(tty, args);
            }
            ::setpgid(tool, tool);
            if (::write(pidPipe[1], &tool, sizeof tool) != sizeof tool) {
                ::_exit(125);
            }
            int status = 0;
            while (::waitpid(tool, &status, 0) < 0 && errno == EINTR) {
            }
            // The tool's end, passed on as this process's own.
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        ::close(pidPipe[1]);
        ASSERT_EQ(::read(pidPipe[0], &Tool, sizeof Tool), static_cast<ssize_t>(sizeof Tool));
        ::close(pidPipe[0]);
    }

    // The state letter of `pid` in /proc ('T' when stopped).
    static char StateOf(pid_t pid) {
        const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
    }

    bool WaitForState(pid_t pid, char state) const {
        for (int tries = 0; tries < 500 && StateOf(pid) != state; ++tries) {
            ::usleep(10000);
        }
        return StateOf(pid) == state;
    }

    void Type(const std::string& text) {
        ASSERT_EQ(::write(Master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    // What the tool wrote to the terminal until `needle` shows, or five seconds pass.
    bool ReadUntil(const std::string& needle) {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Screen.find(needle) == std::string::npos) {
            if (Clock::now() > deadline) {
                return false;
            }
            pollfd p{Master, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                char buffer[256];
                const ssize_t n = ::read(Master, buffer, sizeof buffer);
                if (n > 0) {
                    Screen.append(buffer, static_cast<std::size_t>(n));
                }
            }
        }
        return true;
    }

    // The rest of what the tool wrote, once it has ended.
    void Drain() {
        pollfd p{Master, POLLIN, 0};
        while (::poll(&p, 1, 100) == 1) {
            char buffer[256];
            const ssize_t n = ::read(Master, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            Screen.append(buffer, static_cast<std::size_t>(n));
        }
    }

    bool EchoOn() const {
        termios settings{};
        ::tcgetattr(Slave, &settings);
        return (settings.c_lflag & ECHO) != 0;
    }

    bool WaitForEchoOff() const {
        for (int tries = 0; tries < 500 && EchoOn(); ++tries) {
            ::usleep(10000);
        }
        return !EchoOn();
    }

    int Wait() {
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (::waitpid(Pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                return -1;
            }
            ::usleep(10000);
        }
        Pid = 0;
        return status;
    }

    ScratchDir Dir;
    int Master = -1;
    int Slave = -1;
    std::string SlaveName;
    pid_t Pid = 0;
    pid_t Tool = 0; // StartAsJob: the tool itself; Pid is its stand-in shell
    std::string Screen;
};

TEST_F(CliTerminal, PasswordIsReadWithoutEcho) {
    ASSERT_TRUE(EchoOn());
    Start({"list"});
    ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
    ASSERT_TRUE(WaitForEchoOff());
    ASSERT_EQ(::write(Master, "Sesame\n", 7), 7);
    ASSERT_TRUE(ReadUntil("zeta")) << Screen;
    const int status = Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Screen.find("Sesame"), std::string::npos) << Screen;
    EXPECT_TRUE(EchoOn());
}

TEST_F(CliTerminal, InterruptRestoresEcho) {
    Start({"list"});
    ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
    ASSERT_TRUE(WaitForEchoOff());
    ASSERT_EQ(::write(Master, "Ses\x03", 4), 4); // Ctrl-C halfway through the password
    const int status = Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(EchoOn());
}

// Every signal that ends the program at the password prompt gives the
// terminal its echo back first, and then ends it as that signal does.
class CliTerminalSignal : public CliTerminal, public ::testing::WithParamInterface<int> {};

TEST_P(CliTerminalSignal, EndingSignalRestoresEcho) {
    const int signal = GetParam();
    Start({"list"});
    ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
    ASSERT_TRUE(WaitForEchoOff());
    Type("Ses"); // halfway through the password
    ASSERT_EQ(::kill(Pid, signal), 0);
    const int status = Wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(EchoOn());
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, CliTerminalSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// Ctrl-Z at the prompt: the shell gets its terminal back with echo on; on
// fg, echo goes off again and the password is read on.
TEST_F(CliTerminal, StopAndContinueAtThePrompt) {
    StartAsJob({"list"});
    ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
    ASSERT_TRUE(WaitForEchoOff());
    Type("Ses");
    Type("\x1a"); // Ctrl-Z: SIGTSTP from the terminal to the foreground job
    ASSERT_TRUE(WaitForState(Tool, 'T'));
    EXPECT_TRUE(EchoOn());

    ASSERT_EQ(::kill(Tool, SIGCONT), 0);
    ASSERT_TRUE(WaitForEchoOff());
    Type("Sesame\n"); // what was typed before the stop was flushed with the terminal's state
    ASSERT_TRUE(ReadUntil("zeta")) << Screen;
    const int status = Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << Screen;
    EXPECT_EQ(Screen.find("Sesame"), std::string::npos) << Screen;
    EXPECT_TRUE(EchoOn());
}

// A continue signal alone (after SIGSTOP, which no program can catch) turns
// echo off again too.
TEST_F(CliTerminal, ContinueAfterAStopFromOutsideTurnsEchoOffAgain) {
    StartAsJob({"list"});
    ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
    ASSERT_TRUE(WaitForEchoOff());
    ASSERT_EQ(::kill(Tool, SIGSTOP), 0);
    ASSERT_TRUE(WaitForState(Tool, 'T'));
    termios settings{};
    ::tcgetattr(Slave, &settings);
    settings.c_lflag |= ECHO; // as a shell puts its own settings back
    ::tcsetattr(Slave, TCSANOW, &settings);
    ASSERT_EQ(::kill(Tool, SIGCONT), 0);
    ASSERT_TRUE(WaitForEchoOff());
    Type("Sesame\n");
    ASSERT_TRUE(ReadUntil("zeta")) << Screen;
    EXPECT_EQ(Screen.find("Sesame"), std::string::npos) << Screen;
    const int status = Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// On a terminal no text from the file can steer it: every control character
// is shown as \xHH, in every command that shows names or fields.
TEST_F(CliTerminal, ControlCharactersAreShownEscaped) {
    std::filesystem::remove(Dir.Path("pass.dat"));
    std::filesystem::copy_file(FixturePath("controls.dat"), Dir.Path("pass.dat"));
    struct Case {
        std::vector<std::string> Args;
        std::vector<std::string> Shown;
    };
    const Case cases[] = {
        {{"list"}, {"C1\\x9dname", "Esc\\x1b]0;owned\\x07", "Plain"}},
        {{"show", "Esc\x1b]0;owned\x07", "-s"},
         {"Account:   Esc\\x1b]0;owned\\x07", "User name: user\\x1b[2J", "Password:  pw\\x7f",
          "Notes:     line\r\n           over\r\n           next\\x09tab"}},
        // The terminal turns each LF into CR LF: a stored CR LF shows as CR CR LF.
        {{"show", "Esc\x1b]0;owned\x07", "-a", "notes"}, {"line\\x0dover\r\r\nnext\ttab"}},
        {{"show", "Plain", "-a", "username"}, {"u\\x1b[31m"}},
        {{"search", "PLAIN"}, {"C1\\x9dname", "Plain"}},
        {{"check"}, {"(first: entry 2, \"C1\\x9dname\")"}},
        {{"export", "--format", "csv"}, {"\"user\u241B[2J\"", "\"line\u240Dover\r\r\nnext\ttab\""}},
        {{"show", "esc\x1b]0;owned\x07"},
         {"no account \"esc\\x1b]0;owned\\x07\"; did you mean \"Esc\\x1b]0;owned\\x07\"?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        Screen.clear();
        Start(c.Args);
        ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type("Sesame\n");
        const int status = Wait();
        Drain();
        EXPECT_TRUE(WIFEXITED(status)) << status;
        for (const std::string& shown : c.Shown) {
            EXPECT_NE(Screen.find(shown), std::string::npos) << shown << "\n" << Screen;
        }
        for (const char control : {'\x1b', '\x07', '\x7f'}) {
            EXPECT_EQ(Screen.find(control), std::string::npos) << int(control) << Screen;
        }
        EXPECT_EQ(Screen.find("\xC2\x9D"), std::string::npos) << Screen;
    }
}

TEST_F(CliTerminal, RemoveAsksFirst) {
    for (const auto& [answer, exit] : std::vector<std::pair<std::string, int>>{
             {"\n", 1}, {"n\n", 1}, {"yes please\n", 1}, {"y\n", 0}}) {
        SCOPED_TRACE(answer);
        Screen.clear();
        Start({"rm", "beta"});
        ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type("Sesame\n");
        ASSERT_TRUE(ReadUntil("Remove \"beta\"? [y/N] ")) << Screen;
        EXPECT_TRUE(EchoOn()); // an answer is seen as it is typed
        Type(answer);
        const int status = Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit) << status << Screen;
        if (exit == 0) {
            ASSERT_TRUE(ReadUntil("\"beta\" removed from pass.dat")) << Screen;
        } else {
            ASSERT_TRUE(ReadUntil("wardlock-cli: nothing was removed")) << Screen;
        }
    }
    EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame").size(), 9u);
}

// restore asks as rm does, naming the version it would put back.
TEST_F(CliTerminal, RestoreAsksFirst) {
    const std::size_t before = ReadBack(Dir.Path("pass.dat"), "Sesame").size();
    ASSERT_EQ(RunTool(Dir.Dir(), {"add", "Extra"}, "Sesame\nx\n").Exit, 0);
    for (const auto& [answer, exit] :
         std::vector<std::pair<std::string, int>>{{"n\n", 1}, {"y\n", 0}}) {
        SCOPED_TRACE(answer);
        Screen.clear();
        Start({"restore", "2"});
        ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type("Sesame\n");
        ASSERT_TRUE(ReadUntil("Restore version 2 of pass.dat (" + std::to_string(before) +
                              " entries, read by wardlock-cli on "))
            << Screen;
        ASSERT_TRUE(ReadUntil(")? [y/N] ")) << Screen;
        Type(answer);
        const int status = Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit) << status << Screen;
        ASSERT_TRUE(ReadUntil(exit == 0 ? "version 2 of pass.dat restored"
                                        : "wardlock-cli: nothing was restored"))
            << Screen;
    }
    EXPECT_EQ(ReadBack(Dir.Path("pass.dat"), "Sesame").size(), before);
}

// While rm waits for its answer (or add for a typed password) it holds no
// lock: another program saves at once. The answer then finds the file
// changed and writes nothing over it.
TEST_F(CliTerminal, AQuestionHoldsNoLockAndAChangeMeanwhileIsNeverOverwritten) {
    struct Case {
        std::vector<std::string> Args;
        std::string Prompt;
        std::string Answer;
    };
    const Case cases[] = {
        {{"rm", "beta"}, "Remove \"beta\"? [y/N] ", "y\n"},
        {{"add", "Fresh"}, "Password of the entry: ", "pw\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0]);
        std::filesystem::remove(Dir.Path("pass.dat"));
        std::filesystem::copy_file(FixturePath("out_of_order.dat"), Dir.Path("pass.dat"));
        Screen.clear();
        Start(c.Args);
        ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type("Sesame\n");
        ASSERT_TRUE(ReadUntil(c.Prompt)) << Screen;

        const CliRun other = RunTool(Dir.Dir(), {"add", "Other"}, "Sesame\nx\n");
        EXPECT_EQ(other.Exit, 0) << other.Err;
        EXPECT_EQ(other.Err, ""); // no wait for a lock
        const std::string changed = ReadText(Dir.Path("pass.dat"));

        // A password prompt flushes what was typed before its echo went off.
        const bool password = c.Args[0] == "add";
        if (password) {
            ASSERT_TRUE(WaitForEchoOff());
        }
        Type(c.Answer);
        if (password) {
            ASSERT_TRUE(ReadUntil("Password of the entry again: ")) << Screen;
            ASSERT_TRUE(WaitForEchoOff());
            Type(c.Answer);
        }
        const int status = Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << Screen;
        ASSERT_TRUE(ReadUntil("pass.dat was changed by another program meanwhile; nothing was "
                              "saved"))
            << Screen;
        EXPECT_EQ(ReadText(Dir.Path("pass.dat")), changed);
    }
}

TEST_F(CliTerminal, AddAsksForThePasswordTwiceWithoutEcho) {
    for (const auto& [again, exit] :
         std::vector<std::pair<std::string, int>>{{"Other-Secret\n", 1}, {"Entry-Secret\n", 0}}) {
        Screen.clear();
        Start({"add", "Fresh", "-u", "me"});
        ASSERT_TRUE(ReadUntil("Master password: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type("Sesame\n");
        ASSERT_TRUE(ReadUntil("Password of the entry: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type("Entry-Secret\n");
        ASSERT_TRUE(ReadUntil("Password of the entry again: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type(again);
        const int status = Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit) << status << Screen;
        EXPECT_EQ(Screen.find("Secret"), std::string::npos) << Screen;
        EXPECT_TRUE(EchoOn());
    }
    EXPECT_THAT(ReadBack(Dir.Path("pass.dat"), "Sesame"),
                ::testing::Contains(TestEntry{"Fresh", "me", "Entry-Secret"}));
}

// init on a terminal: the new master password twice, each without echo, and
// a file that opens under it; a mistyped second one writes nothing.
TEST_F(CliTerminal, InitAsksTwiceWithoutEcho) {
    for (const auto& [again, exit] :
         std::vector<std::pair<std::string, int>>{{"Fresh-Masterx\n", 1}, {"Fresh-Master\n", 0}}) {
        SCOPED_TRACE(again);
        Screen.clear();
        Start({"init", "-f", "new.dat"});
        ASSERT_TRUE(ReadUntil("New master password: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type("Fresh-Master\n");
        ASSERT_TRUE(ReadUntil("New master password again: ")) << Screen;
        ASSERT_TRUE(WaitForEchoOff());
        Type(again);
        const int status = Wait();
        Drain();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == exit) << status << Screen;
        EXPECT_EQ(Screen.find("Fresh-Master"), std::string::npos) << Screen;
        EXPECT_TRUE(EchoOn());
        EXPECT_EQ(Exists(Dir.Path("new.dat")), exit == 0);
    }
    EXPECT_THAT(Screen, ::testing::HasSubstr("new.dat is created, sealed under the new master "
                                             "password"));
    EXPECT_EQ(ReadBack(Dir.Path("new.dat"), "Fresh-Master"), Entries{});
    EXPECT_EQ(std::filesystem::file_size(Dir.Path("new.dat")), DataBlockSize);
}

} // namespace
