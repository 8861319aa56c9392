// The window program keeps its secrets too: through a first run (welcome,
// an entry added, the master password changed, saved) and a second (a wrong
// password, then the right one), neither the master passwords, nor the typed
// wrong one, nor the entry's password appear in anything it prints, in a
// message box, in pass.ini or in any file but the sealed pass.dat; and the
// files it makes are 0600 under umask 000.

#include "add_edit_dialog.h"
#include "change_password_dialog.h"
#include "dirty_flag.h"
#include "enter_password_dialog.h"
#include "main_window.h"
#include "my_app.h"
#include "pass_list.h"
#include "user_driver.h"
#include "welcome_dialog.h"
#include "window_constants.h"

#include "scratch_dir.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// No planted string is part of another, so a hit names the one secret that leaked; the two master
// passwords already part ways after "GuiMasterPlant".
const std::string Master = "GuiMasterPlant-6t";
const std::string NewMaster = "GuiMasterPlant2-8w";
const std::string EntrySecret = "GuiEntryPlant-2v";
const std::string WrongTyped = "GuiWrongPlant-5n";
const std::vector<std::string> Secrets = {Master, NewMaster, EntrySecret, WrongTyped};

// Standard output and error go to a memory file while it lives.
class CapturedOutput {
public:
    // Swaps descriptors 1 and 2 themselves, so output that bypasses stdio is caught too. The
    // flushes come first: text buffered before the capture would otherwise land in the memory
    // file.
    CapturedOutput() : Fd(::memfd_create("output", 0)) {
        std::fflush(stdout);
        std::fflush(stderr);
        SavedOut = ::dup(1);
        SavedErr = ::dup(2);
        ::dup2(Fd, 1);
        ::dup2(Fd, 2);
    }
    ~CapturedOutput() { Restore(); }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Ends the capture, then returns all that was written. The rewind is needed because
    // descriptors 1 and 2 were duplicates of Fd and shared its offset, which now stands after the
    // last write. A second call gives the same text again.
    std::string Text() {
        Restore();
        std::string text;
        ::lseek(Fd, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(Fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    void Restore() {
        // A negative SavedOut means the streams are already back. The destructor relies on this
        // after Text(), when the saved descriptors are closed and their numbers may belong to
        // something else.
        if (SavedOut < 0) {
            return;
        }
        // Flush while 1 and 2 still lead to the memory file; after the dup2 calls the buffered
        // text would reach the real output and escape the search.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(SavedOut, 1);
        ::dup2(SavedErr, 2);
        ::close(SavedOut);
        ::close(SavedErr);
        SavedOut = SavedErr = -1;
    }

    int Fd;
    int SavedOut = -1;
    int SavedErr = -1;
};

bool Holds(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

class GuiSecrets : public testing::Test {
protected:
    void SetUp() override {
        // The program is given no path and puts its files in the current directory, so the test
        // moves into the scratch directory.
        Previous = std::filesystem::current_path();
        std::filesystem::current_path(Work.Dir());
        // With an empty umask the file modes checked later come from the program alone.
        PreviousMask = ::umask(0);
        FreshRun();
    }
    void TearDown() override {
        ::umask(PreviousMask);
        // Leave the directory before Work is destroyed, which happens after TearDown; the process
        // would otherwise stand in a directory that is gone.
        std::filesystem::current_path(Previous);
        FreshRun();
    }
    // PassList and DirtyFlag are globals that outlive a TMyApp, so a second run in this process
    // would start with the first one's entries. Clearing them imitates a new process.
    static void FreshRun() {
        while (PassList.Count() > 0) {
            PassList.RemoveAt(0);
        }
        DirtyFlag = 0;
    }
    ::testing::AssertionResult NoSecretIn(const std::string& what, const std::string& text) {
        // Gathers every secret found instead of stopping at the first, so one failure reads, say,
        // "pass.ini shows GuiEntryPlant-2v".
        std::string shown;
        for (const std::string& secret : Secrets) {
            if (Holds(text, secret)) {
                shown += " " + secret;
            }
        }
        if (!shown.empty()) {
            return ::testing::AssertionFailure() << what << " shows" << shown;
        }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult NoSecretInBoxes(const UserDriver& user) {
        for (const TSeenMessageBox& box : user.MessageBoxes()) {
            if (::testing::AssertionResult clean =
                    NoSecretIn("a message box", box.Caption + "\n" + box.Text);
                !clean) {
                return clean;
            }
        }
        return ::testing::AssertionSuccess();
    }

    ScratchDir Work;
    std::filesystem::path Previous;
    mode_t PreviousMask = 022;
};

// Each run is scripted in full before app.Run(), in the order the windows are expected, and its
// boxes and output are searched once it returns.
TEST_F(GuiSecrets, NothingShownOrLeftHoldsASecret) {
    std::string printed;
    {
        CapturedOutput output;
        UserDriver user;
        user.OnDialog("DIALOG_WELCOME", [](WindowView& dialog) {
            dialog.Type(IDC_NEW_PASSWORD, Master);
            dialog.Type(IDC_CONFIRM_PASSWORD, Master);
            dialog.Click(IDOK);
        });
        user.OnMainWindow([](WindowView& main) { main.Click(IDC_ADD); });
        user.OnDialog("DIALOG_ADDEDIT", [](WindowView& dialog) {
            dialog.Type(IDC_ACCOUNT, "Mail");
            dialog.Type(IDC_USERNAME, "alice");
            dialog.Type(IDC_PASSWORD, EntrySecret);
            dialog.Type(IDC_NOTES, "notes");
            dialog.Click(IDOK);
        });
        user.OnMainWindow([](WindowView& main) { main.PickMenu(CM_CHANGE_PASSWORD); });
        user.OnDialog("DIALOG_CHANGE_PASSWORD", [](WindowView& dialog) {
            dialog.Type(IDC_CHANGED_PASSWORD, NewMaster);
            dialog.Type(IDC_CHANGED_PASSWORD_AGAIN, NewMaster);
            dialog.Click(IDOK);
        });
        user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
        // Yes to the question that quitting raises; the second run can find the entry only if it
        // was saved by then.
        user.AnswerMessageBox(IDYES);
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(NoSecretInBoxes(user));
        printed += output.Text();
    }
    EXPECT_EQ(Listing(Work.Dir()), (std::vector<std::string>{"pass.dat", "pass.ini"}));
    EXPECT_EQ(ModeOf(Work.Path("pass.dat")), 0600u);
    EXPECT_EQ(ModeOf(Work.Path("pass.ini")), 0600u);
    // Exactly 744 bytes, so a file that was cut short or has grown shows up here.
    EXPECT_EQ(ReadText(Work.Path("pass.dat")).size(), 2 * 372u);

    // Without this the row counted below could be a leftover in memory rather than the entry read
    // from pass.dat.
    FreshRun();
    {
        CapturedOutput output;
        UserDriver user;
        user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
            dialog.Type(IDC_MASTER_PASSWORD, WrongTyped);
            dialog.Click(IDOK);
        });
        user.AnswerMessageBox(IDOK);
        user.OnDialog("DIALOG_ENTER_PASSWORD", [](WindowView& dialog) {
            // The changed password has to open the file, which shows that the first run sealed it
            // under the new one.
            dialog.Type(IDC_MASTER_PASSWORD, NewMaster);
            dialog.Click(IDOK);
        });
        user.OnMainWindow([](WindowView& main) {
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS).size(), 1u); // the entry came back
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        // Just one box in the whole run: quitting with nothing changed must not ask anything.
        EXPECT_EQ(user.MessageBoxes().size(), 1u); // the wrong password
        EXPECT_TRUE(NoSecretInBoxes(user));
        printed += output.Text();
    }

    // Searched after both captures have ended, so a failure message reaches the real output.
    EXPECT_TRUE(NoSecretIn("the programs' output", printed));
    EXPECT_TRUE(NoSecretIn("pass.ini", ReadText(Work.Path("pass.ini"))));
    EXPECT_TRUE(NoSecretIn("pass.dat in the clear", ReadText(Work.Path("pass.dat"))));
    EXPECT_EQ(Listing(Work.Dir()), (std::vector<std::string>{"pass.dat", "pass.ini"}));
}

} // namespace
