// The list box: rows in the order added, selection by index with -1 and
// past-the-end selecting nothing, a selection the user cannot clear, and its
// notifications reaching the dialog's response table.

#include <gtest/gtest.h>
#include <vector>

#include "dialog.h"
#include "list_box.h"
#include "user_driver.h"

namespace {

// Runs a small dialog built from a template in memory, with one list box (110) and a Cancel
// button, and checks the list box from both sides: through the calls a program makes and through
// the clicks and keys of a user. Every notification from control 110 passes through the response
// table into Codes, so a test can tell which actions notified the dialog. The list is used inside
// the OnDialog step, while the dialog is up, and each step ends by clicking Cancel so that Execute
// returns.
class TListHost : public TDialog {
public:
    TListHost() : TDialog(nullptr, ListTemplate()) { List = new TListBox(this, 110); }
    static const TDialogTemplate& ListTemplate();
    // Stores the notification code unfiltered and in order of arrival, which lets a test look at
    // the first and the last one.
    void ListNotify(unsigned code) { Codes.push_back(code); }
    TListBox* List;
    std::vector<unsigned> Codes;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
};

constexpr TControlTemplate ListControls[] = {
    {TControlClass::ListBox, 110, "", 4, 4, 80, 60,
     LBS_NOTIFY | WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {TControlClass::Button, IDCANCEL, "Cancel", 90, 4, 50, 14,
     BS_PUSHBUTTON | WS_CHILD | WS_VISIBLE | WS_TABSTOP},
};
// The template's name, TEST_LIST, is also the key by which the OnDialog steps find this dialog.
const TDialogTemplate ListDialogTemplate = {"TEST_LIST", "List",          0, 0,           150, 70,
                                            0x90C800C4,  "MS Sans Serif", 8, ListControls};

// Defined below the template because the class, whose constructor needs it, is declared before the
// template exists.
const TDialogTemplate& TListHost::ListTemplate() {
    return ListDialogTemplate;
}

// Control 110 is taken here for all its codes; IDCANCEL has no entry and so falls through to the
// table of TDialog, which ends the dialog.
const TResponseTable TListHost::Responses{&TDialog::Responses,
                                          {EvChildNotifyAllCodes(110, &TListHost::ListNotify)}};

} // namespace

TEST(ListBox, SelectionRulesByIndex) {
    UserDriver user;
    TListHost dialog;
    user.OnDialog("TEST_LIST", [&](WindowView& view) {
        TListBox& list = *dialog.List;
        for (const char* row : {"zeta", "alpha", "Mid"}) {
            list.AddString(row);
        }
        // The input is deliberately out of alphabetical order, with mixed case, so any sorting
        // would change the result.
        EXPECT_EQ(view.ListRows(110), (std::vector<std::string>{"zeta", "alpha", "Mid"}))
            << "rows are never sorted";
        EXPECT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetSelIndex(), -1) << "nothing is selected at first";
        struct TCase {
            int Index;
            int Selected;
        };
        // Each index that selects nothing follows one that selects a row, so the -1 proves that
        // the old selection was cleared. With three rows, index 3 is the first one past the end:
        // row 2 is selected before it and nothing after it.
        for (const TCase c :
             {TCase{1, 1}, TCase{-1, -1}, TCase{2, 2}, TCase{3, -1}, TCase{0, 0}, TCase{99, -1}}) {
            list.SetSelIndex(c.Index);
            EXPECT_EQ(list.GetSelIndex(), c.Selected) << "index " << c.Index;
            EXPECT_EQ(view.ListSelection(110), c.Selected);
        }
        EXPECT_TRUE(dialog.Codes.empty()) << "the program's own selection sends nothing";
        list.ClearList();
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetSelIndex(), -1);
        // In an empty list even index 0 is past the end, and here the return value reports it.
        EXPECT_EQ(list.SetSelIndex(0), LB_ERR);
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

TEST(ListBox, SelectedTextFitsA32ByteBuffer) {
    UserDriver user;
    TListHost dialog;
    user.OnDialog("TEST_LIST", [&](WindowView& view) {
        const std::string longRow(40, 'x');
        dialog.List->AddString(longRow.c_str());
        dialog.List->AddString("caf\xE9");
        char buffer[32];
        // With nothing selected the result is -1, which differs from 0, the length of an empty
        // row.
        EXPECT_EQ(dialog.List->GetSelString(buffer, sizeof buffer), -1);
        dialog.List->SetSelIndex(0);
        // The size counts the terminating zero: of the 40 characters, 31 fit in 32 bytes and the
        // return value is the length copied, not the full length of the row.
        EXPECT_EQ(dialog.List->GetSelString(buffer, sizeof buffer), 31);
        EXPECT_EQ(std::string(buffer), std::string(31, 'x'));
        dialog.List->SetSelIndex(1);
        // The accented letter is one byte in the program's text, so the length is 4; in UTF-8 it
        // would be 5.
        EXPECT_EQ(dialog.List->GetSelString(buffer, sizeof buffer), 4);
        EXPECT_STREQ(buffer, "caf\xE9");
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

TEST(ListBox, TheUserMovesButNeverClearsTheSelection) {
    UserDriver user;
    TListHost dialog;
    user.OnDialog("TEST_LIST", [&](WindowView& view) {
        dialog.List->AddString("one");
        dialog.List->AddString("two");
        view.ClickRow(110, 1);
        EXPECT_EQ(view.ListSelection(110), 1);
        // The third argument holds Ctrl down. The row clicked is the one already selected, the
        // case in which a toggle would clear it.
        view.ClickRow(110, 1, true);
        EXPECT_EQ(view.ListSelection(110), 1) << "Ctrl+click keeps the row selected";
        // Only rows 0 and 1 exist, so row 5 is empty space under them.
        view.ClickRow(110, 5);
        EXPECT_EQ(view.ListSelection(110), 1) << "a click below the rows keeps it too";
        view.Press("Up");
        EXPECT_EQ(view.ListSelection(110), 0);
        view.Press("Ctrl+Space");
        EXPECT_EQ(view.ListSelection(110), 0);
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}

TEST(ListBox, DoubleClickReachesTheDialogAsLbnDblclk) {
    UserDriver user;
    TListHost dialog;
    user.OnDialog("TEST_LIST", [&](WindowView& view) {
        dialog.List->AddString("one");
        dialog.List->AddString("two");
        view.DoubleClickRow(110, 1);
        EXPECT_EQ(view.ListSelection(110), 1);
        // Calling front or back on an empty vector is undefined, so the test stops here if nothing
        // arrived.
        ASSERT_FALSE(dialog.Codes.empty());
        // Selecting the row comes first and the double click last; what may arrive between them is
        // left open.
        EXPECT_EQ(dialog.Codes.front(), LBN_SELCHANGE);
        EXPECT_EQ(dialog.Codes.back(), LBN_DBLCLK);
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}
