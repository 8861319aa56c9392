/*
 * Runs clipboard tools as child processes while handling this process's Qt events, since a tool
 * that reads a clipboard owned here gets its answer from this event loop. RunServed alternates
 * between asking whether the child has ended and processing events, then collects the result
 * through RunningProgram. PasteElsewhere and CopyElsewhere choose the command by OnWayland and go
 * through RunServed.
 */
#include "served_paste.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdlib>
#include <signal.h>
#include <string_view>

namespace {

constexpr int GiveUpMilliseconds = 10000;

// ExecProgram calls execv, which does not search PATH, so the search is done here; a name found
// nowhere is returned unchanged.
std::string OnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // With "/a:/b" the pieces start at 0 and 3; the second ends at 5, the size, and the next start
    // of 6 ends the loop.
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return name;
}

bool Exited(pid_t child) {
    siginfo_t info{};
    // WNOWAIT leaves the ended child to be reaped by Finish, which needs its status. With WNOHANG
    // a running child also gives 0, but leaves si_pid at zero, hence the second test.
    return ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child;
}

} // namespace

bool OnWayland() {
    // Once the application exists, the platform it really uses decides; before that, the
    // environment variable has to do.
    if (qApp != nullptr) {
        return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && std::string_view(platform).starts_with("wayland");
}

ProgramRun RunServed(const std::vector<std::string>& command) {
    RunningProgram program(OnPath(command.front()), ".",
                           std::vector<std::string>(command.begin() + 1, command.end()));
    QElapsedTimer waited;
    waited.start();
    while (!Exited(program.Pid())) {
        // The killed child is still reaped by Finish below, so the caller gets a result as well as
        // the failure.
        if (waited.elapsed() > GiveUpMilliseconds) {
            ADD_FAILURE() << command.front() << " did not finish";
            ::kill(program.Pid(), SIGKILL);
            break;
        }
        // processEvents returns as soon as nothing is pending, so the short sleep keeps the loop
        // from spinning.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(1000);
    }
    return program.Finish();
}

ProgramRun PasteElsewhere(const std::string& target) {
    if (OnWayland()) {
        return target.empty() ? RunServed({"wl-paste", "--no-newline"})
                              : RunServed({"wl-paste", "--no-newline", "--type", target});
    }
    return RunServed(
        {"xclip", "-o", "-selection", "clipboard", "-t", target.empty() ? "UTF8_STRING" : target});
}

void CopyElsewhere(const std::string& text) {
    // Both fork a server of their own and return.
    if (OnWayland()) {
        // "--" ends the options, so a text starting with a dash is copied as text.
        RunServed({"wl-copy", "--", text});
    } else {
        // The text is passed as $1 and not pasted into the script, so the shell does not interpret
        // its quotes or dollar signs; the second "sh" fills $0.
        RunServed({"sh", "-c", "printf %s \"$1\" | xclip -i -selection clipboard", "sh", text});
    }
}

void RunLoopFor(int milliseconds) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(1000);
    }
}

void WaitUntilActive() {
    QElapsedTimer waited;
    waited.start();
    // Running out of time is not reported: the function returns the same way with or without the
    // focus.
    while (QGuiApplication::focusWindow() == nullptr && waited.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ::usleep(1000);
    }
}
