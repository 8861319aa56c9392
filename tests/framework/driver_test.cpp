// The driver itself: a test that leaves a window open or scripts the wrong
// window fails clearly instead of hanging.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "dialog.h"
#include "message_box.h"
#include "test_templates.h"
#include "user_driver.h"

// The macro wants exactly one non-fatal failure containing the given text. The inner EXPECT_EQ
// must therefore hold, or a second failure would break the test.
TEST(Driver, ADialogLeftOpenFailsAndIsClosed) {
    EXPECT_NONFATAL_FAILURE(
        {
            UserDriver user;
            TDialog dialog(nullptr, TestEditDialog);
            EXPECT_EQ(dialog.Execute(), IDCANCEL);
        },
        "the dialog TEST_EDIT was left open");
}

TEST(Driver, AStepForAnotherWindowFails) {
    EXPECT_NONFATAL_FAILURE(
        {
            UserDriver user;
            user.AnswerMessageBox(IDOK);
            TDialog dialog(nullptr, TestEditDialog);
            dialog.Execute();
        },
        "a step for a message box found the dialog TEST_EDIT");
}

// The inner braces matter: no dialog is ever run, so the failure comes when the driver is
// destroyed, and that must happen while the macro is still catching failures.
TEST(Driver, StepsThatNeverRanFail) {
    EXPECT_NONFATAL_FAILURE(
        {
            UserDriver user;
            user.OnDialog("TEST_EDIT", [](WindowView&) {});
        },
        "1 scripted step(s) never ran");
}

// Nothing is scripted for the box, so the driver has to close it; with Yes and No on offer the
// result must be IDNO.
TEST(Driver, AnUnansweredMessageBoxFailsWithItsText) {
    EXPECT_NONFATAL_FAILURE(
        {
            UserDriver user;
            EXPECT_EQ(MessageBox(nullptr, "Remove?", "Remove", MB_YESNO), IDNO)
                << "a forced close answers what changes nothing";
        },
        "the message box \"Remove?\"");
}
