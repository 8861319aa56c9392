/*
 * Scans the arguments for a help or version option, writes the matching fixed text to standard
 * output and turns the success of that write into an exit status; with neither option present, no
 * status is returned.
 */
#include "command_line.h"

#include <cstdio>
#include <string_view>

#ifndef WARDLOCK_VERSION
#define WARDLOCK_VERSION "unknown"
#endif

namespace {

constexpr char Usage[] =
    "Usage: wardlock [--help | --version]\n"
    "\n"
    "Wardlock keeps accounts (account name, user name, password and notes) in\n"
    "pass.dat, sealed under one master password, and its two options in\n"
    "pass.ini, both in the current directory. Started without options, it asks\n"
    "for the master password (on the first run, it lets you choose one) and\n"
    "shows the accounts.\n"
    "\n"
    "  -h, --help   show this text and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "wardlock-cli reads and changes the same file from a terminal.\n";

constexpr char Version[] = "wardlock " WARDLOCK_VERSION "\n";

int Print(const char* text) {
    // Buffered text may fail only at the flush, so output to a full disk gives 1, not 0.
    const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
    return written ? 0 : 1;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
    bool version = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            return Print(Usage);
        }
        // Remembered rather than answered here, so help wins in either order: "--version -h"
        // prints the usage.
        version = version || arg == "--version";
    }
    if (version) {
        return Print(Version);
    }
    return std::nullopt;
}
