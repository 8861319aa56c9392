// The dialog keyboard: Tab in template order, Enter pressing the focused or
// the default push button, Escape cancelling.

#include <gtest/gtest.h>
#include <vector>

#include "dialog.h"
#include "test_templates.h"
#include "user_driver.h"

namespace {

// Drives a live dialog with simulated keys and compares the focus, the default button and the
// commands that arrive. The response table sends IDOK and IDCANCEL to handlers that log the
// command in a vector shared by the whole file and then end the dialog with that same number. The
// user's steps are registered with the driver before Execute, which returns the number passed to
// EndDialog. A test that reads the log has to clear it before each dialog.
std::vector<int> Commands;

class TRecordingDialog : public TDialog {
public:
    TRecordingDialog() : TDialog(nullptr, TestEditDialog) {}
    void Cancel() {
        Commands.push_back(IDCANCEL);
        EndDialog(IDCANCEL);
    }
    void Ok() {
        Commands.push_back(IDOK);
        EndDialog(IDOK);
    }
    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
};

// Entries here are found before those of TDialog::Responses, so these handlers run in place of the
// dialog's defaults for the same two commands.
const TResponseTable TRecordingDialog::Responses{&TDialog::Responses,
                                                 {
                                                     EvCommand(IDOK, &TRecordingDialog::Ok),
                                                     EvCommand(IDCANCEL, &TRecordingDialog::Cancel),
                                                 }};

} // namespace

TEST(Keyboard, TabFollowsTemplateOrderAndStartsAtTheFirstTabStop) {
    UserDriver user;
    TRecordingDialog dialog;
    user.OnDialog("TEST_EDIT", [](WindowView& view) {
        EXPECT_EQ(view.FocusedId(), 101);
        EXPECT_EQ(view.TabOrder(), (std::vector<int>{101, 102, 103, IDOK, IDCANCEL}));
        std::vector<int> visited;
        // Five presses for five tab stops: the last one has to wrap from IDCANCEL back to 101.
        for (int i = 0; i < 5; ++i) {
            view.Press("Tab");
            visited.push_back(view.FocusedId());
        }
        EXPECT_EQ(visited, (std::vector<int>{102, 103, IDOK, IDCANCEL, 101}));
        view.Press("Shift+Tab");
        EXPECT_EQ(view.FocusedId(), IDCANCEL);
        view.Press("Esc");
    });
    dialog.Execute();
}

TEST(Keyboard, EnterPressesTheFocusedOrTheDefaultButton) {
    struct TCase {
        const char* Name;
        int FocusTabs;
        int Command;
    };
    // Tabs from the first edit: 0 = edit 101, 3 = OK, 4 = Cancel.
    const TCase cases[] = {
        {"in an edit: the default button", 0, IDOK},
        {"on OK", 3, IDOK},
        {"on Cancel: Cancel itself", 4, IDCANCEL},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Commands.clear();
        UserDriver user;
        TRecordingDialog dialog;
        user.OnDialog("TEST_EDIT", [&](WindowView& view) {
            for (int i = 0; i < c.FocusTabs; ++i) {
                view.Press("Tab");
            }
            // The default button follows the focus: after four Tabs it is IDCANCEL, while from the
            // edit it stays IDOK.
            EXPECT_EQ(view.DefaultButtonId(), c.Command);
            view.Press("Enter");
        });
        EXPECT_EQ(dialog.Execute(), c.Command);
        // Comparing the whole log also proves that Enter sent its command once, not twice.
        EXPECT_EQ(Commands, std::vector<int>{c.Command});
    }
}
