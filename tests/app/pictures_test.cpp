// Draws the main window and the Add/Edit dialog over it as a user sees them,
// beside the test program (main_window.png, add_edit_dialog.png): the
// pictures of the README, and a look by eye at the whole program.

#include <gtest/gtest.h>

#include <filesystem>

#include "app_test_support.h"
#include "my_app.h"
#include "window_constants.h"

namespace {

using PicturesTest = AppTest;

TEST_F(PicturesTest, MainWindowAndAddEditDialog) {
    WriteDataFile("master", {{"Bank", "jdoe", "s3cret!", ""},
                             {"Library card", "4711", "1234", "Main branch"},
                             {"Mail", "jane.doe@example.org", "correct horse", ""},
                             {"Phone PIN", "", "8642", ""},
                             {"Wi-Fi", "home", "battery staple", "Router in the hall"}});
    // Beside the test program, wherever it was started from.
    const std::string here = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    const std::string mainPicture = here + "/main_window.png";
    const std::string dialogPicture = here + "/add_edit_dialog.png";
    UserDriver user;
    EnterPassword(user, "master");
    user.OnMainWindow([&](WindowView& main) {
        main.ClickRow(111, 2);
        EXPECT_TRUE(main.Screenshot(mainPicture));
        main.Click(103);
    });
    user.OnDialog("DIALOG_ADDEDIT", [&](WindowView& dialog) {
        EXPECT_TRUE(dialog.Screenshot(dialogPicture));
        dialog.Click(IDCANCEL);
    });
    user.OnMainWindow([](WindowView& main) { main.Click(104); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_GT(std::filesystem::file_size(mainPicture), 0u);
    EXPECT_GT(std::filesystem::file_size(dialogPicture), 0u);
}

} // namespace
