#pragma once
// What a top-level window tells the window manager about its frame, from the
// window style: the buttons and functions it offers (_MOTIF_WM_HINTS on
// X11). Qt's own hints always allow resizing, so a window manager that
// reads them offers a maximize button on a window of fixed size.

#include <array>
#include <cstdint>

class QWidget;

// The five words of _MOTIF_WM_HINTS: flags, functions, decorations, input
// mode, status.
using TMotifHints = std::array<std::uint32_t, 5>;

// A sizing border (WS_THICKFRAME) allows resizing; the minimize and maximize
// boxes their functions; the system menu the close button; the caption moving
// and the title bar.
TMotifHints MotifHintsOf(std::uint32_t style);

// Writes the hints of `style` on the window, creating its native window
// first; on X11 only, before the window is shown. Nothing elsewhere.
void SetWindowManagerHints(QWidget& window, std::uint32_t style);
