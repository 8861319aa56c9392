#pragma once
// Copying a secret (a password, a user name) to the clipboard without leaving
// it there: the data is marked for clipboard managers to keep out of their
// history, and Wardlock clears the clipboard ClipboardClearSeconds after the
// copy and when the program ends, unless something else was copied meanwhile.

#include <string_view>

inline constexpr int ClipboardClearSeconds = 30;

// Windows-1252 text.
void CopySecretToClipboard(std::string_view text);
