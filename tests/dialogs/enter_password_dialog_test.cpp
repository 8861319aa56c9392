// The password gate: the typed password checked against header blocks that
// the openssl tool sealed, the three tries, and data files with no whole
// header block.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "enter_password_dialog.h"
#include "user_driver.h"

namespace {

// Plays scripted users against TEnterPasswordDialog, with a pass.dat prepared in the scratch
// directory. Each test queues dialog handlers and message box answers on a UserDriver, and only
// then calls Execute, which runs them. The checks afterwards read the result, FailedTries and,
// where it matters, FileProblem, Password and the file itself. One table supplies the typed
// passwords, another the unusable files. Handlers run inside Execute, so whatever they capture by
// reference must still be alive then.
constexpr const char* Template = "DIALOG_ENTER_PASSWORD";
constexpr const char* Incorrect = "Sorry, that password is incorrect.";

class EnterPasswordDialogTest : public InScratchDirTest {
protected:
    // copy_file throws if pass.dat already exists, so a caller that loops must remove the old file
    // first.
    void UseFixture(const std::string& name) {
        std::filesystem::copy_file(FixturePath(name), "pass.dat");
    }
};

struct Attempt {
    std::string Typed;
    bool Right;
};

// Password is compared only when Result is IDOK; after IDCANCEL the buffer must be wiped instead,
// so such a row leaves it empty.
struct Showing {
    const char* Label;
    const char* Fixture; // sealed under the password in the comment
    std::vector<Attempt> Attempts;
    int Result;
    std::string Password; // after IDOK: the padded form
};

// The number of wrong attempts in a row is also its expected FailedTries and message box count. In
// the row for an empty entry two wrong tries come before the right one: FailedTries 2, two boxes
// and IDOK. A third wrong try gives IDCANCEL.
const Showing Showings[] = {
    {"right at once", "header_only.dat", {{"Sesame", true}}, IDOK, "Sesame"},
    {"letter case counts",
     "header_only.dat",
     {{"sesame", false}, {"Sesame", true}},
     IDOK,
     "Sesame"},
    {"an empty entry is a try",
     "header_only.dat",
     {{"", false}, {"SESAME", false}, {"Sesame", true}},
     IDOK,
     "Sesame"},
    {"third wrong password ends it",
     "header_only.dat",
     {{"", false}, {"Sesame ", false}, {"sesame", false}},
     IDCANCEL,
     ""},
    // "abc" is padded to seven characters on both sides: 294 % 31 + 1 = 16.
    {"short password", "upper_half.dat", {{"abc", true}}, IDOK, Bytes("abc\x10\x10\x10\x10")},
    // The first seven characters give the right key; the full text must match too.
    {"right key, wrong password",
     "partial_block.dat",
     {{"correct", false}, {"correct horse battery!", false}, {"correct horse battery", true}},
     IDOK,
     "correct horse battery"},
};

TEST_F(EnterPasswordDialogTest, ChecksEachTryAgainstTheHeaderBlock) {
    for (const Showing& showing : Showings) {
        SCOPED_TRACE(showing.Label);
        // The rows share one scratch directory, so the previous row's file has to go before the
        // copy.
        std::filesystem::remove("pass.dat");
        UseFixture(showing.Fixture);
        const std::vector<std::uint8_t> before = ReadBytes("pass.dat");

        TEnterPasswordDialog dialog(nullptr, Template);
        UserDriver user;
        int wrong = 0;
        for (const Attempt& attempt : showing.Attempts) {
            // Copied into the handler by value: wrong keeps changing while the attempts are
            // queued, and the handler runs only later, in Execute.
            const bool afterWrong = wrong > 0;
            user.OnDialog(Template, [&, afterWrong](WindowView& view) {
                if (afterWrong) { // the last wrong try left the field empty and focused
                    EXPECT_EQ(view.Text(IDC_MASTER_PASSWORD), "");
                    EXPECT_EQ(view.FocusedId(), IDC_MASTER_PASSWORD);
                    EXPECT_TRUE(IsWiped(dialog.Password));
                }
                view.Type(IDC_MASTER_PASSWORD, attempt.Typed);
                view.Click(IDOK); // the button takes the focus: the dialog must give it back
            });
            if (!attempt.Right) {
                ++wrong;
                user.AnswerMessageBox(IDOK);
            }
        }
        EXPECT_EQ(dialog.Execute(), showing.Result);
        EXPECT_EQ(dialog.FailedTries, wrong);
        EXPECT_EQ(dialog.FileProblem, TDataFileProblem::None);
        if (showing.Result == IDOK) {
            EXPECT_EQ(std::string(dialog.Password.Data()), showing.Password);
        } else {
            EXPECT_TRUE(IsWiped(dialog.Password));
        }
        ASSERT_EQ(user.MessageBoxes().size(), static_cast<std::size_t>(wrong));
        for (const TSeenMessageBox& box : user.MessageBoxes()) {
            EXPECT_TRUE(IsMessageBox(box, PlainBox(Incorrect, "Incorrect Password")));
        }
        // Checking a password must only read the file, whether the password was accepted or
        // refused.
        EXPECT_EQ(ReadBytes("pass.dat"), before);
    }
}

// The right password is typed before cancelling, so IDCANCEL shows that cancelling wins over a
// text that OK would have accepted.
TEST_F(EnterPasswordDialogTest, CancelCountsNoTry) {
    UseFixture("header_only.dat");
    for (const bool titleBar : {false, true}) {
        TEnterPasswordDialog dialog(nullptr, Template);
        UserDriver user;
        user.OnDialog(Template, [titleBar](WindowView& view) {
            EXPECT_TRUE(view.IsPasswordEdit(IDC_MASTER_PASSWORD));
            view.Type(IDC_MASTER_PASSWORD, "Sesame");
            titleBar ? view.CloseByTitleBar() : view.Click(IDCANCEL);
        });
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
        EXPECT_EQ(dialog.FailedTries, 0);
    }
}

struct BadFile {
    const char* Label;
    std::size_t Bytes; // of header_only.dat; ~0: a directory; 0 with Missing: no file at all
    bool Missing;
    const char* Message;
    TDataFileProblem Problem;
};

constexpr const char* TooShort = "pass.dat is damaged: it is too short to hold a master password.";

const BadFile BadFiles[] = {
    {"empty file", 0, false, TooShort, TDataFileProblem::Damaged},
    {"200 bytes", 200, false, TooShort, TDataFileProblem::Damaged},
    {"one byte short of a block", 371, false, TooShort, TDataFileProblem::Damaged},
    {"a directory", ~std::size_t{0}, false, "pass.dat could not be read: Is a directory",
     TDataFileProblem::Unreadable},
    {"gone since start-up looked", 0, true, "pass.dat could not be read: No such file or directory",
     TDataFileProblem::Unreadable},
};

// No password is accepted and nothing is written; the dialog ends at once.
TEST_F(EnterPasswordDialogTest, RefusesADataFileWithNoWholeHeader) {
    const std::vector<std::uint8_t> header = ReadBytes(FixturePath("header_only.dat"));
    for (const BadFile& bad : BadFiles) {
        SCOPED_TRACE(bad.Label);
        // Clears a file or a directory left by the row before; for the row with no file this is
        // the whole set-up.
        std::filesystem::remove_all("pass.dat");
        // The directory marker has to be tested first: used as a length below, it would reach far
        // past the end of header.
        if (bad.Bytes == ~std::size_t{0}) {
            std::filesystem::create_directory("pass.dat");
        } else if (!bad.Missing) {
            WriteBytes("pass.dat", {header.begin(), header.begin() + bad.Bytes});
        }
        TEnterPasswordDialog dialog(nullptr, Template);
        UserDriver user;
        // This password is the right one for header_only.dat, so the refusal comes from the state
        // of the file, and it must not use up a try.
        user.OnDialog(Template, [](WindowView& view) {
            view.Type(IDC_MASTER_PASSWORD, "Sesame");
            view.Press("Enter");
        });
        user.AnswerMessageBox(IDOK);
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
        EXPECT_EQ(dialog.FileProblem, bad.Problem);
        EXPECT_EQ(dialog.FailedTries, 0);
        EXPECT_TRUE(IsWiped(dialog.Password));
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(), PlainBox(bad.Message)));
        if (bad.Missing) {
            EXPECT_FALSE(Exists("pass.dat"));
        } else if (bad.Bytes != ~std::size_t{0}) {
            EXPECT_EQ(ReadBytes("pass.dat").size(), bad.Bytes);
        }
    }
}

} // namespace
