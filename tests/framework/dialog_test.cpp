// Modal dialogs through their real loop: results, the close check, Enter and
// Escape, and the response tables' dispatch order.

#include <gtest/gtest.h>

#include "dialog.h"
#include "edit.h"
#include "message_box.h"
#include "test_templates.h"
#include "user_driver.h"

namespace {

// Gives a fixed answer to the close check and counts how often it was asked, so a test can tell a
// refused close from one that never reached the check.
class TCheckedDialog : public TDialog {
public:
    explicit TCheckedDialog(bool agree) : TDialog(nullptr, TestEditDialog), Agree(agree) {
        Name = new TEdit(this, 101, 32);
    }
    bool MayClose() override {
        ++Asked;
        return Agree;
    }
    TEdit* Name;
    bool Agree;
    int Asked = 0;
};

} // namespace

TEST(ModalDialog, OkAsksTheCloseCheckCancelDoesNot) {
    struct TCase {
        const char* Action;
        bool Agree;
        int Result;
        int Asked;
    };
    // The escape and close rows refuse on purpose: if either route did ask the check, the dialog
    // would stay open instead of returning IDCANCEL. The cancel row agrees, so there the count of
    // 0 is what proves the check was skipped.
    const TCase cases[] = {
        {"ok", true, IDOK, 1},          {"cancel", true, IDCANCEL, 0}, {"enter", true, IDOK, 1},
        {"escape", false, IDCANCEL, 0}, {"close", false, IDCANCEL, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action);
        UserDriver user;
        TCheckedDialog dialog(c.Agree);
        user.OnDialog("TEST_EDIT", [&](WindowView& view) {
            // Copied into a std::string so that == compares the characters; on the bare pointers
            // it would compare addresses.
            const std::string action = c.Action;
            if (action == "ok") {
                view.Click(IDOK);
            } else if (action == "cancel") {
                view.Click(IDCANCEL);
            } else if (action == "enter") {
                // Typing first leaves the focus in the line edit, so Enter has to reach the OK
                // button from there.
                view.Type(101, "x");
                view.Press("Enter");
            } else if (action == "escape") {
                view.Press("Esc");
            } else {
                view.CloseByTitleBar();
            }
        });
        EXPECT_EQ(dialog.Execute(), c.Result);
        EXPECT_EQ(dialog.Asked, c.Asked);
    }
}

TEST(ModalDialog, RefusedCloseKeepsTheDialogOpen) {
    UserDriver user;
    TCheckedDialog dialog(false);
    // The refused click leaves the loop running, which is why a second step for the same dialog
    // can run at all. It sees one question asked, then leaves by Cancel, which asks nothing and so
    // gets past the refusal.
    user.OnDialog("TEST_EDIT", [](WindowView& view) { view.Click(IDOK); });
    user.OnDialog("TEST_EDIT", [&](WindowView& view) {
        EXPECT_TRUE(view.IsVisible());
        EXPECT_EQ(dialog.Asked, 1);
        view.Click(IDCANCEL);
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

// The steps run in the order they are queued: OK opens the box, No refuses the close, the second
// OK opens a new box, and Yes lets Execute return IDOK. That makes two boxes in all.
TEST(ModalDialog, MessageBoxFromTheCloseCheck) {
    class TAsking : public TDialog {
    public:
        TAsking() : TDialog(nullptr, TestEditDialog) {}
        bool MayClose() override {
            // The box runs its own modal loop inside the close check, so the dialog's close waits
            // here until the box is answered.
            return MessageBox("Really?", nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES;
        }
    };
    UserDriver user;
    TAsking dialog;
    user.OnDialog("TEST_EDIT", [](WindowView& view) { view.Click(IDOK); });
    user.OnMessageBox([](WindowView& box) {
        EXPECT_EQ(box.MessageText(), "Really?");
        EXPECT_EQ(box.Title(), "Wardlock");
        EXPECT_EQ(box.ButtonTexts(), (std::vector<std::string>{"&Yes", "&No"}));
        box.Answer(IDNO);
    });
    user.OnDialog("TEST_EDIT", [](WindowView& view) { view.Click(IDOK); });
    user.AnswerMessageBox(IDYES);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(user.MessageBoxes().size(), 2u);
}
