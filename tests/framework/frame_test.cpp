// The frame and the application's run: shrink-to-client, a style without a
// sizing border or maximize box, the menu bar from MENU_MAIN with its check
// marks, commands routed to the client first, close requests that ask the
// client, Enter with no default button, stop signals.

#include <QAccessible>
#include <QMenu>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "application.h"
#include "button.h"
#include "dialog.h"
#include "frame_window.h"
#include "list_box.h"
#include "menu.h"
#include "test_templates.h"
#include "user_driver.h"

namespace {

// A client like the main window: a child dialog with no default button.
class TClient : public TDialog {
public:
    // The client gets no parent here; TFrameWindow takes it as an argument in BuildWindows. IDs
    // 110 and 121 are how the tests address the list and the button, as in Click(110) and
    // HasFocus(121).
    TClient() : TDialog(nullptr, TestChildDialog) {
        List = new TListBox(this, 110);
        Other = new TButton(this, 121);
    }
    // The base runs first, then the list gets its row and the button the focus. KeysInTheClient
    // depends on this order of effects: it expects the focus still on 121 when its first step
    // runs.
    void WindowReady() override {
        TDialog::WindowReady();
        List->AddString("row");
        Other->SetFocus();
    }
    // Counts before it answers, so refused requests are counted too. Two refusals and one consent
    // leave Asked at 3.
    bool MayClose() override {
        ++Asked;
        return Agree;
    }
    // The handlers note their own ID first, so Commands holds the order in which commands arrived.
    void Act() { Commands.push_back(120); }
    void DefaultCommand() { Commands.push_back(IDOK); }
    // The usual way for a test to end its run: PickMenu(901) comes here, WM_CLOSE goes to the main
    // window, and MayClose is asked. With Agree false the window would stay and Run would not
    // return.
    void Exit() {
        Commands.push_back(901);
        GetApplication()->GetMainWindow()->SendMessage(WM_CLOSE);
    }
    // Flips the mark of item 902 by reading it from the menu, which is the only place the state is
    // kept. The first pick finds 902 checked and clears it, the second sets it again.
    void Toggle() {
        Commands.push_back(902);
        TMenu* menu = GetApplication()->GetMainWindow()->GetMenu();
        // GetMenuState returns a set of flags, so the check bit is masked out before it is tested.
        const bool checked = (menu->GetMenuState(902, MF_BYCOMMAND) & MF_CHECKED) != 0;
        menu->CheckMenuItem(902, MF_BYCOMMAND | (checked ? MF_UNCHECKED : MF_CHECKED));
    }
    // Execute returns only when the box has been closed, so the ID is recorded before it. A later
    // Exit therefore lands behind it, as in {24346, 901}.
    void About() {
        Commands.push_back(24346);
        TDialog about(this, "DIALOG_ABOUT");
        about.Execute();
    }

    TListBox* List;
    TButton* Other;
    // What MayClose answers. A test may change it between requests, from within a step.
    bool Agree = true;
    // Number of close requests that reached the client, whatever the answer was.
    int Asked = 0;
    std::vector<int> Commands;

    static const TResponseTable Responses;
    const TResponseTable& GetResponseTable() const override { return Responses; }
};

// The base table is given first so that what is not listed here can still be handled by TDialog.
// There is no entry for 121, and KeysInTheClient needs that gap: Enter on that button must leave
// no trace in Commands.
const TResponseTable TClient::Responses{&TDialog::Responses,
                                        {
                                            EvCommand(120, &TClient::Act),
                                            EvCommand(IDOK, &TClient::DefaultCommand),
                                            EvCommand(901, &TClient::Exit),
                                            EvCommand(902, &TClient::Toggle),
                                            EvCommand(24346, &TClient::About),
                                        }};

// Builds the frame around a TClient, or ends before any window exists when EndWith is set. The
// tests keep reading Client after Run has returned, for Commands and Asked, so the client has to
// outlive the run.
class TTestApp : public TApplication {
public:
    TClient* Client = nullptr;
    // -100 means "build the windows as usual", so that value cannot itself be tested as an exit
    // code. It must be set before Run, which is what calls BuildWindows.
    int EndWith = -100;

protected:
    void BuildWindows() override {
        EnableCtl3d(true);
        // The return matters as much as the call: without it a frame would still be built, and the
        // test that expects a null main window would fail.
        if (EndWith != -100) {
            EndProgram(EndWith);
            return;
        }
        Client = new TClient;
        // The last argument asks for shrink-to-client: the frame takes its size from the client,
        // which the size test compares pixel by pixel.
        auto* frame = new TFrameWindow(nullptr, "Wardlock", Client, true);
        SetMainWindow(frame);
        frame->AssignMenu("MENU_MAIN");
        frame->SetIcon(this, "ICON");
        // The mask can only take style bits away, never add one. The tests see the result as no
        // sizing border and no maximize box, with the minimize box still there.
        frame->Attr.Style &= MainFrameStyleMask;
    }
};

} // namespace

// The main window's list has no label: a screen reader names it by the window.
TEST(Frame, ItsListIsNamedByTheWindow) {
    // Steps are queued before Run, because Run does not return until the program ends. The driver
    // is declared before the application, so it is also destroyed after it.
    UserDriver user;
    TTestApp app;
    user.OnMainWindow([&](WindowView& frame) {
        // Asked for inside the step, when the window has been built; before Run, Client is still
        // null.
        QAccessibleInterface* list =
            QAccessible::queryAccessibleInterface(app.Client->List->GetHandle());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->text(QAccessible::Name).toStdString(), "Wardlock");
        frame.PickMenu(901);
    });
    EXPECT_EQ(app.Run(), 0);
}

// The width must equal the client's exactly, while the height must be greater, as the menu bar
// adds to it. Both attempts to change the size must give back the size taken just before them.
TEST(Frame, FitsItsClientAndCannotBeResizedOrMaximized) {
    UserDriver user;
    TTestApp app;
    user.OnMainWindow([&](WindowView& frame) {
        EXPECT_EQ(frame.Title(), "Wardlock");
        const QSize client = app.Client->GetHandle()->size();
        EXPECT_EQ(frame.ClientSize(), (TViewSize{client.width(), client.height()}));
        EXPECT_GT(frame.Size().Height, client.height()) << "the menu bar stands above";
        EXPECT_EQ(frame.Size().Width, client.width());
        EXPECT_FALSE(frame.CanResize());
        EXPECT_FALSE(frame.HasMaximizeBox());
        EXPECT_TRUE(frame.HasMinimizeBox());
        // Taken before the attempts, so that one value serves as the expected result of both.
        const TViewSize size = frame.Size();
        EXPECT_EQ(frame.TryResize(size.Width + 100, size.Height + 50), size);
        EXPECT_EQ(frame.TryMaximize(), size);
        frame.PickMenu(901);
    });
    EXPECT_EQ(app.Run(), 0);
}

namespace {

// The defaulted comparison lets EXPECT_EQ compare whole vectors, in order, with both strings of
// each item.
struct TAccessibleItem {
    std::string Name;
    std::string Shortcut;
    bool operator==(const TAccessibleItem&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. A failed comparison then prints pairs such as {"Save", "Ctrl+S"}.
void PrintTo(const TAccessibleItem& item, std::ostream* out) {
    *out << "{\"" << item.Name << "\", \"" << item.Shortcut << "\"}";
}

// The items of one popup as a screen reader hears them: the name, and the
// key it announces beside it (the shortcut, else the mnemonic).
std::vector<TAccessibleItem> AccessibleItems(const WindowView& frame, const char* title) {
    // Stays empty when no popup has the title, so a misspelt title shows up as a failed comparison
    // and not as a crash.
    std::vector<TAccessibleItem> items;
    for (QMenu* popup : frame.Widget()->findChildren<QMenu*>()) {
        // The title is compared with its ampersand, "&File" and not "File".
        if (popup->title() != QLatin1String(title)) {
            continue;
        }
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(popup);
        // The null test is part of the loop condition, so a popup without an accessible interface
        // adds nothing.
        for (int i = 0; menu != nullptr && i < menu->childCount(); ++i) {
            QAccessibleInterface* item = menu->child(i);
            // Separators are left out. The Edit popup has eight entries in MenuItems, two of them
            // "-", and six here.
            if (item->role() != QAccessible::Separator) {
                items.push_back({item->text(QAccessible::Name).toStdString(),
                                 item->text(QAccessible::Accelerator).toStdString()});
            }
        }
    }
    return items;
}

} // namespace

// The menu text "&Save\tCtrl+S" must come out as the name "Save" and the key "Ctrl+S". An item
// with no tab gets its mnemonic instead: "E&xit" gives "Alt+x", in the letter's own case. Alt+C
// may appear in both Edit and Options, since a mnemonic only has to be found within its open
// popup.
TEST(Frame, MenuItemsAreNamedWithoutTheirShortcuts) {
    UserDriver user;
    TTestApp app;
    user.OnMainWindow([&](WindowView& frame) {
        EXPECT_EQ(AccessibleItems(frame, "&File"),
                  (std::vector<TAccessibleItem>{{"Save", "Ctrl+S"}, {"Exit", "Alt+x"}}));
        EXPECT_EQ(AccessibleItems(frame, "&Edit"),
                  (std::vector<TAccessibleItem>{{"Copy User Name", "Ctrl+B"},
                                                {"Copy Password", "Ctrl+C"},
                                                {"Find...", "Ctrl+F"},
                                                {"Find Next", "F3"},
                                                {"Find Previous", "Shift+F3"},
                                                {"Settle Conflict...", "Alt+C"}}));
        EXPECT_EQ(AccessibleItems(frame, "&Options"),
                  (std::vector<TAccessibleItem>{{"Confirm Remove", "Alt+C"},
                                                {"Auto-Save on Quit", "Alt+A"},
                                                {"Change Password...", "Alt+P"}}));
        frame.PickMenu(901);
    });
    EXPECT_EQ(app.Run(), 0);
}

TEST(Frame, MenuBarFromMainMenu) {
    UserDriver user;
    TTestApp app;
    user.OnMainWindow([&](WindowView& frame) {
        EXPECT_EQ(frame.MenuTitles(),
                  (std::vector<std::string>{"&File", "&Edit", "&Options", "&Help"}));
        EXPECT_EQ(frame.RightMenuTitles(), std::vector<std::string>{"&Help"});
        EXPECT_EQ(frame.MenuItems("&File"), (std::vector<std::string>{"&Save\tCtrl+S", "E&xit"}));
        // The text after the tab is the shortcut, shown in the menu.
        EXPECT_EQ(frame.MenuItems("&Edit"),
                  (std::vector<std::string>{
                      "Copy &User Name\tCtrl+B", "Copy &Password\tCtrl+C", "-", "&Find...\tCtrl+F",
                      "Find &Next\tF3", "Find Pre&vious\tShift+F3", "-", "Settle &Conflict..."}));
        EXPECT_EQ(frame.MenuItems("&Options"),
                  (std::vector<std::string>{"&Confirm Remove", "&Auto-Save on Quit", "-",
                                            "Change &Password..."}));
        EXPECT_EQ(frame.MenuItems("&Help"), std::vector<std::string>{"&About..."});
        // The starting marks come from the menu template; nothing in BuildWindows sets them.
        // Toggle's first result below depends on 902 being checked here.
        EXPECT_TRUE(frame.IsMenuChecked(902));
        EXPECT_TRUE(frame.IsMenuChecked(903));
        EXPECT_FALSE(frame.IsMenuChecked(904));

        TMenu* menu = app.GetMainWindow()->GetMenu();
        // CheckMenuItem returns the state before the call, not the new one. So clearing the
        // checked 903 gives MF_CHECKED, and setting it again gives MF_UNCHECKED.
        EXPECT_EQ(menu->CheckMenuItem(903, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
        EXPECT_EQ(menu->GetMenuState(903, MF_BYCOMMAND) & MF_CHECKED, 0u);
        EXPECT_EQ(menu->CheckMenuItem(903, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
        EXPECT_EQ(menu->GetMenuState(903, MF_BYCOMMAND), MF_CHECKED);
        // No item has the ID 555. The answer is a value of its own, so it cannot be mistaken for
        // an unchecked item.
        EXPECT_EQ(menu->GetMenuState(555, MF_BYCOMMAND), MF_NOT_FOUND);

        // Choosing an item runs the client's handler and changes no mark by itself.
        frame.PickMenu(902);
        // Only Toggle may flip the mark. If the menu flipped it as well, the two changes would
        // cancel out and 902 would still be checked here.
        EXPECT_FALSE(frame.IsMenuChecked(902));
        frame.PickMenu(902);
        EXPECT_TRUE(frame.IsMenuChecked(902));
        EXPECT_EQ(app.Client->Commands, (std::vector<int>{902, 902}));
        frame.PickMenu(901);
    });
    EXPECT_EQ(app.Run(), 0);
}

TEST(Frame, MenuMnemonicsOpenThePopups) {
    UserDriver user;
    TTestApp app;
    // One key per step: the next step runs with the popup already open, so its plain "A" goes to
    // the popup and not to the client.
    user.OnMainWindow([](WindowView& frame) { frame.Press("Alt+H"); });
    // The popup is open; A chooses About..., which opens the About box.
    user.OnMainWindow([](WindowView& frame) { frame.Press("A"); });
    user.OnDialog("DIALOG_ABOUT", [](WindowView& about) { about.Press("Enter"); });
    // Queued behind the About box's step, so the exit is picked after that box has been closed by
    // Enter.
    user.OnMainWindow([](WindowView& frame) { frame.PickMenu(901); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.Client->Commands, (std::vector<int>{24346, 901}));
}

TEST(Frame, ArrowKeysMoveAlongTheWholeMenuBar) {
    UserDriver user;
    TTestApp app;
    user.OnMainWindow([](WindowView& frame) {
        // In the dialogs' font, whatever the desktop's menus use.
        EXPECT_EQ(frame.MenuBarFontPoints(), 8);
        // Opens the first popup by its mnemonic; the arrows are pressed in a step of their own,
        // once it is open.
        frame.Press("Alt+F");
    });
    user.OnMainWindow([](WindowView& frame) {
        EXPECT_EQ(frame.OpenMenuTitle(), "&File");
        frame.Press("Right");
        EXPECT_EQ(frame.OpenMenuTitle(), "&Edit");
        frame.Press("Right");
        EXPECT_EQ(frame.OpenMenuTitle(), "&Options");
        frame.Press("Right");
        EXPECT_EQ(frame.OpenMenuTitle(), "&Help");
        // The fourth Right goes from the last title round to the first, and the Left after it goes
        // back round to "&Help". That covers the wrap in both directions, including the
        // right-aligned menu.
        frame.Press("Right");
        EXPECT_EQ(frame.OpenMenuTitle(), "&File");
        frame.Press("Left");
        EXPECT_EQ(frame.OpenMenuTitle(), "&Help");
        // One Escape for the open popup and one for the menu bar, so that the pick below starts
        // with no menu active.
        frame.Press("Esc");
        frame.Press("Esc");
        frame.PickMenu(901);
    });
    EXPECT_EQ(app.Run(), 0);
}

TEST(Frame, KeysInTheClient) {
    UserDriver user;
    TTestApp app;
    user.OnMainWindow([&](WindowView& frame) {
        EXPECT_TRUE(frame.HasFocus(121)) << "the focus WindowReady gave stays";
        frame.Click(120);
        // Moves the focus to the list, so the Enter that follows is not a button press. With no
        // default button it arrives as IDOK, and the Escape after it adds nothing to Commands.
        frame.Click(110);
        frame.Press("Enter");
        frame.Press("Esc");
        EXPECT_TRUE(frame.IsVisible()) << "Escape does not end a client dialog";
        frame.Click(121);
        frame.Press("Tab");
        EXPECT_EQ(frame.FocusedId(), 110);
        // Goes back from the list to button 121, so this Enter presses that button. Its command
        // has no handler, and Commands stays at {120, IDOK}.
        frame.Press("Shift+Tab");
        frame.Press("Enter");
        EXPECT_EQ(app.Client->Commands, (std::vector<int>{120, IDOK}))
            << "Enter on a button without a handler sends its ID, not IDOK";
        frame.PickMenu(901);
    });
    EXPECT_EQ(app.Run(), 0);
}

TEST(Frame, CloseRequestsAskTheClient) {
    UserDriver user;
    TTestApp app;
    user.OnMainWindow([&](WindowView& frame) {
        app.Client->Agree = false;
        // Two routes, the title bar and a sent WM_CLOSE, must each ask the client exactly once.
        frame.CloseByTitleBar();
        app.GetMainWindow()->SendMessage(WM_CLOSE);
        EXPECT_EQ(app.Client->Asked, 2);
        EXPECT_TRUE(frame.IsVisible());
        app.Client->Agree = true;
        // The third request is granted and ends the run, so this test needs no menu pick.
        frame.CloseByTitleBar();
    });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.Client->Asked, 3);
}

TEST(Frame, StopSignalsBecomeACloseRequestOnceNoDialogIsOpen) {
    // A new driver and application for each signal, so the counts start from zero each time.
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        UserDriver user;
        TTestApp app;
        user.OnMainWindow([](WindowView& frame) { frame.PickMenu(24346); });
        // raise returns once the handler has run, and the step ends with the box still open. The
        // next step, for the same box, then checks that the client has not been asked.
        user.OnDialog("DIALOG_ABOUT", [&](WindowView&) { std::raise(signal); });
        // The request waits while the About box is open.
        user.OnDialog("DIALOG_ABOUT", [&](WindowView& about) {
            EXPECT_EQ(app.Client->Asked, 0);
            about.Click(IDOK);
        });
        EXPECT_EQ(app.Run(), 0);
        // No step asks for an exit: the run ended because the held request was delivered after the
        // box closed.
        EXPECT_EQ(app.Client->Asked, 1);
    }
}

TEST(Frame, AStopSignalCancelsADialogShownBeforeTheMainWindow) {
    class TGateApp : public TApplication {
    public:
        int GateResult = 0;

    protected:
        void BuildWindows() override {
            // Runs before any main window exists, so the signal has only this dialog to act on.
            TDialog gate(nullptr, TestEditDialog);
            GateResult = gate.Execute();
            // There is no main window whose closing could end the run, so the program is ended
            // explicitly.
            EndProgram(0);
        }
    };
    UserDriver user;
    TGateApp app;
    user.OnDialog("TEST_EDIT", [](WindowView&) { std::raise(SIGTERM); });
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.GateResult, IDCANCEL);
}

TEST(Frame, AStopSignalDuringAGateMessageBoxEndsTheProgramOnceItIsAnswered) {
    class TAskingGate : public TDialog {
    public:
        TAskingGate() : TDialog(nullptr, TestEditDialog) {}
        // Clicking OK shows the message box and then keeps the gate open, as the answer is no each
        // time. The gate can therefore end with IDCANCEL only if the stop signal's cancel does not
        // wait for this consent.
        bool MayClose() override {
            MessageBox("Sorry, that password is incorrect.", "Incorrect Password", MB_OK);
            return false;
        }
    };
    class TGateApp : public TApplication {
    public:
        int GateResult = 0;

    protected:
        void BuildWindows() override {
            TAskingGate gate;
            GateResult = gate.Execute();
            EndProgram(0);
        }
    };
    UserDriver user;
    TGateApp app;
    user.OnDialog("TEST_EDIT", [](WindowView& dialog) { dialog.Click(IDOK); });
    user.OnMessageBox([](WindowView& box) {
        std::raise(SIGTERM);
        box.Pause(50); // the request arrives while the box is open
    });
    // Answered: the gate is cancelled then, with no further step.
    user.AnswerMessageBox(IDOK);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.GateResult, IDCANCEL);
}

// No driver is needed, as no window ever opens. Run must hand back the number given to EndProgram,
// here 3.
TEST(Frame, EndProgramInBuildWindowsEndsTheRunAtOnce) {
    TTestApp app;
    app.EndWith = 3;
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(app.GetMainWindow(), nullptr);
}
