// Draws each of the program's dialog templates offscreen into the build
// folder, for looking at the layouts.

#include <gtest/gtest.h>

#include "dialog.h"
#include "user_driver.h"

TEST(Render, EveryProgramTemplate) {
    UseClassicLook();
    for (const char* name : {"DIALOG_ABOUT", "DIALOG_WELCOME", "DIALOG_ENTER_PASSWORD",
                             "DIALOG_CHANGE_PASSWORD", "DIALOG_ADDEDIT"}) {
        SCOPED_TRACE(name);
        UserDriver user;
        TDialog dialog(nullptr, name);
        user.OnDialog(name, [name](WindowView& view) {
            EXPECT_TRUE(view.Screenshot(std::string(name) + ".png"));
            view.Press("Esc");
        });
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
    }
}
