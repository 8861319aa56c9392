// Message boxes: buttons by type, the answers, Escape, the default caption,
// the mnemonics of the buttons.

#include <gtest/gtest.h>

#include "message_box.h"
#include "user_driver.h"

namespace {

// One row of the table: the box to show, how it should look, and one way of answering it. Either
// Keys is set or Click is; the rows with keys leave Click at 0.
struct TBoxCase {
    const char* Name;
    // Button set, icon and default button joined in one value, as MessageBox takes it.
    unsigned Type;
    // In display order and with their ampersands. OK and Cancel carry none, so no row answers them
    // by a letter.
    std::vector<std::string> Buttons;
    // The icon flag expected back from the box, 0 when Type names no icon.
    unsigned Icon;
    // What the user does: a button to click or keys to press.
    int Click;
    // Decides the way of answering: null means that the button in Click is used.
    const char* Keys;
    // What MessageBox must return. It can differ from any key's plain meaning: Escape gives IDOK
    // in a box with only OK, IDCANCEL where there is a Cancel button, and IDNO in a Yes/No box
    // whose default is No.
    int Result;
};

} // namespace

TEST(MessageBox, ButtonsAnswersAndKeys) {
    const TBoxCase cases[] = {
        {"OK clicked", MB_OK, {"OK"}, 0, IDOK, nullptr, IDOK},
        {"OK by Escape", MB_OK, {"OK"}, 0, 0, "Esc", IDOK},
        {"OK by Enter", MB_OK, {"OK"}, 0, 0, "Enter", IDOK},
        {"Yes",
         MB_YESNO | MB_ICONQUESTION,
         {"&Yes", "&No"},
         MB_ICONQUESTION,
         IDYES,
         nullptr,
         IDYES},
        {"No", MB_YESNO | MB_ICONQUESTION, {"&Yes", "&No"}, MB_ICONQUESTION, IDNO, nullptr, IDNO},
        {"No by its mnemonic",
         MB_YESNO | MB_ICONQUESTION,
         {"&Yes", "&No"},
         MB_ICONQUESTION,
         0,
         "N",
         IDNO},
        {"Enter is Yes, the default",
         MB_YESNO | MB_ICONQUESTION,
         {"&Yes", "&No"},
         MB_ICONQUESTION,
         0,
         "Enter",
         IDYES},
        {"Enter is No when No is the default",
         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         {"&Yes", "&No"},
         MB_ICONQUESTION,
         0,
         "Enter",
         IDNO},
        {"Escape is No when No is the default",
         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         {"&Yes", "&No"},
         MB_ICONQUESTION,
         0,
         "Esc",
         IDNO},
        {"Yes by its mnemonic when No is the default",
         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
         {"&Yes", "&No"},
         MB_ICONQUESTION,
         0,
         "Y",
         IDYES},
        {"Enter is No, the second of three",
         MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2,
         {"&Yes", "&No", "Cancel"},
         MB_ICONQUESTION,
         0,
         "Enter",
         IDNO},
        {"Cancel",
         MB_YESNOCANCEL | MB_ICONQUESTION,
         {"&Yes", "&No", "Cancel"},
         MB_ICONQUESTION,
         IDCANCEL,
         nullptr,
         IDCANCEL},
        {"Escape is Cancel",
         MB_YESNOCANCEL | MB_ICONQUESTION,
         {"&Yes", "&No", "Cancel"},
         MB_ICONQUESTION,
         0,
         "Esc",
         IDCANCEL},
        {"Yes by Alt and its mnemonic",
         MB_YESNOCANCEL | MB_ICONQUESTION,
         {"&Yes", "&No", "Cancel"},
         MB_ICONQUESTION,
         0,
         "Alt+Y",
         IDYES},
    };
    for (const TBoxCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new driver for each row, so a step left over from one row cannot answer the next row's
        // box.
        UserDriver user;
        // The step has to be queued first, because MessageBox blocks until the box is answered.
        // The looks are checked before the answer, while the box still exists.
        user.OnMessageBox([&](WindowView& box) {
            EXPECT_EQ(box.MessageText(), "Save the changes?\nSecond line");
            EXPECT_EQ(box.Title(), "Quit");
            EXPECT_EQ(box.ButtonTexts(), c.Buttons);
            EXPECT_EQ(box.IconType(), c.Icon);
            if (c.Keys != nullptr) {
                box.Press(c.Keys);
            } else {
                box.Answer(c.Click);
            }
        });
        EXPECT_EQ(MessageBox(nullptr, "Save the changes?\nSecond line", "Quit", c.Type), c.Result);
        // The mnemonic's click is animated; let it finish before the next box.
        EXPECT_EQ(user.PendingSteps(), 0);
    }
}

// Here Yes is the default, and neither Escape nor the close button may pick an answer. The same
// box with MB_DEFBUTTON2 does take Escape as No, as the table above shows. Only the explicit IDNO
// ends this one.
TEST(MessageBox, YesNoIgnoresEscapeAndTheCloseButton) {
    UserDriver user;
    user.OnMessageBox([](WindowView& box) {
        box.Press("Esc");
        box.CloseByTitleBar();
        EXPECT_TRUE(box.IsVisible());
        box.Answer(IDNO);
    });
    EXPECT_EQ(MessageBox(nullptr, "Remove?", "Remove", MB_YESNO | MB_ICONQUESTION), IDNO);
}

TEST(MessageBox, NoCaptionShowsTheProgramName) {
    UserDriver user;
    // Queues the answer alone; what the box showed is looked up afterwards in the driver's record.
    user.AnswerMessageBox(IDOK);
    EXPECT_EQ(MessageBox(nullptr, "Account name must be entered.", nullptr, MB_OK), IDOK);
    // Stops the test here unless exactly one box was shown, so the comparison below is about that
    // box.
    ASSERT_EQ(user.MessageBoxes().size(), 1u);
    EXPECT_TRUE(ShowedMessageBox(
        user.MessageBoxes(),
        {.Caption = "Wardlock", .Text = "Account name must be entered.", .Buttons = {"OK"}}));
}
