#pragma once
// Another program reads what this process put on the clipboard (xclip on
// X11, wl-paste or wl-copy on Wayland) while this process's event loop runs
// to serve it, as the program's own loop would.

#include <string>
#include <vector>

#include "program_run.h"

// True when the window system is Wayland (else X11 is assumed).
bool OnWayland();
// Runs `command` (its first word found on PATH) with the loop running;
// gives up on it after ten seconds.
ProgramRun RunServed(const std::vector<std::string>& command);
// The clipboard as another program reads it: on X11 in the form `target`
// (UTF8_STRING, STRING, TEXT or a MIME type), on Wayland as that MIME type;
// with none, as the tool picks text by itself (UTF8_STRING on X11).
ProgramRun PasteElsewhere(const std::string& target = "");
// Another program copies `text` (and goes on serving it in the background).
void CopyElsewhere(const std::string& text);
// Runs the event loop until a window of this process has the focus (at most 3 s).
void WaitUntilActive();
// Runs the event loop for `milliseconds`.
void RunLoopFor(int milliseconds);
