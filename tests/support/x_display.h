#pragma once
// A private X server (Xvfb) for the clipboard tests, on a display number it
// picks itself, and xclip to read and take its clipboard as another program
// would. DISPLAY names it while the object lives.

#include "program_run.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

inline constexpr const char* XvfbProgram = "/usr/bin/Xvfb";
inline constexpr const char* XclipProgram = "/usr/bin/xclip";

class XDisplay {
public:
    XDisplay() {
        if (::access(XvfbProgram, X_OK) != 0 || ::access(XclipProgram, X_OK) != 0) {
            return;
        }
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        Server = ::fork();
        if (Server == 0) {
            ::close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            // -noreset: the server would start afresh whenever its last client
            // goes, and refuse connections meanwhile.
            ::execl(XvfbProgram, XvfbProgram, "-displayfd", fd.c_str(), "-noreset", "-nolisten",
                    "tcp", "-screen", "0", "320x240x24", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ready[1]);
        std::string number;
        char c = 0;
        while (::read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(ready[0]);
        if (!number.empty()) {
            Name = ":" + number;
            ::setenv("DISPLAY", Name.c_str(), 1);
        }
    }
    ~XDisplay() {
        ::unsetenv("DISPLAY");
        if (Server > 0) {
            ::kill(Server, SIGTERM);
            ::waitpid(Server, nullptr, 0);
        }
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool Ready() const { return !Name.empty(); }

private:
    pid_t Server = -1;
    std::string Name;
};

// What a program pasting `target` from the clipboard gets; Exit != 0 when the
// clipboard has no owner or the owner refuses the target.
inline ProgramRun PasteClipboard(const std::string& target) {
    return RunProgram(XclipProgram, "/", {"-selection", "clipboard", "-o", "-t", target});
}

// Another program copies `text` (xclip keeps serving it in the background).
inline void CopyElsewhere(const std::string& text) {
    EXPECT_EQ(RunProgram(XclipProgram, "/", {"-selection", "clipboard", "-i"}, text).Exit, 0);
}

// Waits, up to `limit`, until the clipboard has no owner any more.
inline bool ClipboardEmptiesWithin(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (PasteClipboard("TARGETS").Exit != 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
