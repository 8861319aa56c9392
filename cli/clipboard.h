#pragma once
// Putting one field on the desktop's clipboard for a while, without a window:
// a small background process serves it in the forms of x11/clip_text.h,
// marked for clipboard managers to keep out of their history, and lets go of
// it at the deadline or as soon as something else is copied. The secret
// lives there in locked memory, wiped when the process ends.

#include "clip_text.h"
#include "status.h"

#include <cstdint>
#include <string>

inline constexpr int DefaultClipSeconds = ClipClearSeconds; // as long as the window keeps a copy
inline constexpr int MaxClipSeconds = 3600;

// Which way to the clipboard the environment offers.
enum class ClipboardWay : std::uint8_t { None, X11 };
struct ClipboardReach {
    ClipboardWay Way = ClipboardWay::None;
    std::string Display; // DISPLAY, for X11
    std::string Why;     // for None: why no clipboard is reachable
};
// X11 when DISPLAY names a display that takes a connection.
ClipboardReach FindClipboard();

// Places `clip` on the clipboard and leaves a detached process serving it
// until `seconds` have passed or another program takes the clipboard. On
// return the clipboard holds the text; `clip` is wiped in this process.
Status PlaceOnClipboard(const ClipboardReach& reach, ClipText& clip, int seconds);
