// A small screen (1024x768) at QT_SCALE_FACTOR=2, as a user with poor sight
// sets it: every program dialog lies on the screen, and the line under the
// menu bar is one straight line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "application.h"
#include "dialog.h"
#include "frame_window.h"
#include "user_driver.h"

namespace {

// Before Qt starts: the screen and the scale of this program.
const bool SmallScreen = [] {
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" WARDLOCK_SMALL_SCREEN, 1);
    setenv("QT_SCALE_FACTOR", "2", 1);
    return true;
}();

class TMainApp : public TApplication {
protected:
    void BuildWindows() override {
        EnableCtl3d(true);
        auto* frame =
            new TFrameWindow(nullptr, "Wardlock", new TDialog(nullptr, "DIALOG_MAIN"), true);
        SetMainWindow(frame);
        frame->AssignMenu("MENU_MAIN");
        frame->SetIcon(this, "ICON");
        frame->Attr.Style &= MainFrameStyleMask;
    }
};

} // namespace

TEST(SmallScreen, EveryDialogLiesOnTheScreen) {
    ASSERT_TRUE(SmallScreen);
    UserDriver user;
    TMainApp app;
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_TRUE(main.FitsOnScreen());
        // The gate dialogs stand alone; the others over the main window.
        const std::pair<const char*, bool> dialogs[] = {
            {"DIALOG_WELCOME", false},        {"DIALOG_ENTER_PASSWORD", false},
            {"DIALOG_CHANGE_PASSWORD", true}, {"DIALOG_ADDEDIT", true},
            {"DIALOG_ABOUT", true},
        };
        for (const auto& [name, overMain] : dialogs) {
            SCOPED_TRACE(name);
            TDialog dialog(overMain ? app.GetMainWindow() : nullptr, name);
            user.OnDialog(name, [](WindowView& view) {
                EXPECT_TRUE(view.FitsOnScreen());
                view.Press("Esc");
            });
            dialog.Execute();
        }
        main.CloseByTitleBar();
    });
    EXPECT_EQ(app.Run(), 0);
}

TEST(SmallScreen, TheLineUnderTheMenuBarIsStraight) {
    UserDriver user;
    TMainApp app;
    user.OnMainWindow([](WindowView& main) {
        const TViewPicture picture = main.Picture();
        ASSERT_EQ(picture.Ratio, 2);
        const TViewRect bar = main.MenuBarRect();
        // Below the titles' letters, each row of the bar is either all line
        // or holds no line at all; and one such line is there.
        const unsigned line = 0x808080;
        int lineRows = 0;
        for (int y = (bar.Y + bar.Height * 3 / 4) * 2; y < (bar.Y + bar.Height) * 2; ++y) {
            int dark = 0;
            for (int x = 0; x < bar.Width * 2; ++x) {
                dark += picture.At(x, y) == line ? 1 : 0;
            }
            EXPECT_TRUE(dark == 0 || dark == bar.Width * 2) << "row " << y << ": " << dark;
            lineRows += dark == bar.Width * 2 ? 1 : 0;
        }
        EXPECT_GE(lineRows, 1);
        main.CloseByTitleBar();
    });
    EXPECT_EQ(app.Run(), 0);
}
