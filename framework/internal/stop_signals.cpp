/*
 * Install readies the pipe, callback and notifier before it hooks the signals, so a signal that
 * arrives at once finds them in place. Uninstall goes the other way and restores the old handlers
 * before it closes the pipe. Notifier doubles as the installed flag, which both functions test
 * first.
 */
#include "internal/stop_signals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int Signals[] = {SIGTERM, SIGHUP, SIGINT};

volatile std::sig_atomic_t WriteEnd = -1;
int Pipe[2] = {-1, -1};
struct sigaction Previous[3];
QSocketNotifier* Notifier = nullptr;
std::function<void()> OnStop;

extern "C" void HandleStopSignal(int) {
    // write may change errno while the interrupted code has yet to read its own value.
    const int savedErrno = errno;
    const char byte = 1;
    if (WriteEnd >= 0) {
        // A full pipe already holds a pending request.
        [[maybe_unused]] const ssize_t written = write(WriteEnd, &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

namespace StopSignals {

void Install(std::function<void()> onStop) {
    // A second call swaps only the callback: hooking again would save HandleStopSignal itself in
    // Previous and lose the real handlers.
    if (Notifier != nullptr) {
        OnStop = std::move(onStop);
        return;
    }
    if (pipe2(Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    OnStop = std::move(onStop);
    WriteEnd = Pipe[1];
    Notifier = new QSocketNotifier(Pipe[0], QSocketNotifier::Read);
    QObject::connect(Notifier, &QSocketNotifier::activated, [] {
        char bytes[64];
        // Empties the pipe, so signals that piled up cause one OnStop; bytes left behind would
        // activate the notifier again.
        while (read(Pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (OnStop) {
            OnStop();
        }
    });
    struct sigaction action {};
    action.sa_handler = HandleStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i) {
        sigaction(Signals[i], &action, &Previous[i]);
    }
}

void Uninstall() {
    if (Notifier == nullptr) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        sigaction(Signals[i], &Previous[i], nullptr);
    }
    WriteEnd = -1;
    delete Notifier;
    Notifier = nullptr;
    close(Pipe[0]);
    close(Pipe[1]);
    Pipe[0] = Pipe[1] = -1;
    OnStop = nullptr;
}

} // namespace StopSignals
