#include "clipboard.h"

#include "clipboard_x11.h"
#include "command_line.h"
#include "file_system_ops.h"
#include "wipe.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The serving process keeps no terminal, no directory and no output of the
// command's: a script that reads `clip`'s output must not wait for it.
void DetachFromCommand() {
    static_cast<void>(::setsid());
    // Where it started may be unmounted later; failing to leave it is harmless.
    [[maybe_unused]] const int left = ::chdir("/");
    const int nothing = CurrentFileSystemOps().OpenRead("/dev/null");
    if (nothing >= 0) {
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            static_cast<void>(::dup2(nothing, fd));
        }
        if (nothing > STDERR_FILENO) {
            static_cast<void>(CurrentFileSystemOps().CloseRead(nothing));
        }
    }
}

// In the serving process: the text moves into locked pages of its own (a
// lock does not pass to a child), and the copy it came from is wiped.
[[noreturn]] void Serve(X11Clipboard& x11, ClipText& inherited,
                        std::chrono::steady_clock::time_point deadline) {
    DetachFromCommand();
    ClipText clip;
    std::memcpy(clip.Utf8.Data(), inherited.Utf8.Data(), ClipCapacity);
    std::memcpy(clip.Latin1.Data(), inherited.Latin1.Data(), ClipCapacity);
    clip.Utf8Size = inherited.Utf8Size;
    clip.Latin1Size = inherited.Latin1Size;
    clip.HasLatin1 = inherited.HasLatin1;
    inherited.Wipe();
    static_cast<void>(x11.Serve(clip, deadline));
    clip.Wipe();
    // Closing the connection lets go of the selection, if it is still ours.
    x11.Close();
    std::_Exit(0);
}

} // namespace

ClipboardReach FindClipboard() {
    // A Wayland desktop runs X programs too, and hands their clipboard over
    // to its own (XWayland).
    ClipboardReach reach;
    reach.Display = Environment("DISPLAY");
    if (!reach.Display.empty()) {
        // A display named but not there is found out now, not after the password.
        X11Clipboard probe;
        if (Status connected = probe.Connect(reach.Display); !connected) {
            reach.Why = "no clipboard is reachable: " + connected.Reason;
            return reach;
        }
        reach.Way = ClipboardWay::X11;
        return reach;
    }
    reach.Why = Environment("WAYLAND_DISPLAY").empty()
                    ? "no clipboard is reachable: neither DISPLAY nor WAYLAND_DISPLAY is set"
                    : "no clipboard is reachable: this Wayland session offers no X display "
                      "(DISPLAY is not set)";
    return reach;
}

Status PlaceOnClipboard(const ClipboardReach& reach, ClipText& clip, int seconds) {
    X11Clipboard x11;
    if (Status connected = x11.Connect(reach.Display); !connected) {
        return connected;
    }
    if (Status taken = x11.Take(); !taken) {
        return taken;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    const pid_t first = ::fork();
    if (first < 0) {
        return Status::FromErrno(errno, "starting the process that serves the clipboard");
    }
    if (first == 0) {
        // The account named on the command line is in /proc for every user to
        // read: gone before the server exists, which inherits the blank.
        HideArguments();
        // Forked twice, so that the server is nobody's child and never a zombie.
        const pid_t server = ::fork();
        if (server == 0) {
            WipeUnusedStack(); // the calls on the way here left bits of entries below this frame
            Serve(x11, clip, deadline);
        }
        std::_Exit(server > 0 ? EXIT_SUCCESS : EXIT_FAILURE);
    }
    x11.HandOver();
    clip.Wipe();
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != EXIT_SUCCESS) {
        return Status::Failure("the process that serves the clipboard could not be started");
    }
    return Status::Ok();
}
