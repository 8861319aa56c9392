#pragma once
// The clipboard for secrets, behind CopySecretToClipboard (secret_copy.h),
// which the secret edit's Copy and Cut use too. Only one secret is held at a
// time: a new copy replaces the old, which is wiped. Other programs are
// served from Wardlock's own locked buffer in the forms they ask for (UTF-8,
// Latin-1 where it holds the text), so that no converted copy is left in
// Qt's memory.

#include <QString>
#include <chrono>
#include <string_view>

#include "clip_text.h"

// Clears the clipboard if it still holds the secret Wardlock put there: an
// empty text in its place, given up a moment later. At the end of the run
// (`ending`) the empty text is handed over before this returns.
void ClearSecretClipboard(bool ending = false);

// Wipes a string's characters when nothing else shares them, and empties it.
void WipeString(QString& text);

// The clock that the clearing follows; a test can put in its own
// (nullptr: the real one) and then run the check itself.
using TClipboardClock = std::chrono::steady_clock::time_point (*)();
void SetClipboardClock(TClipboardClock clock);
void CheckClipboardExpiry();

// The secret in the forms the clipboard serves; nullptr while no secret
// is held.
const ClipText* HeldSecret();
// True while the clipboard shows the secret Wardlock put there.
bool SecretOnClipboard();
