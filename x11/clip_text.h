#pragma once
// A copied field in the text forms the clipboard gives it in, one rule for
// wardlock-cli's `clip` and for the window: UTF-8 always, Latin-1 (STRING)
// only when every character has a place in it, never a form with a
// character put in for one it lacks. With it, what both offer beside the
// text: the hint that keeps clipboard managers from keeping it, how much a
// copy holds and how long it stays. The secret lives in locked memory.

#include "secret_buffer.h"

#include <cstddef>
#include <string_view>

// How long a copy stays on the clipboard unless asked otherwise.
inline constexpr int ClipClearSeconds = 30;

// The hint that clipboard managers honour: keep it out of the history.
inline constexpr std::string_view PasswordManagerHint = "x-kde-passwordManagerHint";
inline constexpr std::string_view PasswordManagerHintValue = "secret";
// The MIME type of the UTF-8 form, as Wayland and X11 programs ask for it.
inline constexpr std::string_view Utf8TextType = "text/plain;charset=utf-8";

// What a field of at most 255 Windows-1252 bytes becomes, with room to spare.
inline constexpr std::size_t ClipCapacity = 1024;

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
// False, with `clip` empty, when the field does not fit.
bool FillClipText(std::string_view windows1252, ClipText& clip);
