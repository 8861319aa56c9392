// What an assistive technology learns in the process: every edit named by
// the label before it, dialogs with the role of a dialog, a secret edit's
// text interface on what it shows. The AT-SPI test (tests/dialogs) checks the
// same through a real bus.

#include <QAccessible>
#include <gtest/gtest.h>
#include <string>

#include "dialog.h"
#include "internal/dialog_widget.h"
#include "test_templates.h"
#include "user_driver.h"

namespace {

// One row names a dialog template, a control ID in it, and the exact name a screen reader must get
// for that control.
struct TNameCase {
    const char* Template;
    int Id;
    const char* Name;
};

// GoogleTest finds this overload through the argument's namespace, so a failing row prints as
// "DIALOG_ADDEDIT 203" and not as the raw bytes of the struct.
void PrintTo(const TNameCase& c, std::ostream* out) {
    *out << c.Template << " " << c.Id;
}

class ControlNames : public ::testing::TestWithParam<TNameCase> {};

// The step is queued first and runs while Execute holds the dialog open, because the controls have
// to be live when their interfaces are queried.
TEST_P(ControlNames, ComeFromTheLabelBeforeTheControl) {
    const TNameCase& c = GetParam();
    UserDriver user;
    TDialog dialog(nullptr, c.Template);
    user.OnDialog(c.Template, [&](WindowView& view) {
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(view.Widget());
        // A failed ASSERT returns from the lambda alone, so the click on Cancel is skipped and it
        // is left to the driver to report and close the dialog.
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->role(), QAccessible::Dialog);
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(FindControl(view.Widget(), c.Id));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text(QAccessible::Name).toStdString(), c.Name);
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

// IDs 302 and 303 share a template but expect different names, so a lookup that took the first
// label of the dialog for both would fail here.
INSTANTIATE_TEST_SUITE_P(Templates, ControlNames,
                         ::testing::Values(TNameCase{"DIALOG_ENTER_PASSWORD", 304, "Password"},
                                           TNameCase{"DIALOG_CHANGE_PASSWORD", 302, "New Password"},
                                           TNameCase{"DIALOG_CHANGE_PASSWORD", 303,
                                                     "New Password Again"},
                                           TNameCase{"DIALOG_ADDEDIT", 201, "Account"},
                                           TNameCase{"DIALOG_ADDEDIT", 202, "Username"},
                                           TNameCase{"DIALOG_ADDEDIT", 203, "Password"},
                                           TNameCase{"DIALOG_ADDEDIT", 204, "Notes"}));

// Asterisks and the caret in password style, the text in clear; never more.
TEST(Accessibility, TheSecretEditsTextInterfaceReadsWhatItShows) {
    UserDriver user;
    TDialog dialog(nullptr, TestSecretDialog);
    user.OnDialog("TEST_SECRET", [&](WindowView& view) {
        view.Type(101, "Shown5");
        view.Type(102, "Hidden5");
        view.Press("Left");
        // Left goes to edit 102, the last one typed in. "Hidden5" has 7 characters, so its caret
        // moves from 7 to 6 and 7 asterisks are shown; the caret of "Shown5" stays at its end,
        // which is also 6.
        for (const auto& [id, shown, caret] :
             {std::tuple{101, "Shown5", 6}, std::tuple{102, "*******", 6}}) {
            SCOPED_TRACE(id);
            QAccessibleInterface* edit =
                QAccessible::queryAccessibleInterface(FindControl(view.Widget(), id));
            ASSERT_NE(edit, nullptr);
            QAccessibleTextInterface* text = edit->textInterface();
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->characterCount(), static_cast<int>(std::string(shown).size()));
            EXPECT_EQ(text->text(0, text->characterCount()).toStdString(), shown);
            EXPECT_EQ(text->cursorPosition(), caret);
            int start = -1;
            int end = -1;
            // Asking for selection 0 when nothing is selected must be harmless, and the count
            // after it must still be zero.
            text->selection(0, &start, &end);
            EXPECT_EQ(text->selectionCount(), 0);
        }
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

} // namespace
