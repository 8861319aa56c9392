#pragma once
// Dialog units, as the old window system turned them into pixels: a
// horizontal unit is a quarter of the dialog font's average character width,
// a vertical unit an eighth of its height. Each edge of a rectangle is
// converted on its own, so controls that touch in units touch in pixels.

struct TDialogBaseUnits {
    // Average character width and character height of the dialog font, pixels.
    int Cx;
    int Cy;
};

struct TPixelRect {
    int X, Y, Width, Height;
    bool operator==(const TPixelRect&) const = default;
};

// a * b / c, rounded half away from zero, as the old MulDiv.
int MulDiv(int a, int b, int c);

// The average character width from the width of "A".."Z" followed by
// "a".."z", rounded the way the old system did.
int AverageCharWidth(int alphabetWidth);

TPixelRect DialogUnitsToPixels(const TDialogBaseUnits& units, int x, int y, int cx, int cy);
