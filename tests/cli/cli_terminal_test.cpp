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

    // The tool with the terminal as its controlling terminal and all three streams.
    void Start(const std::vector<std::string>& args) {
        Pid = ::fork();
        if (Pid == 0) {
            ::setsid();
            const int tty = ::open(SlaveName.c_str(), O_RDWR); // becomes the controlling terminal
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

} // namespace
