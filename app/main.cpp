// Wardlock: the password gate, then the main window until the user quits.

#include <cstdio>
#include <new>
#include <optional>

#include "command_line.h"
#include "my_app.h"
#include "process_hardening.h"

int main(int argc, char** argv) {
    // Answered without a display and without a file.
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv)) {
        return *answered;
    }
    static_cast<void>(HardenProcess()); // not fatal: the program still works without it
    TApplication::SetArguments(argc, argv);
    try {
        TMyApp app;
        return app.Run();
    } catch (const std::bad_alloc&) {
        std::fputs("wardlock: out of memory\n", stderr);
        return -1;
    }
}
