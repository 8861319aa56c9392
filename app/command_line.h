#pragma once
// What the window program answers on its command line before it touches a
// window or a file: --help (or -h) and --version.

#include <optional>

// The exit status when an argument was answered (the text is on standard
// output), std::nullopt when the program should start as usual. Other
// arguments are left to the window system (-platform, -display ...).
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);
