#pragma once
// The modal message box: owner window (may be nullptr), text, caption and
// type (MB_OK, MB_YESNO, MB_YESNOCANCEL ... with MB_ICON* and MB_DEFBUTTON*).
// Returns the pressed button: IDOK, IDCANCEL, IDYES, IDNO ... Enter presses
// the default button (MB_DEFBUTTON2: the second); Escape and the close button
// answer Cancel, a lone OK, or No in a Yes/No box that defaults to No, and
// are refused in any other box without Cancel. With no caption
// the box shows the program's name, "Wardlock". Texts are Windows-1252.

#include "window_constants.h"

class TWindow;

int MessageBox(TWindow* owner, const char* text, const char* caption, unsigned type);

// The caption of a message box that was given none.
constexpr const char* DefaultMessageBoxCaption = "Wardlock";
