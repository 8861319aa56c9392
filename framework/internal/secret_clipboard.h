#pragma once
// The clipboard for secrets, behind CopySecretToClipboard (clipboard.h),
// which the secret edit's Copy and Cut use too. Only one secret is held at a
// time: a new copy replaces the old, which is wiped.

#include <QString>
#include <chrono>
#include <string_view>

// Clears the clipboard if it still holds the secret Wardlock put there.
void ClearSecretClipboard();

// Wipes a string's characters when nothing else shares them, and empties it.
void WipeString(QString& text);

// The clock that the clearing follows; a test can put in its own
// (nullptr: the real one) and then run the check itself.
using TClipboardClock = std::chrono::steady_clock::time_point (*)();
void SetClipboardClock(TClipboardClock clock);
void CheckClipboardExpiry();
