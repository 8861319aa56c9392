// A large pass.dat: the main window is on the screen first, under a busy
// cursor, saying that it opens the file, and the list is filled after; a
// small one is shown whole at once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QMainWindow>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "main_window.h"
#include "my_app.h"
#include "pass_list.h"
#include "paused_fill.h"
#include "window_constants.h"

namespace {

using LargeFileTest = AppTest;

// What the screen showed at the main window's first paint.
class FirstPaint : public QObject {
public:
    // Together these hold one snapshot, taken at a single paint event and frozen by Seen, so later
    // paints cannot overwrite it.
    bool Seen = false;
    bool BusyCursor = false;
    std::size_t EntriesLoaded = 0;

protected:
    // Installed on the application object, the filter sees the events of every widget, so the test
    // needs no pointer to a window that does not exist yet.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = event->type() == QEvent::Paint ? qobject_cast<QWidget*>(object) : nullptr;
        // The paint may go to a child such as the list, so its top-level window is what counts; a
        // paint in a dialog that is its own window is passed over.
        if (!Seen && widget != nullptr && qobject_cast<QMainWindow*>(widget->window()) != nullptr) {
            Seen = true;
            const QCursor* cursor = QApplication::overrideCursor();
            BusyCursor = cursor != nullptr && cursor->shape() == Qt::WaitCursor;
            EntriesLoaded = PassList.Count();
        }
        // False lets the event go on to its widget; true would swallow the paint.
        return false;
    }
};

// WindowFirst is true where the window must be painted before any entry is loaded.
struct TSizeCase {
    int Entries;
    bool WindowFirst;
};

class LargeFileSizes : public AppTest, public testing::WithParamInterface<TSizeCase> {};

} // namespace

TEST_P(LargeFileSizes, TheWindowComesFirstOnlyWhenTheWaitWouldShow) {
    const TSizeCase& c = GetParam();
    WriteDataFile("pw", NumberedEntries(c.Entries));
    FirstPaint paint;
    // Starts at the failing value, so a main window step that never ran cannot pass for an idle
    // cursor.
    bool busyAfter = true;
    std::size_t rows = 0;
    {
        UserDriver user;
        EnterPassword(user, "pw");
        user.OnMainWindow([&](WindowView& main) {
            rows = main.ListRows(IDC_ACCOUNTS).size();
            busyAfter = QApplication::overrideCursor() != nullptr;
            EXPECT_EQ(main.ListSelection(IDC_ACCOUNTS), 0);
            EXPECT_TRUE(main.HasFocus(IDC_ACCOUNTS));
            main.Click(IDC_QUIT);
        });
        // In place before the application object is built, so that no early paint is missed.
        qApp->installEventFilter(&paint);
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        qApp->removeEventFilter(&paint);
    }
    // A small file's window may be driven before its first paint.
    ASSERT_TRUE(paint.Seen || !c.WindowFirst);
    if (paint.Seen) {
        EXPECT_EQ(paint.BusyCursor, c.WindowFirst);
        // With 2500 entries the first paint must find 0 loaded; with 128 it must find all 128.
        EXPECT_EQ(paint.EntriesLoaded, c.WindowFirst ? 0u : static_cast<std::size_t>(c.Entries));
    }
    EXPECT_EQ(rows, static_cast<std::size_t>(c.Entries));
    EXPECT_FALSE(busyAfter);
}

TEST_F(LargeFileTest, WhileItFillsTheListSaysItIsOpeningAndTheCommandsWait) {
    WriteDataFile("pw", NumberedEntries(2500));
    UserDriver user;
    EnterPassword(user, "pw");
    user.OnMainWindow([](WindowView& main) {
        // A null pointer means the fill is not being held, and the checks below would then look at
        // a finished list. The assertion leaves only this step, not the test.
        ASSERT_NE(PausedFill, nullptr) << "the list is filled already";
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                  std::vector<std::string>{"Opening pass.dat: 2,500 accounts..."});
        for (const int button : {IDC_ADD, IDC_REMOVE, IDC_EDIT}) {
            EXPECT_FALSE(main.IsEnabled(button)) << button;
        }
        EXPECT_FALSE(main.IsMenuEnabled(CM_COPY_USERNAME));
        EXPECT_FALSE(main.IsMenuEnabled(CM_COPY_PASSWORD));
        // Nothing acts on the row that says so: no dialog, no copy.
        main.Click(IDC_ADD);
        main.ClickRow(IDC_ACCOUNTS, 0);
        for (const char* key : {"Enter", "Delete", "Ctrl+C", "Ctrl+B"}) {
            main.Press(key);
        }
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "") << "nothing copied";
        // Ends the pause so that the fill can finish; the next step expects the full list.
        PausedFill->quit();
    });
    user.OnMainWindow([](WindowView& main) {
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), 2500u);
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).front(), "acct000");
        for (const int button : {IDC_ADD, IDC_REMOVE, IDC_EDIT}) {
            EXPECT_TRUE(main.IsEnabled(button)) << button;
        }
        EXPECT_TRUE(main.IsMenuEnabled(CM_COPY_PASSWORD));
        main.Click(IDC_QUIT);
    });
    // Takes the place of TMyApp here, because the first step needs the fill held half way.
    PausedFillApp app;
    EXPECT_EQ(app.Run(), 0);
    // Both main window steps must have run; a step left in the queue would have checked nothing.
    EXPECT_EQ(user.PendingSteps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargeFileSizes,
                         testing::Values(TSizeCase{128, false}, TSizeCase{2500, true}),
                         [](const testing::TestParamInfo<TSizeCase>& info) {
                             // Gives the names 128Entries and 2500Entries.
                             return std::to_string(info.param.Entries) + "Entries";
                         });
