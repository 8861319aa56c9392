// The conflict copies a sync tool leaves beside pass.dat, in the window:
// found at the start and when one arrives while it is open, named with the
// tool that made it, merged into the list (under the copy's own password when
// the window's does not open it) and removed only once the merged list is
// saved; Not Now asks again at the next start, never while the window runs.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "data_file_update.h"
#include "enter_password_dialog.h"
#include "file_merge.h"
#include "file_versions.h"
#include "main_window.h"
#include "my_app.h"
#include "other_password_dialog.h"
#include "question_dialog.h"
#include "shared_file_support.h"
#include "testing/file_faults.h"
#include "window_constants.h"

#include <thread>

namespace {

using ConflictCopyTest = AppTest;

const std::string SyncthingCopy = "pass.sync-conflict-20270103-161319-UNRTABE.dat";
const std::string NextcloudCopy = "pass (conflicted copy 2027-01-03 161319).dat";

void WriteCopy(const std::string& name, const std::string& password,
               const std::vector<TestEntry>& entries) {
    std::vector<TPassListEntry> records;
    for (const TestEntry& entry : entries) {
        records.push_back(MakeEntry(entry.Account, entry.Username, entry.Password, entry.Notes));
    }
    SaveEntries(name, password, records);
}

// Kept versions are stamped by the fine clock, files by the kernel's coarser
// one, which a busy machine lets lag: waits until a file written now is stamped
// after now, as pass.dat written after the versions would be in real use.
void LetTheFileClockPassNow() {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    for (;;) {
        WriteText(".clock", "");
        if (ModifiedNsOf(".clock") > now) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::filesystem::remove(".clock");
}

std::string QuestionFor(const std::string& tool, const std::string& name) {
    return "pass.dat has a conflict copy made by " + tool + ": \"" + name +
           "\".\n\nMerge it into this list? Wardlock then saves pass.dat and removes the copy. Not "
           "Now asks again at the next start.";
}

const std::string MergedNote =
    "\"" + SyncthingCopy +
    "\" was merged into pass.dat and removed. No earlier version of pass.dat is known to compare "
    "the two with, so every entry of both is kept. The copy added 1 account.";

// The copy is there at the start, under the window's password or another.
TEST_F(ConflictCopyTest, ACopyFoundAtTheStartIsMergedSavedAndRemoved) {
    // A copy under a password of its own is merged but kept: which of the two
    // passwords pass.dat keeps is the user's to say.
    const std::string keptNote =
        "\"" + SyncthingCopy +
        "\" was merged into pass.dat and kept. No earlier version of pass.dat is known to compare "
        "the two with, so every entry of both is kept. The copy added 1 account. \"" +
        SyncthingCopy +
        "\" opens with another master password than pass.dat, so it was kept: remove it once "
        "pass.dat has the master password it should have (Change Password changes it).";
    const struct {
        const char* What;
        const char* CopyPassword;
        std::string Note;
        bool Kept;
    } cases[] = {
        {"under the window's password", "master", MergedNote, false},
        {"under a password of its own", "copy-pw", keptNote, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshRun();
        std::vector<TSeenMessageBox> boxes;
        WriteCopy(SyncthingCopy, c.CopyPassword, {Named("one"), Named("theirs")});
        UserDriver user;
        OpenAsUser(user, {Named("one")}, AutoSaveOff);
        user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) {
            EXPECT_EQ(dialog.Title(), "Wardlock - Conflict Copy");
            EXPECT_EQ(dialog.Text(IDC_QUESTION), QuestionFor("Syncthing", SyncthingCopy));
            EXPECT_EQ(dialog.DefaultButtonId(), IDOK); // Merge
            // Clicked: the next box opens outside any step, and Enter's
            // animated click would leave the driver a moment between the two.
            dialog.Click(IDOK);
        });
        if (std::string(c.CopyPassword) != "master") {
            user.OnDialog("DIALOG_COPY_PASSWORD", [](WindowView& dialog) {
                EXPECT_EQ(dialog.Text(IDC_OTHER_PASSWORD_MESSAGE),
                          "\"" + SyncthingCopy +
                              "\" does not open with this master password. Type the master "
                              "password it was saved with to merge it.");
                EXPECT_EQ(dialog.AccessibleName(IDC_MASTER_PASSWORD), "Password");
                dialog.Type(IDC_MASTER_PASSWORD, "copy-pw");
                dialog.Click(IDOK);
            });
        }
        Answer(user, IDOK, boxes);
        user.OnMainWindow([&c](WindowView& main) {
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), (std::vector<std::string>{"one", "theirs"}));
            EXPECT_EQ(Exists(SyncthingCopy), c.Kept);
            main.Click(IDC_QUIT); // saved already: nothing asked
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, c.Note);
        EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
                  (std::vector<std::string>{"one", "theirs"}));
    }
}

// The copy's side changed the master password after the two parted, as the
// versions kept here show (the version both came from opens with the
// window's): the merged file takes the copy's password, and the copy goes.
TEST_F(ConflictCopyTest, ACopyUnderANewerMasterPasswordGivesItToTheFile) {
    FreshRun();
    const FileVersions versions = FileVersions::For(DataFileName);
    const auto keep = [&](const std::string& name, const DataFileImage* parent) {
        DataFileImage image;
        EXPECT_TRUE(ReadDataFileImage(name, image));
        versions.RecordWritten(image, parent, VersionProgram::Window);
        return image;
    };
    WriteCopy("parted.dat", "master", {Named("one")});
    const DataFileImage parted = keep("parted.dat", nullptr);
    std::filesystem::remove("parted.dat");
    WriteCopy(SyncthingCopy, "copy-pw", {Named("one"), Named("theirs")});
    keep(SyncthingCopy, &parted);
    // Else the version both came from may look newer than pass.dat.
    LetTheFileClockPassNow();

    std::vector<TSeenMessageBox> boxes;
    UserDriver user;
    OpenAsUser(user, {Named("one"), Named("mine")}, AutoSaveOff);
    user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) { dialog.Click(IDOK); });
    user.OnDialog("DIALOG_COPY_PASSWORD", [](WindowView& dialog) {
        dialog.Type(IDC_MASTER_PASSWORD, "copy-pw");
        dialog.Click(IDOK);
    });
    Answer(user, IDOK, boxes);
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(MessageTexts(boxes),
              std::vector<std::string>{"\"" + SyncthingCopy +
                                       "\" was merged into pass.dat and removed. The copy added 1 "
                                       "account. pass.dat now opens with the copy's master "
                                       "password, which was changed after the two parted."});
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "copy-pw")),
              (std::vector<std::string>{"mine", "one", "theirs"}));
    EXPECT_FALSE(Exists(SyncthingCopy));
}

// A copy that cannot be merged whole is said so and left as it is, to be
// offered again at the next start.
TEST_F(ConflictCopyTest, ACopyThatDoesNotOpenWholeIsLeftAsItIs) {
    const struct {
        const char* What;
        std::size_t Keep; // bytes of the copy kept, the rest cut; 0: a partial block added
        std::string Says;
    } cases[] = {
        {"a partial block at its end", 0,
         "\"" + SyncthingCopy +
             "\" is damaged (wardlock-cli check tells how); it was left as it is."},
        {"shorter than one block", 100,
         "\"" + SyncthingCopy + "\" is damaged: it is too short to hold a master password."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        FreshRun();
        WriteCopy(SyncthingCopy, "master", {Named("one"), Named("theirs")});
        std::vector<std::uint8_t> bytes = ReadBytes(SyncthingCopy);
        if (c.Keep == 0) {
            bytes.insert(bytes.end(), 100, 0x5A);
        } else {
            bytes.resize(c.Keep);
        }
        WriteBytes(SyncthingCopy, bytes);
        std::vector<TSeenMessageBox> boxes;
        UserDriver user;
        OpenAsUser(user, {Named("one")}, AutoSaveOff);
        user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) { dialog.Click(IDOK); });
        Answer(user, IDOK, boxes);
        user.OnMainWindow([](WindowView& main) {
            EXPECT_EQ(main.ListRows(IDC_ACCOUNTS), std::vector<std::string>{"one"});
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, c.Says);
        EXPECT_EQ(ReadBytes(SyncthingCopy), bytes);
    }
}

// Not Now: the copy stays, and nothing more is asked while the window runs,
// however often the folder changes; the next start asks again.
TEST_F(ConflictCopyTest, NotNowAsksAgainAtTheNextStartOnly) {
    WriteCopy(SyncthingCopy, "master", {Named("theirs")});
    {
        UserDriver user;
        OpenAsUser(user, {Named("one")}, AutoSaveOn);
        user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) { dialog.Press("Esc"); });
        user.OnMainWindow([](WindowView& main) {
            for (int i = 0; i < 3; ++i) {
                WriteText("other-" + std::to_string(i) + ".txt", "x");
                main.Pause(1200); // fixed: nothing may be asked meanwhile
            }
            main.Click(IDC_QUIT);
        });
        TMyApp app;
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(user.MessageBoxes().empty());
    }
    EXPECT_TRUE(Exists(SyncthingCopy));
    FreshRun();
    UserDriver user;
    EnterPassword(user, "master");
    user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) { dialog.Click(IDCANCEL); });
    user.OnMainWindow([](WindowView& main) { main.Click(IDC_QUIT); });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(Exists(SyncthingCopy));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")), std::vector<std::string>{"one"});
}

// A copy put beside pass.dat while the window is open is offered then,
// once, with the tool that made it.
TEST_F(ConflictCopyTest, ACopyThatArrivesWhileTheWindowIsOpenIsOffered) {
    bool offered = false;
    UserDriver user;
    OpenAsUser(user, {Named("one")}, AutoSaveOff);
    user.OnMainWindow([&offered](WindowView& main) {
        WriteCopy(".arriving", "master", {Named("one"), Named("theirs")});
        std::filesystem::rename(".arriving", NextcloudCopy);
        EXPECT_TRUE(PauseUntil(main, [&offered] { return offered; }));
    });
    user.OnDialog("DIALOG_CONFLICT_COPY", [&offered](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_QUESTION), QuestionFor("Nextcloud or ownCloud", NextcloudCopy));
        dialog.Click(IDCANCEL); // Not Now
        offered = true;
    });
    user.OnMainWindow([](WindowView& main) {
        WriteText("other.txt", "x");
        main.Pause(1500); // fixed: the copy must not be offered again meanwhile
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(Exists(NextcloudCopy));
}

// A copy goes only once the list that holds it is saved: saves that fail
// keep both copies merged meanwhile, and the later save that succeeds removes
// them both.
TEST_F(ConflictCopyTest, ACopyIsRemovedOnlyOnceTheMergedListIsSaved) {
    std::vector<TSeenMessageBox> boxes;
    WriteCopy(SyncthingCopy, "master", {Named("one"), Named("theirs")});
    WriteCopy(NextcloudCopy, "master", {Named("one"), Named("other")});
    std::unique_ptr<FileFaultPlan> faults;
    UserDriver user;
    EnterPassword(user, "master");
    WriteDataFile("master", {Named("one")});
    WriteText("pass.ini", AutoSaveOff);
    // The names' times are equal: the Nextcloud copy's name sorts first.
    user.OnDialog("DIALOG_CONFLICT_COPY", [&](WindowView& dialog) {
        const std::string first =
            "pass.dat has 2 conflict copies, the first made by Nextcloud or ownCloud: \"" +
            NextcloudCopy + "\".";
        EXPECT_TRUE(dialog.Text(IDC_QUESTION).View().starts_with(first));
        faults = std::make_unique<FileFaultPlan>();
        faults->Fail(FileStep::CreateTemporary, ENOSPC, FaultRepeat::Always);
        dialog.Click(IDOK);
    });
    Answer(user, IDOK, boxes); // the save failed
    user.OnDialog("DIALOG_CONFLICT_COPY", [](WindowView& dialog) {
        EXPECT_EQ(dialog.Text(IDC_QUESTION), QuestionFor("Syncthing", SyncthingCopy));
        dialog.Click(IDOK);
    });
    Answer(user, IDOK, boxes); // and again
    user.OnMainWindow([&](WindowView& main) {
        EXPECT_TRUE(Exists(SyncthingCopy));
        EXPECT_TRUE(Exists(NextcloudCopy));
        EXPECT_EQ(main.ListRows(IDC_ACCOUNTS),
                  (std::vector<std::string>{"one", "other", "theirs"}));
        faults.reset();
        main.Press("Ctrl+S");
    });
    Answer(user, IDOK, boxes); // the copies' notes
    Answer(user, IDOK, boxes);
    user.OnMainWindow([](WindowView& main) {
        EXPECT_FALSE(Exists(SyncthingCopy));
        EXPECT_FALSE(Exists(NextcloudCopy));
        main.Click(IDC_QUIT);
    });
    TMyApp app;
    EXPECT_EQ(app.Run(), 0);
    const std::string noSpace = "pass.dat could not be saved: No space left on device";
    EXPECT_EQ(MessageTexts(boxes),
              (std::vector<std::string>{
                  noSpace, noSpace,
                  "\"" + NextcloudCopy +
                      "\" was merged into pass.dat and removed. No earlier version of pass.dat is "
                      "known to compare the two with, so every entry of both is kept. The copy "
                      "added 1 account.",
                  MergedNote}));
    EXPECT_EQ(AccountNames(ReadBack("pass.dat", "master")),
              (std::vector<std::string>{"one", "other", "theirs"}));
}

} // namespace
