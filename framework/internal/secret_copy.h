#pragma once
// Copying a secret (a password, a user name) to the clipboard without leaving
// it there: the data is marked for clipboard managers to keep out of their
// history, and Wardlock clears the clipboard ClipboardClearSeconds after the
// copy and when the program ends, unless something else was copied meanwhile.
// Clearing puts an empty text on the clipboard first and only then gives it
// up, so that a clipboard manager or a compositor that keeps the last text
// keeps the empty one (on Wayland the wiped copy stays, serving nothing,
// until the end of the run puts the empty text there).

#include <functional>
#include <string_view>

#include "clip_text.h"

// As long as wardlock-cli's clip keeps a copy (x11/clip_text.h).
inline constexpr int ClipboardClearSeconds = ClipClearSeconds;

// Windows-1252 text, in the forms of x11/clip_text.h; a text too long for
// them is not copied. `gone`, when given, runs once the copy has left the
// clipboard: cleared, replaced by another copy, or by something another
// program copied.
void CopySecretToClipboard(std::string_view text, std::function<void()> gone = nullptr);
