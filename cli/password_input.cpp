#include "password_input.h"

#include "secret_text.h"
#include "windows_1252.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// What a signal needs to put the terminal back. Set only while echo is off.
struct termios SavedTerminal;
struct termios QuietTerminal;
volatile sig_atomic_t EchoOffFd = -1;

void PutTerminal(const struct termios& settings) {
    const int fd = EchoOffFd;
    if (fd >= 0) {
        ::tcsetattr(fd, TCSANOW, &settings);
    }
}

extern "C" void RestoreTerminalAndDie(int signal) {
    const int fd = EchoOffFd;
    if (fd >= 0) {
        ::tcsetattr(fd, TCSAFLUSH, &SavedTerminal);
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
    }
    // The handler was reset on entry: the signal now ends the process as usual.
    ::raise(signal);
}

extern "C" void QuietAgain(int) {
    const int saved = errno;
    PutTerminal(QuietTerminal);
    errno = saved;
}

extern "C" void RestoreTerminalAndStop(int signal) {
    const int saved = errno;
    PutTerminal(SavedTerminal);
    // Stopped by the default action, as the shell expects; the handler comes
    // back once the program goes on.
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction mine {};
    ::sigaction(signal, &stop, &mine);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(signal);
    ::sigaction(signal, &mine, nullptr);
    PutTerminal(QuietTerminal);
    errno = saved;
}

// Echo off for one line, and back on when the scope ends.
class EchoOff {
public:
    explicit EchoOff(int fd) : Fd(fd) {
        if (::tcgetattr(fd, &SavedTerminal) != 0) {
            return;
        }
        QuietTerminal = SavedTerminal;
        QuietTerminal.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        EchoOffFd = fd;
        for (std::size_t i = 0; i < std::size(Handled); ++i) {
            struct sigaction action {};
            action.sa_handler = Handled[i].Handler;
            action.sa_flags = static_cast<int>(Handled[i].Flags);
            sigemptyset(&action.sa_mask);
            ::sigaction(Handled[i].Signal, nullptr, &Previous[i]);
            if (Previous[i].sa_handler != SIG_IGN) { // an ignored signal stays ignored
                ::sigaction(Handled[i].Signal, &action, nullptr);
            }
        }
        Active = ::tcsetattr(fd, TCSAFLUSH, &QuietTerminal) == 0;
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
    struct HandledSignal {
        int Signal;
        void (*Handler)(int);
        unsigned Flags;
    };
    // Each signal whose default action ends the program first gives the
    // terminal its echo back; SIGTSTP stops it the same way, and SIGCONT turns
    // echo off again for the rest of the password.
    static constexpr HandledSignal Handled[] = {
        {SIGINT, RestoreTerminalAndDie, SA_RESETHAND},
        {SIGTERM, RestoreTerminalAndDie, SA_RESETHAND},
        {SIGHUP, RestoreTerminalAndDie, SA_RESETHAND},
        {SIGQUIT, RestoreTerminalAndDie, SA_RESETHAND},
        {SIGUSR1, RestoreTerminalAndDie, SA_RESETHAND},
        {SIGALRM, RestoreTerminalAndDie, SA_RESETHAND},
        {SIGTSTP, RestoreTerminalAndStop, 0u},
        {SIGCONT, QuietAgain, 0u},
    };

    void Release() {
        EchoOffFd = -1;
        for (std::size_t i = 0; i < std::size(Handled); ++i) {
            ::sigaction(Handled[i].Signal, &Previous[i], nullptr);
        }
    }

    int Fd;
    bool Active = false;
    struct sigaction Previous[std::size(Handled)]{};
};

// How a line read ended. Short names an end of input before any byte;
// TooLong, a line longer than LongestInputLine, of which nothing more is read.
enum class LineRead : std::uint8_t { Read, Short, TooLong, Failed };

// One line from `fd`, read a byte at a time so that nothing after it is taken
// from a pipe. The line end (LF, or CR LF) is dropped. A read error comes
// back in `failure`.
LineRead ReadLine(int fd, SecretText& line, Status& failure) {
    line.clear();
    line.reserve(LongestInputLine + 1); // never grown: no copy is left behind a reallocation
    bool any = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(fd, &c, 1);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            failure = Status::FromErrno(errno, "the password could not be read");
            return LineRead::Failed;
        }
        if (got == 0) {
            if (!any) {
                return LineRead::Short;
            }
            break;
        }
        any = true;
        if (c == '\n') {
            break;
        }
        // One more than the bound, for the CR of a CR LF line end.
        if (line.size() > LongestInputLine) {
            SecureWipe(&c, 1);
            return LineRead::TooLong;
        }
        line.push_back(c);
        SecureWipe(&c, 1);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return LineRead::Read;
}

Status TooLong() {
    return Status::Failure("the password is longer than 31 characters");
}

} // namespace

PasswordInput::PasswordInput(int passwordFd, int answerFd)
    : Fd(passwordFd), Terminal(::isatty(passwordFd) == 1), AnswerFd(answerFd),
      AnswerTerminal(::isatty(answerFd) == 1) {}

Status PasswordInput::ReadAnswer(const char* prompt, SecretText& answer) {
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, prompt, std::strlen(prompt));
    Status failure;
    switch (ReadLine(AnswerFd, answer, failure)) {
    case LineRead::Read:
        return Status::Ok();
    case LineRead::Short:
        return Status::Failure("no answer was given");
    case LineRead::TooLong:
        return Status::Failure("the answer is longer than " + std::to_string(LongestInputLine) +
                               " bytes");
    case LineRead::Failed:
        break;
    }
    return failure;
}

Status PasswordInput::Read(const char* prompt, std::span<char, MasterPasswordSize> password) {
    SecureWipe(password.data(), password.size());
    SecretText line;
    Status failure;
    LineRead read = LineRead::Failed;
    if (Terminal) {
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, prompt, std::strlen(prompt));
        EchoOff quiet(Fd);
        read = ReadLine(Fd, line, failure);
    } else {
        read = ReadLine(Fd, line, failure);
    }
    if (read == LineRead::Short) {
        return Status::Failure("no password was given");
    }
    if (read == LineRead::TooLong) {
        return TooLong();
    }
    if (read == LineRead::Failed) {
        return failure;
    }

    // The password must be the bytes the password dialogs would have stored.
    SecretText converted;
    const Utf8Conversion conversion = AppendWindows1252(converted, View(line));
    if (conversion.Result == Utf8Conversion::Outcome::InvalidUtf8) {
        return Status::Failure("the password is not valid UTF-8");
    }
    if (conversion.Result == Utf8Conversion::Outcome::Unrepresentable) {
        return Status::Failure("the password holds a character that Windows-1252 cannot hold");
    }
    if (std::find(converted.begin(), converted.end(), '\0') != converted.end()) {
        return Status::Failure("the password holds a NUL character");
    }
    if (converted.size() > password.size() - 1) {
        return TooLong();
    }
    std::copy(converted.begin(), converted.end(), password.data());
    return Status::Ok();
}
