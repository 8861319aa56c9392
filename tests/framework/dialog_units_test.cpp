// Dialog units to pixels, as the old window system computed them. The base
// units 6 x 13 are those of its 8-point dialog font at 96 dpi, which gave the
// well-known 75 x 23 pixel push button for 50 x 14 units.

#include <QFont>
#include <gtest/gtest.h>

#include "dialog.h"
#include "internal/dialog_units.h"
#include "internal/qt_application.h"
#include "internal/template_builder.h"
#include "test_templates.h"
#include "user_driver.h"

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
    EXPECT_EQ(MulDiv(50, 6, 4), 75);
    EXPECT_EQ(MulDiv(1, 6, 4), 2);   // 1.5
    EXPECT_EQ(MulDiv(1, 13, 8), 2);  // 1.625
    EXPECT_EQ(MulDiv(-1, 6, 4), -2); // -1.5
    EXPECT_EQ(MulDiv(3, 1, 8), 0);   // 0.375
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(DialogUnits, RectanglesConvertEdgeByEdge) {
    const TDialogBaseUnits classic{6, 13};
    EXPECT_EQ(DialogUnitsToPixels(classic, 50, 146, 50, 14), (TPixelRect{75, 237, 75, 23}));
    // Two controls that touch in units touch in pixels, whatever the rounding.
    const TPixelRect left = DialogUnitsToPixels(classic, 1, 1, 3, 3);
    const TPixelRect right = DialogUnitsToPixels(classic, 4, 1, 3, 3);
    EXPECT_EQ(left.X + left.Width, right.X);
    // The average width: (width of A..Za..z / 26 + 1) / 2.
    EXPECT_EQ(AverageCharWidth(312), 6);
    EXPECT_EQ(AverageCharWidth(338), 7);
}

TEST(DialogUnits, TemplatesAreLaidOutInTheDialogFont) {
    EnsureQtApplication();
    const TDialogBaseUnits units = BaseUnitsOf(DialogFont("MS Sans Serif", 8));
    EXPECT_GE(units.Cx, 5);
    EXPECT_LE(units.Cx, 9);
    EXPECT_GE(units.Cy, 11);
    EXPECT_LE(units.Cy, 17);
    UserDriver user;
    TDialog dialog(nullptr, TestEditDialog);
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        const TPixelRect client = DialogUnitsToPixels(units, 0, 0, 150, 100);
        EXPECT_EQ(view.Size(), (TViewSize{client.Width, client.Height}));
        const TPixelRect ok = DialogUnitsToPixels(units, 8, 80, 50, 14);
        EXPECT_EQ(view.ControlRect(IDOK), (TViewRect{ok.X, ok.Y, ok.Width, ok.Height}));
        view.Press("Esc");
    });
    dialog.Execute();
}
