#include "password_input.h"

#include "secret_text.h"
#include "windows_1252.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// What an interrupt needs to put the terminal back. Set only while echo is off.
struct termios SavedTerminal;
volatile sig_atomic_t EchoOffFd = -1;

constexpr int RestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RestoreTerminalAndDie(int signal) {
    const int fd = EchoOffFd;
    if (fd >= 0) {
        ::tcsetattr(fd, TCSAFLUSH, &SavedTerminal);
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
    }
    // The handler was reset on entry: the signal now ends the process as usual.
    ::raise(signal);
}

// Echo off for one line, and back on when the scope ends.
class EchoOff {
public:
    explicit EchoOff(int fd) : Fd(fd) {
        if (::tcgetattr(fd, &SavedTerminal) != 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = RestoreTerminalAndDie;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        EchoOffFd = fd;
        for (std::size_t i = 0; i < std::size(RestoringSignals); ++i) {
            ::sigaction(RestoringSignals[i], nullptr, &Previous[i]);
            if (Previous[i].sa_handler != SIG_IGN) { // an ignored signal stays ignored
                ::sigaction(RestoringSignals[i], &action, nullptr);
            }
        }
        struct termios quiet = SavedTerminal;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        Active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
        if (!Active) {
            Release();
        }
    }
    ~EchoOff() {
        if (Active) {
            ::tcsetattr(Fd, TCSAFLUSH, &SavedTerminal);
            [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
            Release();
        }
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    void Release() {
        EchoOffFd = -1;
        for (std::size_t i = 0; i < std::size(RestoringSignals); ++i) {
            ::sigaction(RestoringSignals[i], &Previous[i], nullptr);
        }
    }

    int Fd;
    bool Active = false;
    struct sigaction Previous[std::size(RestoringSignals)]{};
};

// One line from `fd`, read a byte at a time so that nothing after it is taken
// from a pipe. The line end (LF, or CR LF) is dropped. False at the end of
// input before any byte, or on a read error.
bool ReadLine(int fd, SecretText& line, Status& failure) {
    line.clear();
    line.reserve(64);
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = Status::FromErrno(errno, "the password could not be read");
            return false;
        }
        if (got == 0) {
            if (!any) {
                failure = Status::Failure(ENODATA, "no password was given");
                return false;
            }
            break;
        }
        any = true;
        if (c == '\n') {
            break;
        }
        line.push_back(c);
        SecureWipe(&c, 1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

} // namespace

PasswordInput::PasswordInput(int fd) : Fd(fd), Terminal(::isatty(fd) == 1) {}

Status PasswordInput::ReadAnswer(const char* prompt, SecretText& answer) {
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, prompt, std::strlen(prompt));
    Status failure;
    if (!ReadLine(Fd, answer, failure)) {
        return failure.Error == ENODATA ? Status::Failure(ENODATA, "no answer was given") : failure;
    }
    return Status::Ok();
}

Status PasswordInput::Read(const char* prompt, std::span<char, 32> password) {
    SecureWipe(password.data(), password.size());
    SecretText line;
    Status failure;
    bool read = false;
    if (Terminal) {
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, prompt, std::strlen(prompt));
        EchoOff quiet(Fd);
        read = ReadLine(Fd, line, failure);
    } else {
        read = ReadLine(Fd, line, failure);
    }
    if (!read) {
        return failure;
    }

    // The password must be the bytes the password dialogs would have stored.
    SecretText converted;
    const Utf8Conversion conversion = AppendWindows1252(converted, View(line));
    if (conversion.Result == Utf8Conversion::Outcome::InvalidUtf8) {
        return Status::Failure(EILSEQ, "the password is not valid UTF-8");
    }
    if (conversion.Result == Utf8Conversion::Outcome::Unrepresentable) {
        return Status::Failure(EILSEQ,
                               "the password holds a character that Windows-1252 cannot hold");
    }
    if (std::find(converted.begin(), converted.end(), '\0') != converted.end()) {
        return Status::Failure(EINVAL, "the password holds a NUL character");
    }
    if (converted.size() > password.size() - 1) {
        return Status::Failure(EINVAL, "the password is longer than 31 characters");
    }
    std::copy(converted.begin(), converted.end(), password.data());
    return Status::Ok();
}
