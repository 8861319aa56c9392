// The window locks when the desktop says the user left: run on a session bus
// of its own (dbus-run-session), with a fake login manager and screen savers
// (tests/support/fake_desktop_lock.cpp), each a process of its own, sending
// their signals to the real window.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "enter_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "pass_list.h"
#include "program_run.h"
#include "window_constants.h"

#ifndef WARDLOCK_FAKE_DESKTOP_LOCK
#error "WARDLOCK_FAKE_DESKTOP_LOCK must name the fake desktop's program"
#endif

namespace {

struct TDesktopCase {
    const char* Name;
    std::vector<std::string> Args; // of fake_desktop_lock
    bool Locks;
};

void PrintTo(const TDesktopCase& c, std::ostream* out) {
    *out << c.Name;
}

class DesktopLockTest : public AppTest, public testing::WithParamInterface<TDesktopCase> {
protected:
    void SetUp() override {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
            GTEST_SKIP() << "needs a session bus (dbus-run-session)";
        }
        AppTest::SetUp();
    }
};

TEST_P(DesktopLockTest, TheWindowLocksWhenTheDesktopSaysSo) {
    const TDesktopCase& c = GetParam();
    bool opened = false;
    UserDriver user;
    OpenAsUser(user, {{"one", "alice", "pw", ""}});
    user.OnMainWindow([&](WindowView& main) {
        const ProgramRun sent = RunProgram(WARDLOCK_FAKE_DESKTOP_LOCK, ".", c.Args);
        EXPECT_EQ(sent.Exit, 0) << sent.Err;
        // The signal is on its way: the lock and its dialog come meanwhile.
        constexpr int waitSteps = 200;
        for (int i = 0; i < waitSteps && (c.Locks ? !opened : i < 10); ++i) {
            main.Pause(50);
        }
        EXPECT_EQ(opened, c.Locks);
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one"}));
        main.Click(IDC_QUIT);
    });
    if (c.Locks) {
        user.OnDialog("DIALOG_ENTER_PASSWORD", [&opened](WindowView& dialog) {
            EXPECT_EQ(PassList.Count(), 0u);
            dialog.Type(IDC_MASTER_PASSWORD, "master");
            dialog.Click(IDOK);
            opened = true;
        });
    }
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
}

const TDesktopCase Cases[] = {
    {"LoginManagerLock", {"login1"}, true},
    {"ScreenSaverOn", {"freedesktop"}, true},
    {"GnomeScreenSaverOn", {"gnome"}, true},
    {"ScreenSaverOff", {"freedesktop", "off"}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DesktopLockTest, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<TDesktopCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
