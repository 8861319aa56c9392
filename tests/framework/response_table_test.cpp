// Response tables: a class's own table first, then its base's, then the
// dialog's defaults (OK asks the close check, Cancel ends the dialog).

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dialog.h"
#include "test_templates.h"
#include "user_driver.h"

namespace {

// Checks the order in which a command or notification looks for its handler: the derived class's
// table, then its base's, then that of TDialog. Each table points to the next one, and
// GetResponseTable decides where the search starts. Handlers leave a text in the shared Calls
// vector, which names the class that answered and has to be cleared before each check. One test
// calls DispatchCommand directly; the other goes through a running dialog.
std::vector<std::string> Calls;

class TBaseDialog : public TDialog {
public:
    TBaseDialog() : TDialog(nullptr, TestEditDialog) {}
    void Shared() { Calls.push_back("base 120"); }
    void BaseOnly() { Calls.push_back("base 121"); }
    // An entry for all codes passes the code on, so one handler can tell a double click (2) from a
    // selection change (1).
    void AnyCode(unsigned code) { Calls.push_back("base 130 code " + std::to_string(code)); }
    void OnlyTwo() { Calls.push_back("base 131 code 2"); }

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
};

// The four entries cover three kinds of match: a command by id, a control with any code, and a
// control with one given code.
const TResponseTable TBaseDialog::Responses{&TDialog::Responses,
                                            {
                                                EvCommand(120, &TBaseDialog::Shared),
                                                EvCommand(121, &TBaseDialog::BaseOnly),
                                                EvChildNotifyAllCodes(130, &TBaseDialog::AnyCode),
                                                EvChildNotify(131, 2, &TBaseDialog::OnlyTwo),
                                            }};

class TDerivedDialog : public TBaseDialog {
public:
    // This is not virtual and only hides the base method. The base table still points to
    // TBaseDialog::Shared, so the derived table needs its own entry for 120.
    void Shared() { Calls.push_back("derived 120"); }
    void Ok() { Calls.push_back("derived IDOK"); }

    static const TResponseTable Responses;
    // Without this override the search would start at the base table and the entries of this class
    // would never be reached.
    const TResponseTable& GetResponseTable() const override { return Responses; }
};

const TResponseTable TDerivedDialog::Responses{&TBaseDialog::Responses,
                                               {
                                                   EvCommand(120, &TDerivedDialog::Shared),
                                                   EvCommand(IDOK, &TDerivedDialog::Ok),
                                               }};

} // namespace

TEST(ResponseTable, OwnTableFirstThenBaseThenDefaults) {
    struct TCase {
        int Id;
        unsigned Code;
        bool Handled;
        const char* Call;
    };
    // Ids 121, 130 and 131 are missing from the derived table and so show the step to the base. Id
    // 131 is known there with code 2 only, so code 1 goes unhandled.
    const TCase cases[] = {
        {120, BN_CLICKED, true, "derived 120"},
        {121, BN_CLICKED, true, "base 121"},
        {130, LBN_DBLCLK, true, "base 130 code 2"},
        {130, LBN_SELCHANGE, true, "base 130 code 1"},
        {131, LBN_DBLCLK, true, "base 131 code 2"},
        {131, LBN_SELCHANGE, false, ""},
        // A notification is no command: EvCommand takes code 0 only.
        {121, LBN_DBLCLK, false, ""},
        {IDOK, BN_CLICKED, true, "derived IDOK"},
        {999, BN_CLICKED, false, ""},
    };
    // The dialog is never executed here; dispatching needs only the object and its tables.
    TDerivedDialog dialog;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Id);
        Calls.clear();
        EXPECT_EQ(dialog.DispatchCommand(c.Id, c.Code), c.Handled);
        // The whole list is compared, so a command handled in the derived class must not reach the
        // base as well: 120 gives just one entry.
        EXPECT_EQ(Calls, c.Handled ? std::vector<std::string>{c.Call} : std::vector<std::string>{});
    }
}

TEST(ResponseTable, UnhandledCancelReachesTheDialogDefault) {
    UserDriver user;
    TDerivedDialog dialog;
    Calls.clear();
    user.OnDialog("TEST_EDIT", [](WindowView& view) {
        // The derived handler only logs and does not call EndDialog, so the dialog is still open
        // for the Escape that follows.
        view.Click(IDOK);
        EXPECT_TRUE(view.IsVisible()) << "the derived IDOK handler replaces the default";
        view.Press("Esc");
    });
    // Neither class has an entry for IDCANCEL, so Escape gets through both tables to TDialog,
    // which ends the dialog without adding to Calls.
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_EQ(Calls, std::vector<std::string>{"derived IDOK"});
}
