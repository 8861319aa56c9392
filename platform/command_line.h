#pragma once
// This process's command line where the kernel keeps it, which every user of
// the machine may read (/proc/PID/cmdline, ps): remembered from main, and
// blanked for a process that lives on after its command (clip's server), so
// that no account name is left to see.

// Remembers main's arguments; call first thing in main.
void KeepCommandLine(int argc, char** argv);

// Overwrites every argument but the program's name with NUL bytes, in place:
// the command line then shows the name alone. Nothing without KeepCommandLine.
void HideArguments();
