#pragma once
// wardlock-cli from its arguments to its exit status.

// Parses the arguments, runs the command, and prints a failure as one line
// "wardlock-cli: ..." on standard error. Returns the exit status.
int RunCli(int argc, const char* const* argv);
