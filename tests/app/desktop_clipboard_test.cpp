// The clipboard as other programs see it, on a real window system
// (tests/support/with_desktop.sh): xclip under Xvfb with openbox, wl-paste
// on weston. A copied field is served in every text form; when its time
// runs out an empty text stands in its place and is then given up, so that
// whatever keeps the last text (weston does) keeps the empty one; a copy
// made by another program meanwhile is left alone.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app_test_support.h"
#include "copy_forms.h"
#include "main_window.h"
#include "my_app.h"
#include "served_paste.h"
#include "window_constants.h"

namespace {

using DesktopClipboardTest = AppTest;
using std::chrono::seconds;

// Windows-1252 bytes: "é" (Latin-1 too) and "€" (no Latin-1 character).
const std::string Password = "pw-\xE9t\x80";
const std::string PasswordUtf8 = "pw-\xC3\xA9t\xE2\x82\xAC";

// Real input through weston, as a user's: a key there gives Wardlock the
// serial of a new input event, which a new selection needs.
void PressThroughWeston(const char* key) {
    WaitUntilActive();
    RunServed({"sh", "-c", std::string("DISPLAY=$WARDLOCK_INPUT_DISPLAY xdotool key ") + key});
    RunLoopFor(300);
}

void InMainWindow(const std::function<void(WindowView&)>& step,
                  const std::string& password = Password) {
    WriteDataFile("pw", {{"Mail", "alice", password, ""}});
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([&step](WindowView& main) {
        step(main);
        // The user's click on Quit is input too; a Shift stands for it.
        if (OnWayland()) {
            PressThroughWeston("Shift_L");
        }
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

// Copy Password: on Wayland by Ctrl+C through weston (weston takes a
// selection only with a newer serial than the current one's), on X11 by the
// menu item.
void CopyPassword(WindowView& main) {
    if (OnWayland()) {
        PressThroughWeston("ctrl+c");
    } else {
        main.PickMenu(CM_COPY_PASSWORD);
    }
}

// What the clipboard holds once Wardlock has given it up: on X11 no owner
// (no clipboard manager runs here); on weston, during the run, the wiped
// data that serves nothing (see the README), after it weston's own copy of
// the empty text.
::testing::AssertionResult GivenUpEmpty() {
    const ProgramRun read = PasteElsewhere();
    if (read.Out != "") {
        return ::testing::AssertionFailure()
               << "the clipboard gives " << ::testing::PrintToString(read.Out);
    }
    if (OnWayland() && read.Exit != 0) {
        return ::testing::AssertionFailure() << "the paste failed: " << read.Err;
    }
    if (!OnWayland() && read.Exit == 0) {
        return ::testing::AssertionFailure() << "the clipboard still has an owner";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(DesktopClipboardTest, ACopiedPasswordIsServedInEveryTextForm) {
    struct TForm {
        const char* Target;
        const std::string& Expected;
    };
    // STRING is refused on X11 (below): the euro sign has no Latin-1 form.
    const std::vector<TForm> forms =
        OnWayland()
            ? std::vector<TForm>{{"text/plain;charset=utf-8", PasswordUtf8}, {"", PasswordUtf8}}
            : std::vector<TForm>{{"UTF8_STRING", PasswordUtf8},
                                 {"TEXT", PasswordUtf8},
                                 {"text/plain;charset=utf-8", PasswordUtf8}};
    InMainWindow([&forms](WindowView& main) {
        CopyPassword(main);
        for (const TForm& form : forms) {
            const ProgramRun read = PasteElsewhere(form.Target);
            EXPECT_EQ(read.Exit, 0) << form.Target << ": " << read.Err;
            EXPECT_EQ(read.Out, form.Expected) << form.Target;
        }
    });
}

class DesktopClipboardForms : public DesktopClipboardTest,
                              public ::testing::WithParamInterface<TCopyFormsCase> {};

// The same forms as wardlock-cli clip gives (tests/cli/clipboard_test.cpp),
// and on Wayland the UTF-8 type and the hint alone.
TEST_P(DesktopClipboardForms, AreTheOnesBothProgramsOffer) {
    const TCopyFormsCase& c = GetParam();
    InMainWindow(
        [&c](WindowView& main) {
            CopyPassword(main);
            if (OnWayland()) {
                const ProgramRun types = RunServed({"wl-paste", "--list-types"});
                EXPECT_EQ(TargetList(types.Out),
                          (std::vector<std::string>{"text/plain;charset=utf-8",
                                                    "x-kde-passwordManagerHint"}));
                return;
            }
            for (const TCopyForm& form : c.Forms) {
                const ProgramRun read = PasteElsewhere(form.Target);
                if (form.Served) {
                    EXPECT_EQ(read.Exit, 0) << form.Target << ": " << read.Err;
                    EXPECT_EQ(read.Out, *form.Served) << form.Target;
                } else {
                    EXPECT_NE(read.Exit, 0) << form.Target << " gave " << read.Out;
                }
            }
            EXPECT_EQ(TargetList(PasteElsewhere("TARGETS").Out), c.Targets);
            // Nothing the copy does not offer is made up for it.
            for (const char* other : {"text/plain", "COMPOUND_TEXT", "MULTIPLE"}) {
                EXPECT_NE(PasteElsewhere(other).Exit, 0) << other;
            }
        },
        c.Windows1252);
}

INSTANTIATE_TEST_SUITE_P(Fields, DesktopClipboardForms, ::testing::ValuesIn(CopyFormsCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DesktopClipboardTest, TheClearingPutsAnEmptyTextThereAndThenGivesItUp) {
    TestClipboardClock clock;
    InMainWindow([&clock](WindowView& main) {
        CopyPassword(main);
        clock.Advance(seconds(29));
        EXPECT_EQ(PasteElsewhere().Out, PasswordUtf8);
        clock.Advance(seconds(1));
        const ProgramRun emptied = PasteElsewhere();
        EXPECT_EQ(emptied.Exit, 0) << emptied.Err;
        EXPECT_EQ(emptied.Out, "");
        RunLoopFor(1000);
        EXPECT_TRUE(GivenUpEmpty());
    });
    EXPECT_TRUE(GivenUpEmpty());
}

TEST_F(DesktopClipboardTest, QuitClearsTheClipboardTheSameWay) {
    InMainWindow([](WindowView& main) {
        CopyPassword(main);
        EXPECT_EQ(PasteElsewhere().Out, PasswordUtf8);
    });
    EXPECT_TRUE(GivenUpEmpty());
}

TEST_F(DesktopClipboardTest, WhatAnotherProgramCopiedSinceIsLeftAlone) {
    TestClipboardClock clock;
    InMainWindow([&clock](WindowView& main) {
        CopyPassword(main);
        CopyElsewhere("copied elsewhere");
        RunLoopFor(300);
        clock.Advance(seconds(31));
        RunLoopFor(1000);
        EXPECT_EQ(PasteElsewhere().Out, "copied elsewhere");
    });
    EXPECT_EQ(PasteElsewhere().Out, "copied elsewhere");
}
