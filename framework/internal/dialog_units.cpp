/*
 * Scales dialog units to pixels through one rounding helper, whose 64-bit product keeps two large
 * factors from overflowing before the division.
 */
#include "internal/dialog_units.h"

#include <cstdint>
#include <cstdlib>

int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = std::llabs(c) / 2;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude = (std::llabs(product) + half) / std::llabs(c);
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int AverageCharWidth(int alphabetWidth) {
    return (alphabetWidth / 26 + 1) / 2;
}

// With Cx 6, x 1 and cx 1 give edges 2 and 3, so width 1; converting cx alone would give 2.
TPixelRect DialogUnitsToPixels(const TDialogBaseUnits& units, int x, int y, int cx, int cy) {
    const int left = MulDiv(x, units.Cx, 4);
    const int top = MulDiv(y, units.Cy, 8);
    const int right = MulDiv(x + cx, units.Cx, 4);
    const int bottom = MulDiv(y + cy, units.Cy, 8);
    return {left, top, right - left, bottom - top};
}
