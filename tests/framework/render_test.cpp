// Draws each of the program's templates offscreen into the build folder, and
// the main window's frame and a question box, for looking at the layouts.

#include <gtest/gtest.h>

#include "application.h"
#include "dialog.h"
#include "frame_window.h"
#include "list_box.h"
#include "message_box.h"
#include "user_driver.h"

// Saves pictures of the program's windows for a person to look at; the tests check that each
// picture was written and that the windows close as expected, not what the pictures show. Dialogs
// are opened one at a time by template name. The main window runs as a whole application with
// sample rows, and the question box is opened from inside the main window's step, so both are up
// together.
TEST(Render, EveryProgramDialog) {
    UseClassicLook();
    for (const char* name : {"DIALOG_ABOUT", "DIALOG_WELCOME", "DIALOG_ENTER_PASSWORD",
                             "DIALOG_CHANGE_PASSWORD", "DIALOG_ADDEDIT"}) {
        SCOPED_TRACE(name);
        UserDriver user;
        TDialog dialog(nullptr, name);
        // The name is captured by value and also gives the picture its file name, such as
        // DIALOG_ABOUT.png.
        user.OnDialog(name, [name](WindowView& view) {
            EXPECT_TRUE(view.Screenshot(std::string(name) + ".png"));
            view.Press("Esc");
        });
        // No derived class is involved: Escape ends a plain TDialog with IDCANCEL.
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
    }
}

namespace {

class TMainLike : public TDialog {
public:
    TMainLike() : TDialog(nullptr, "DIALOG_MAIN") { List = new TListBox(this, 111); }
    void WindowReady() override {
        for (const char* row : {"bank", "Caf\xE9 wifi", "mail", "work VPN"}) {
            List->AddString(row);
        }
        // Row 1 is the accented one, so the picture shows a selected row with a letter outside
        // ASCII.
        List->SetSelIndex(1);
        List->SetFocus();
    }
    TListBox* List;
};

class TRenderApp : public TApplication {
protected:
    void BuildWindows() override {
        EnableCtl3d(true);
        auto* frame = new TFrameWindow(nullptr, "Wardlock", new TMainLike, true);
        SetMainWindow(frame);
        frame->AssignMenu("MENU_MAIN");
        frame->SetIcon(this, "ICON");
        // This only clears style bits of the frame; it cannot add one.
        frame->Attr.Style &= 0x12CA0000;
    }
};

} // namespace

TEST(Render, MainWindowAndAQuestion) {
    UserDriver user;
    TRenderApp app;
    user.OnMainWindow([&](WindowView& frame) {
        EXPECT_TRUE(frame.Screenshot("DIALOG_MAIN.png"));
        // This call waits inside the main window's step until the box step, registered below but
        // before Run, has answered it. Only then is the frame closed, which lets Run return 0.
        MessageBox(app.GetMainWindow(), "Would you like to save your changes?", "Quit",
                   MB_YESNOCANCEL | MB_ICONQUESTION);
        frame.CloseByTitleBar();
    });
    user.OnMessageBox([](WindowView& box) {
        EXPECT_TRUE(box.Screenshot("MESSAGE_BOX.png"));
        box.Answer(IDCANCEL);
    });
    EXPECT_EQ(app.Run(), 0);
}
