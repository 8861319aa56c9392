#pragma once
// Putting one field on the desktop's clipboard for a while, without a window:
// a small background process serves it, marked for clipboard managers to keep
// out of their history, and lets go of it at the deadline or as soon as
// something else is copied. The secret lives there in locked memory, wiped
// when the process ends.

#include "secret_buffer.h"
#include "status.h"

#include <chrono>
#include <cstddef>
#include <string_view>

inline constexpr int DefaultClipSeconds = 30; // as long as the window keeps a copy
inline constexpr int MaxClipSeconds = 3600;

// The hint that clipboard managers honour: keep it out of the history.
inline constexpr std::string_view PasswordManagerHint = "x-kde-passwordManagerHint";
inline constexpr std::string_view PasswordManagerHintValue = "secret";

// What a field of at most 255 Windows-1252 bytes becomes, with room to spare.
inline constexpr std::size_t ClipCapacity = 1024;

// The field in the two forms the X selection gives it in.
struct ClipText {
    SecretBuffer<ClipCapacity, SecretMemory::Locked> Utf8;
    std::size_t Utf8Size = 0;
    SecretBuffer<ClipCapacity, SecretMemory::Locked> Latin1;
    std::size_t Latin1Size = 0;
    bool HasLatin1 = false; // false when the field holds a character Latin-1 lacks

    std::string_view Utf8View() const { return {Utf8.Data(), Utf8Size}; }
    std::string_view Latin1View() const { return {Latin1.Data(), Latin1Size}; }
    void Wipe() {
        Utf8.Wipe();
        Latin1.Wipe();
        Utf8Size = Latin1Size = 0;
        HasLatin1 = false;
    }
};

// Fills `clip` from a stored field (Windows-1252): UTF-8 always, Latin-1 when
// every character has a place in it (Windows-1252 puts quotes, dashes and the
// euro sign where Latin-1 has controls, so those bytes do not carry over).
// False when the field does not fit.
bool FillClipText(std::string_view windows1252, ClipText& clip);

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
