// The first data file that the welcome dialog writes, and what it does when
// that file cannot be written.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <span>
#include <string>

#include "data_file_at_path.h"
#include "dialog_test_support.h"
#include "openssl_unseal.h"
#include "password_check.h"
#include "testing/file_faults.h"
#include "user_driver.h"
#include "welcome_dialog.h"

namespace {

class WelcomeDialogTest : public InScratchDirTest {
protected:
    // Queues typing `password` twice and pressing OK.
    static void ChoosePassword(UserDriver& user, const std::string& password) {
        user.OnDialog("DIALOG_WELCOME", [password](WindowView& view) {
            view.Type(IDC_NEW_PASSWORD, password);
            view.Type(IDC_CONFIRM_PASSWORD, password);
            view.Click(IDOK);
        });
    }
};

TEST_F(WelcomeDialogTest, WritesTheHeaderBlockAlone) {
    for (const std::string password : {"abc", "Sesame", "correct horse battery staple 31"}) {
        SCOPED_TRACE(password);
        std::filesystem::remove("pass.dat");
        TWelcomeDialog dialog(nullptr, "DIALOG_WELCOME");
        UserDriver user;
        ChoosePassword(user, password);
        ASSERT_EQ(dialog.Execute(), IDOK);

        const std::vector<std::uint8_t> file = ReadBytes("pass.dat");
        ASSERT_EQ(file.size(), 372u);

        // Unsealed by the openssl tool: the padded password, then zeros.
        const std::string padded = dialog.Password.Data();
        const std::vector<std::uint8_t> plain = OpensslUnseal(file, padded);
        ASSERT_EQ(plain.size(), 368u);
        std::vector<std::uint8_t> expected(368, 0);
        std::copy(padded.begin(), padded.end(), expected.begin());
        EXPECT_EQ(plain, expected);

        // And the enter-password check accepts the same typed text.
        char typed[MasterPasswordSize] = {};
        password.copy(typed, MasterPasswordSize - 1);
        EXPECT_EQ(CheckPassword("pass.dat", typed).Outcome, PasswordCheckOutcome::Match);
    }
}

// A pass.dat that appears while the dialog is open (a sync tool, another
// window) is never replaced: it stays byte for byte, the user is told, and
// the dialog ends without a password.
TEST_F(WelcomeDialogTest, NeverReplacesAFileThatAppeared) {
    const std::vector<std::uint8_t> theirs(1000, 0xAB);
    TWelcomeDialog dialog(nullptr, "DIALOG_WELCOME");
    UserDriver user;
    user.OnDialog("DIALOG_WELCOME", [&](WindowView& view) {
        WriteBytes("pass.dat", theirs);
        view.Type(IDC_NEW_PASSWORD, "abc");
        view.Type(IDC_CONFIRM_PASSWORD, "abc");
        view.Click(IDOK);
    });
    user.AnswerMessageBox(IDOK);
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    EXPECT_TRUE(dialog.FileAppeared);
    EXPECT_TRUE(IsWiped(dialog.Password));
    ASSERT_EQ(user.MessageBoxes().size(), 1u);
    EXPECT_TRUE(ShowedMessageBox(
        user.MessageBoxes(),
        PlainBox("A pass.dat has appeared in this folder while this dialog was open. It was "
                 "left as it is and nothing was written. Start Wardlock again to open it.")));
    EXPECT_EQ(ReadBytes("pass.dat"), theirs);
    EXPECT_EQ(Listing(Directory), std::vector<std::string>{"pass.dat"});
}

struct WriteFault {
    FileStep Step;
    int Error;
    const char* Message;
};

const WriteFault WriteFaults[] = {
    {FileStep::CreateTemporary, EACCES, "pass.dat could not be created: Permission denied"},
    {FileStep::Write, ENOSPC, "pass.dat could not be created: No space left on device"},
    {FileStep::SyncFile, EIO, "pass.dat could not be created: Input/output error"},
    {FileStep::RenameNoReplace, EROFS, "pass.dat could not be created: Read-only file system"},
};

// A write that fails is reported with the system's reason; the dialog stays
// open with the fields as typed, and OK once the cause is gone succeeds.
TEST_F(WelcomeDialogTest, ReportsAFailedWriteAndStaysOpen) {
    for (const WriteFault& fault : WriteFaults) {
        SCOPED_TRACE(fault.Message);
        std::filesystem::remove("pass.dat");
        FileFaultPlan plan;
        plan.Fail(fault.Step, fault.Error);
        TWelcomeDialog dialog(nullptr, "DIALOG_WELCOME");
        UserDriver user;
        ChoosePassword(user, "abc");
        user.AnswerMessageBox(IDOK);
        user.OnDialog("DIALOG_WELCOME", [&](WindowView& view) {
            EXPECT_FALSE(Exists("pass.dat"));
            EXPECT_TRUE(IsWiped(dialog.Password));
            EXPECT_EQ(view.Text(IDC_NEW_PASSWORD), "abc");
            EXPECT_EQ(view.Text(IDC_CONFIRM_PASSWORD), "abc");
            view.Click(IDOK);
        });
        ASSERT_EQ(dialog.Execute(), IDOK);
        ASSERT_EQ(user.MessageBoxes().size(), 1u);
        EXPECT_TRUE(ShowedMessageBox(user.MessageBoxes(), PlainBox(fault.Message)));
        EXPECT_EQ(ReadBytes("pass.dat").size(), 372u);
        // No temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Directory),
                                std::filesystem::directory_iterator()),
                  1);
    }
}

// The file is in place but its directory could not be flushed: the dialog
// ends with OK and the file, and the user is warned. (Staying open would make
// the next OK find a file that is there already.)
TEST_F(WelcomeDialogTest, UnflushedDirectoryIsAWarningAndTheFileStands) {
    FileFaultPlan plan;
    plan.Fail(FileStep::SyncDirectory, EIO);
    TWelcomeDialog dialog(nullptr, "DIALOG_WELCOME");
    UserDriver user;
    ChoosePassword(user, "abc");
    user.AnswerMessageBox(IDOK);
    ASSERT_EQ(dialog.Execute(), IDOK);
    ASSERT_EQ(user.MessageBoxes().size(), 1u);
    EXPECT_TRUE(ShowedMessageBox(
        user.MessageBoxes(),
        {.Text = "pass.dat was created, but its directory could not be flushed to disk: "
                 "Input/output error; the change may not survive a power cut",
         .Buttons = {"OK"},
         .IconType = MB_ICONEXCLAMATION}));
    EXPECT_EQ(ReadBytes("pass.dat").size(), 372u);
}

// A real failure, no seam: the directory of the data file is missing.
TEST_F(WelcomeDialogTest, NeverEndsWithOkWithoutTheFile) {
    const std::string path = PathIn("gone/pass.dat");
    TWelcomeDialog dialog(nullptr, "DIALOG_WELCOME", path);
    UserDriver user;
    ChoosePassword(user, "Sesame");
    user.AnswerMessageBox(IDOK);
    ChoosePassword(user, "Sesame");
    user.AnswerMessageBox(IDOK);
    user.OnDialog("DIALOG_WELCOME", [](WindowView& view) { view.Click(IDCANCEL); });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
    ASSERT_EQ(user.MessageBoxes().size(), 2u);
    EXPECT_TRUE(ShowedMessageBox(
        user.MessageBoxes(), PlainBox(path + " could not be created: No such file or directory")));
    EXPECT_TRUE(std::filesystem::is_empty(Directory));
}

} // namespace
