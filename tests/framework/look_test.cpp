// What the templates ask the framework to draw, read from the program's real
// templates: the default push button in its heavy black frame (dialogs and
// message boxes), the program's icon on every window, the scroll bars that
// the styles name and no others, a list box of whole rows.

#include <gtest/gtest.h>

#include <string>

#include "application.h"
#include "dialog.h"
#include "frame_window.h"
#include "list_box.h"
#include "message_box.h"
#include "user_driver.h"

namespace {

// Opens dialogs, message boxes and a main window, then checks how they look by reading single
// pixels and by asking the view about icons, scroll bars and visible rows. A frame is recognised
// by the colour in the middle of a button's top edge: black on the default button, anything else
// on the others. The pixel tests call UseClassicLook before any window opens. The main window test
// builds an application around a dialog with a variable number of rows, so that the same list is
// seen both with and without overflow.
constexpr unsigned Black = 0x000000;

// The colour of a push button's outermost top edge, halfway along.
unsigned TopEdge(WindowView& view, const TViewRect& button) {
    // Y is the topmost pixel row of the button, and the middle keeps clear of the corners: a
    // button at X 10 with width 50 is read at 35.
    return view.PixelAt(button.X + button.Width / 2, button.Y);
}

} // namespace

TEST(Look, DefaultPushButtonHasTheHeavyFrameInEveryDialog) {
    UseClassicLook();
    for (const char* name : {"DIALOG_ABOUT", "DIALOG_WELCOME", "DIALOG_ENTER_PASSWORD",
                             "DIALOG_CHANGE_PASSWORD", "DIALOG_ADDEDIT"}) {
        SCOPED_TRACE(name);
        UserDriver user;
        TDialog dialog(nullptr, name);
        user.OnDialog(name, [](WindowView& view) {
            EXPECT_TRUE(view.HasProgramIcon());
            // The pixel checks below mean something only if OK is the default, so a different
            // answer ends the step here.
            ASSERT_EQ(view.DefaultButtonId(), IDOK);
            EXPECT_EQ(TopEdge(view, view.ControlRect(IDOK)), Black);
            // Not every template has to contain a Cancel button, and its rectangle is asked for
            // only when it exists.
            if (view.HasControl(IDCANCEL)) {
                EXPECT_NE(TopEdge(view, view.ControlRect(IDCANCEL)), Black);
            }
            view.Press("Esc");
        });
        dialog.Execute();
    }
}

TEST(Look, FocusedPushButtonTakesTheFrame) {
    UseClassicLook();
    UserDriver user;
    TDialog dialog(nullptr, "DIALOG_ENTER_PASSWORD");
    user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& view) {
        // Two Tabs take the focus from the first tab stop to Cancel; the frame must then move
        // there and leave OK, so that one button at a time carries it.
        view.Press("Tab");
        view.Press("Tab");
        ASSERT_EQ(view.DefaultButtonId(), IDCANCEL);
        EXPECT_EQ(TopEdge(view, view.ControlRect(IDCANCEL)), Black);
        EXPECT_NE(TopEdge(view, view.ControlRect(IDOK)), Black);
        view.Press("Esc");
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

TEST(Look, MessageBoxesFrameTheirDefaultButtonAndCarryTheIcon) {
    UseClassicLook();
    struct TCase {
        unsigned Type;
        int Default;
        int Other;
    };
    // The second case moves the default with MB_DEFBUTTON2: No gets the frame although Yes comes
    // first. Other is a button of the same box that must stay without it.
    for (const TCase& c :
         {TCase{MB_YESNOCANCEL | MB_ICONQUESTION, IDYES, IDNO},
          TCase{MB_YESNO | MB_DEFBUTTON2, IDNO, IDYES}, TCase{MB_OKCANCEL, IDOK, IDCANCEL}}) {
        SCOPED_TRACE(c.Type);
        UserDriver user;
        user.OnMessageBox([&](WindowView& box) {
            EXPECT_TRUE(box.HasProgramIcon());
            EXPECT_EQ(TopEdge(box, box.ButtonRect(c.Default)), Black);
            EXPECT_NE(TopEdge(box, box.ButtonRect(c.Other)), Black);
            box.Answer(c.Default);
        });
        EXPECT_EQ(MessageBox(nullptr, "Would you like to save your changes?", "Quit", c.Type),
                  c.Default);
    }
}

namespace {

// Stands in for the program's main dialog: DIALOG_MAIN with list box 111, filled with as many rows
// as the test asks for.
class TMainLike : public TDialog {
public:
    explicit TMainLike(int rows) : TDialog(nullptr, "DIALOG_MAIN"), Rows(rows) {
        List = new TListBox(this, 111);
    }
    void WindowReady() override {
        // The first row is too wide for the box, which gives a horizontal bar a reason to appear;
        // the test expects none even so.
        for (int i = 0; i < Rows; ++i) {
            // 31 wide letters: far wider than the list box.
            List->AddString(i == 0 ? "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW" : "row");
        }
        List->SetSelIndex(0);
    }
    TListBox* List;
    int Rows;
};

class TMainLikeApp : public TApplication {
public:
    explicit TMainLikeApp(int rows) : Rows(rows) {}

protected:
    // The dialog becomes the client of the frame, and the frame is made the main window before its
    // menu, icon and style are set.
    void BuildWindows() override {
        EnableCtl3d(true);
        auto* frame = new TFrameWindow(nullptr, "Wardlock", new TMainLike(Rows), true);
        SetMainWindow(frame);
        frame->AssignMenu("MENU_MAIN");
        frame->SetIcon(this, "ICON");
        // The mask can only take style bits away; a bit that the frame did not have stays off.
        frame->Attr.Style &= MainFrameStyleMask;
    }
    int Rows;
};

} // namespace

TEST(Look, TheAccountListHasAVerticalBarOnlyAndWholeRows) {
    using TBars = WindowView::TScrollBars;
    struct TCase {
        int Rows;
        TBars Bars;
    };
    // Three rows fit, since more than five must be in view, and need no bar; forty do not fit and
    // bring the vertical one.
    for (const TCase& c : {TCase{3, TBars{false, false}}, TCase{40, TBars{false, true}}}) {
        SCOPED_TRACE(c.Rows);
        UserDriver user;
        TMainLikeApp app(c.Rows);
        user.OnMainWindow([&](WindowView& main) {
            EXPECT_TRUE(main.HasProgramIcon());
            EXPECT_EQ(main.ScrollBarsShown(111), c.Bars);
            const double rows = main.ListRowsInView(111);
            EXPECT_GT(rows, 5);
            // The cast drops the fraction, so 7.5 rows would be compared with 7 and fail, while
            // 7.0 passes.
            EXPECT_EQ(rows, static_cast<int>(rows)) << "a half row at the bottom";
            main.CloseByTitleBar();
        });
        EXPECT_EQ(app.Run(), 0);
    }
}

TEST(Look, TheNotesScrollWithTheCaretWithoutABar) {
    UseClassicLook();
    UserDriver user;
    TDialog dialog(nullptr, "DIALOG_ADDEDIT");
    user.OnDialog("DIALOG_ADDEDIT", [](WindowView& view) {
        // The last line is typed at the end, so the caret finishes at the bottom of a text of
        // fourteen lines.
        view.Type(204, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14 the last line");
        EXPECT_EQ(view.ScrollBarsShown(204), (WindowView::TScrollBars{false, false}));
        // Each typed line feed is kept in the edit as a carriage return and a line feed, so the
        // first two lines take six characters.
        EXPECT_EQ(view.Text(204).View().substr(0, 6), "1\r\n2\r\n");
        view.Click(IDCANCEL);
    });
    dialog.Execute();
}
