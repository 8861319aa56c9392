// The sentences the two programs show for a failed read, save, creation or
// password check: every outcome, in a message box and on an error line.

#include "failure_sentence.h"
#include "file_change_sentence.h"
#include "file_reading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

namespace {

// Makes the result of a read or save that did not succeed. FailureSentence picks its words from
// these two fields, together with the action and the place they are shown in.
DataFileResult Failed(DataFileOutcome outcome, Status reason) {
    DataFileResult result;
    result.Outcome = outcome;
    result.Reason = std::move(reason);
    return result;
}

// A Status made from an errno holds the step and the system's text apart, which lets the window
// show "No space left on device" alone while the error line puts the step before it.
const Status NoSpace = Status::FromErrno(ENOSPC, "writing ./pass.dat.tmp");
const Status NoMemory = Status::FromErrno(ENOMEM, "no memory for the blocks of ./pass.dat");
// There is no errno here, so this text is the whole reason. Both forms show it in full, and the
// window thus shows "./pass.dat" inside it although it calls the file "pass.dat".
const Status Cipher = Status::Failure("unsealing an entry block of ./pass.dat failed (cipher "
                                      "layer code -20)");
// This step is already a clause about the file, so the error line for a read uses it as it stands,
// followed by the system's text, with no "could not be read" before it.
const Status NotOpened = Status::FromErrno(EACCES, "./pass.dat could not be opened");
// A refusal has an outcome where the others have an errno. The words "not a regular file" come
// from that outcome, and the step "replacing ./pass.dat" is added on the error line.
const Status NotRegular = Status::Refused(StatusOutcome::NotRegularFile, "replacing ./pass.dat");

// One call of FailureSentence for a data file. Action is part of the case because the same outcome
// and reason can be worded differently for each: in the window, running out of memory gives
// "LoadData(1)" for a read, "SaveData(2)" for a save and an ordinary sentence for a creation.
struct DataFileCase {
    DataFileOutcome Outcome;
    Status Reason;
    FileAction Action;
    ShownIn Where;
    std::string File;
    std::string Expected;
};

// Some outcomes have words of their own that replace the reason. On the error line, Missing names
// the working directory and drops the "./" of the path, and ListFull says that the entries do not
// fit; in the window, ListFull still quotes its reason. The system texts expected here are glibc's
// English ones, so the test needs a locale that leaves them untranslated.
TEST(FailureSentence, DataFileResults) {
    const DataFileCase cases[] = {
        // The window: the file's name and the system's text alone.
        {DataFileOutcome::IoFailed, NoSpace, FileAction::Save, ShownIn::MessageBox, "pass.dat",
         "pass.dat could not be saved: No space left on device"},
        {DataFileOutcome::IoFailed, NotOpened, FileAction::Read, ShownIn::MessageBox, "pass.dat",
         "pass.dat could not be read: Permission denied"},
        {DataFileOutcome::IoFailed, NoSpace, FileAction::Create, ShownIn::MessageBox, "pass.dat",
         "pass.dat could not be created: No space left on device"},
        {DataFileOutcome::CipherFailed, Cipher, FileAction::Read, ShownIn::MessageBox, "pass.dat",
         "pass.dat could not be read: unsealing an entry block of ./pass.dat failed (cipher "
         "layer code -20)"},
        {DataFileOutcome::OutOfMemory, NoMemory, FileAction::Read, ShownIn::MessageBox, "pass.dat",
         "Out of memory at LoadData(1)"},
        {DataFileOutcome::OutOfMemory, NoMemory, FileAction::Save, ShownIn::MessageBox, "pass.dat",
         "Out of memory at SaveData(2)"},
        {DataFileOutcome::OutOfMemory, NoMemory, FileAction::Create, ShownIn::MessageBox,
         "pass.dat", "pass.dat could not be created: Cannot allocate memory"},
        {DataFileOutcome::ListFull, Status::Failure("the account list is full"), FileAction::Read,
         ShownIn::MessageBox, "pass.dat", "pass.dat could not be read: the account list is full"},
        {DataFileOutcome::IoFailed, NotRegular, FileAction::Save, ShownIn::MessageBox, "pass.dat",
         "pass.dat could not be saved: not a regular file"},
        // wardlock-cli: the path given and the step that failed.
        {DataFileOutcome::IoFailed, NoSpace, FileAction::Save, ShownIn::ErrorLine, "./pass.dat",
         "./pass.dat could not be saved: writing ./pass.dat.tmp: No space left on device"},
        {DataFileOutcome::OutOfMemory, NoMemory, FileAction::Save, ShownIn::ErrorLine, "./pass.dat",
         "./pass.dat could not be saved: no memory for the blocks of ./pass.dat: Cannot allocate "
         "memory"},
        {DataFileOutcome::IoFailed, NotOpened, FileAction::Read, ShownIn::ErrorLine, "./pass.dat",
         "./pass.dat could not be opened: Permission denied"},
        {DataFileOutcome::CipherFailed, Cipher, FileAction::Read, ShownIn::ErrorLine, "./pass.dat",
         "unsealing an entry block of ./pass.dat failed (cipher layer code -20)"},
        {DataFileOutcome::Missing, Status::FromErrno(ENOENT, "./pass.dat could not be opened"),
         FileAction::Read, ShownIn::ErrorLine, "./pass.dat",
         "pass.dat does not exist in " + std::filesystem::current_path().string()},
        {DataFileOutcome::OutOfMemory, NoMemory, FileAction::Read, ShownIn::ErrorLine, "./pass.dat",
         "out of memory while reading ./pass.dat"},
        {DataFileOutcome::ListFull, Status::Failure("the account list is full"), FileAction::Read,
         ShownIn::ErrorLine, "./pass.dat", "the entries of ./pass.dat do not fit in the list"},
        // A FIFO put in place of the file just before the save: the step, and why.
        {DataFileOutcome::IoFailed, NotRegular, FileAction::Save, ShownIn::ErrorLine, "./pass.dat",
         "./pass.dat could not be saved: replacing ./pass.dat: not a regular file"},
    };
    for (const DataFileCase& c : cases) {
        // Names the case by its expected sentence, as the table's rows have no label of their own.
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(FailureSentence(c.File, c.Action, Failed(c.Outcome, c.Reason), c.Where),
                  c.Expected);
    }
}

// One password check and its sentence. Match and WrongPassword carry an empty Status: their
// outcome alone decides the words.
struct CheckCase {
    PasswordCheckOutcome Outcome;
    Status Reason;
    ShownIn Where;
    std::string Expected;
};

// Match must give an empty string in both forms. Damaged does not quote its reason: the window
// says that the file is too short to hold a master password, the error line that it is shorter
// than one block.
TEST(FailureSentence, PasswordCheckResults) {
    // The window quotes the system's text for ENOENT; the error line names the working directory
    // instead, as it does for a data file that is missing.
    const Status absent = Status::FromErrno(ENOENT, "pass.dat could not be opened");
    // Without an errno, the text is quoted whole in both forms; the window puts "pass.dat could
    // not be read" before it and the error line does not.
    const Status header = Status::Failure("unsealing the header block of pass.dat failed (cipher "
                                          "layer code -20)");
    const CheckCase cases[] = {
        {PasswordCheckOutcome::Match, {}, ShownIn::MessageBox, ""},
        {PasswordCheckOutcome::WrongPassword,
         {},
         ShownIn::MessageBox,
         "Sorry, that password is incorrect."},
        {PasswordCheckOutcome::Damaged, Status::Failure("pass.dat is shorter than one block"),
         ShownIn::MessageBox, "pass.dat is damaged: it is too short to hold a master password."},
        {PasswordCheckOutcome::Missing, absent, ShownIn::MessageBox,
         "pass.dat could not be read: No such file or directory"},
        {PasswordCheckOutcome::Unreadable, NotOpened, ShownIn::MessageBox,
         "pass.dat could not be read: Permission denied"},
        {PasswordCheckOutcome::CipherFailed, header, ShownIn::MessageBox,
         "pass.dat could not be read: unsealing the header block of pass.dat failed (cipher "
         "layer code -20)"},
        // A FIFO put in place after the start-up check: worded as that check words it.
        {PasswordCheckOutcome::Unreadable, NotRegularFile("pass.dat"), ShownIn::MessageBox,
         "pass.dat could not be read: not a regular file"},
        {PasswordCheckOutcome::Unreadable, NotRegularFile("pass.dat"), ShownIn::ErrorLine,
         "pass.dat is not a regular file"},
        {PasswordCheckOutcome::Match, {}, ShownIn::ErrorLine, ""},
        {PasswordCheckOutcome::WrongPassword,
         {},
         ShownIn::ErrorLine,
         "wrong master password for pass.dat"},
        {PasswordCheckOutcome::Damaged, Status::Failure("pass.dat is shorter than one block"),
         ShownIn::ErrorLine, "pass.dat is damaged: it is shorter than one block"},
        {PasswordCheckOutcome::Missing, absent, ShownIn::ErrorLine,
         "pass.dat does not exist in " + std::filesystem::current_path().string()},
        {PasswordCheckOutcome::Unreadable, NotOpened, ShownIn::ErrorLine,
         "./pass.dat could not be opened: Permission denied"},
        {PasswordCheckOutcome::CipherFailed, header, ShownIn::ErrorLine,
         "unsealing the header block of pass.dat failed (cipher layer code -20)"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        // The name passed is "pass.dat" in every case. The error line for NotOpened still begins
        // with "./pass.dat", which shows that it is taken from the reason and not from this
        // argument.
        EXPECT_EQ(FailureSentence("pass.dat", PasswordCheckResult{c.Outcome, c.Reason}, c.Where),
                  c.Expected);
    }
}

// A failure the system did not report carries no errno, so no stray system
// text ("Input/output error") can stand in for its own.
TEST(FailureSentence, AFailureWithoutErrnoIsToldByItsOwnText) {
    const Status cipher = Status::Failure("sealing the header block failed");
    // A failure may have an Errno of 0, so success has to be asked of IsOk and cannot be read from
    // Errno.
    EXPECT_FALSE(cipher.IsOk());
    EXPECT_EQ(cipher.Errno, 0);
    // The text comes back exactly as given, with no colon or system text after it.
    EXPECT_EQ(cipher.ErrorText(), "sealing the header block failed");
}

// The events told by a sentence of their own, each in every form it is shown in.
TEST(FailureSentence, EachEventHasItsWords) {
    // Taken at run time, because the sentence about a missing file names the directory the test
    // happens to run in.
    const std::string here = std::filesystem::current_path().string();
    // The sentence functions take different arguments, so each row holds the finished text and not
    // the input. They all run while the table is being built, before the first comparison. For
    // r.bin, 1000 bytes are two blocks of 372 and 256 bytes more, hence not a whole number of
    // blocks.
    const struct {
        // Printed when a comparison fails; it tells apart rows that use the same function, such as
        // the window and line forms.
        const char* Event;
        // For SavedSentence the count picks the wording: 0 gives "no accounts", 1 "1 account" and
        // 5 "5 accounts", and with nothing to save "this 1 account" or "these 5 accounts". For a
        // file still being written, the window's ellipsis is the Windows-1252 byte 0x85 and the
        // line's is U+2026.
        std::string Text;
        std::string Expected;
    } cases[] = {
        {"missing, with its maker", MissingFileSentence("./pass.dat", "wardlock-cli init"),
         "pass.dat does not exist in " + here + "; wardlock-cli init creates one"},
        {"already there, window", AlreadyThereSentence("pass.dat", ShownIn::MessageBox),
         "A pass.dat has appeared in this folder while this dialog was open. It was left as it "
         "is and nothing was written. Start Wardlock again to open it."},
        {"already there, line", AlreadyThereSentence("./pass.dat", ShownIn::ErrorLine),
         "./pass.dat already exists; init never replaces a file, and nothing was written"},
        {"directory, window",
         NotADataFileSentence("pass.dat", NotAFile::Directory, ShownIn::MessageBox),
         "pass.dat could not be read: Is a directory"},
        {"special, window",
         NotADataFileSentence("pass.dat", NotAFile::Special, ShownIn::MessageBox),
         "pass.dat could not be read: not a regular file"},
        {"directory, line",
         NotADataFileSentence("./pass.dat", NotAFile::Directory, ShownIn::ErrorLine),
         "./pass.dat is a directory, not a data file"},
        {"special, line", NotADataFileSentence("./pass.dat", NotAFile::Special, ShownIn::ErrorLine),
         "./pass.dat is not a regular file, not a data file"},
        {"deleted, line", DeletedFileSentence("/proc/self/fd/7"),
         "/proc/self/fd/7 leads to a file that was deleted; Wardlock reads and saves only a file "
         "that has a name"},
        {"status before the read", StatFailureSentence("./pass.dat", EACCES, LookedUp::BeforeRead),
         "./pass.dat cannot be read: Permission denied"},
        {"status after the read", StatFailureSentence("./pass.dat", EIO, LookedUp::AfterRead),
         "./pass.dat could not be examined: Input/output error"},
        {"shorter than a block", ShortFileSentence("./pass.dat", 12),
         "./pass.dat is damaged: it is shorter than one block (12 bytes)"},
        {"a KeePass database", ForeignFileSentence("k.kdbx", ForeignKind::KeePass),
         "k.kdbx is a KeePass database, not a Wardlock data file"},
        {"a zip archive", ForeignFileSentence("a.zip", ForeignKind::Zip),
         "a.zip is a zip archive, not a Wardlock data file"},
        {"a 7z archive", ForeignFileSentence("a.7z", ForeignKind::SevenZip),
         "a.7z is a 7z archive, not a Wardlock data file"},
        {"a tar archive", ForeignFileSentence("a.tar", ForeignKind::Tar),
         "a.tar is a tar archive, not a Wardlock data file"},
        {"gzip", ForeignFileSentence("a.gz", ForeignKind::Gzip),
         "a.gz is a gzip-compressed file, not a Wardlock data file"},
        {"xz", ForeignFileSentence("a.xz", ForeignKind::Xz),
         "a.xz is an xz-compressed file, not a Wardlock data file"},
        {"bzip2", ForeignFileSentence("a.bz2", ForeignKind::Bzip2),
         "a.bz2 is a bzip2-compressed file, not a Wardlock data file"},
        {"zstd", ForeignFileSentence("a.zst", ForeignKind::Zstd),
         "a.zst is a zstd-compressed file, not a Wardlock data file"},
        {"OpenPGP", ForeignFileSentence("a.gpg", ForeignKind::OpenPgp),
         "a.gpg is an OpenPGP file, not a Wardlock data file"},
        {"text", ForeignFileSentence("notes.txt", ForeignKind::Text),
         "notes.txt is a text file, not a Wardlock data file"},
        {"not whole blocks", WrongPasswordOrNotADataFileSentence("r.bin", 1000),
         "wrong master password for r.bin, or it is not a Wardlock data file: its 1000 bytes are "
         "not a whole number of 372-byte blocks"},
        {"changed since the read", ChangedSinceReadSentence("./pass.dat"),
         "./pass.dat was changed by another program meanwhile; nothing was saved"},
        {"still written, window", StillWrittenSentence("pass.dat", ShownIn::MessageBox),
         "pass.dat is still being written by another program; waiting\x85"},
        {"still written, line", StillWrittenSentence("./pass.dat", ShownIn::ErrorLine),
         "./pass.dat is still being written by another program; waiting\u2026"},
        {"saved", SavedSentence("pass.dat", 5, true), "pass.dat saved: 5 accounts."},
        {"saved, one", SavedSentence("pass.dat", 1, true), "pass.dat saved: 1 account."},
        {"saved, empty", SavedSentence("pass.dat", 0, true), "pass.dat saved: no accounts."},
        {"nothing to save", SavedSentence("pass.dat", 5, false),
         "Nothing to save: pass.dat already holds these 5 accounts."},
        {"nothing to save, one", SavedSentence("pass.dat", 1, false),
         "Nothing to save: pass.dat already holds this 1 account."},
        {"nothing to save, empty", SavedSentence("pass.dat", 0, false),
         "Nothing to save: pass.dat already holds no accounts."},
        {"no locks, window", NoFileLocksSentence("pass.dat", "pass.dat.lock"),
         "pass.dat is on a file system that has no locks; Wardlock uses the lock file "
         "pass.dat.lock instead."},
        {"no locks, line", NoFileLocksSentence("/mnt/share/pass.dat", "/mnt/share/pass.dat.lock"),
         "/mnt/share/pass.dat is on a file system that has no locks; Wardlock uses the lock file "
         "/mnt/share/pass.dat.lock instead."},
    };
    for (const auto& c : cases) {
        // Not fatal, so one wrong sentence does not hide the rows after it.
        EXPECT_EQ(c.Text, c.Expected) << c.Event;
    }
}

} // namespace

// The window's note while it waits, and its question before a save, for each
// change another program can make.
TEST(FileChangeSentenceTest, EveryChangeHasItsWords) {
    // Damaged and Cut are separate changes but must read the same to the user. Unreadable stands
    // here at both moments: while the window is open it gives a one-line note, and before a save a
    // question, set off by an empty line, that warns what saving would lose.
    const struct {
        FileChange Change;
        ChangeMoment Moment;
        const char* Text;
    } cases[] = {
        {FileChange::PasswordChanged, ChangeMoment::WhileOpen,
         "pass.dat was changed by another program and no longer opens with this master "
         "password; a save will ask first."},
        {FileChange::Damaged, ChangeMoment::WhileOpen,
         "pass.dat was changed by another program and is now damaged; a save will ask first."},
        {FileChange::Cut, ChangeMoment::WhileOpen,
         "pass.dat was changed by another program and is now damaged; a save will ask first."},
        {FileChange::Missing, ChangeMoment::WhileOpen,
         "pass.dat was moved or deleted by another program; a save will ask first."},
        {FileChange::Unreadable, ChangeMoment::WhileOpen,
         "pass.dat cannot be read now: Permission denied; a save will ask first."},
        {FileChange::Unreadable, ChangeMoment::BeforeSave,
         "pass.dat could not be read again before saving: Permission denied. Nothing was "
         "saved.\n\nSave this list over it? Whatever it holds now would be lost."},
    };
    for (const auto& c : cases) {
        // A new check for each case, so that nothing but Change and Reason differs from the
        // defaults.
        FileCheck check;
        check.Change = c.Change;
        // Set for every change, although only Unreadable may show it: "Permission denied" in the
        // sentence for a damaged or missing file would fail the comparison. The step's
        // "./pass.dat" must not show either, as the window calls the file "pass.dat".
        check.Reason = Status::FromErrno(EACCES, "./pass.dat could not be opened");
        EXPECT_EQ(FileChangeSentence(check, c.Moment), c.Text);
    }
    // A check left at its defaults has no change to tell, and the sentence is empty.
    EXPECT_EQ(FileChangeSentence(FileCheck{}, ChangeMoment::WhileOpen), "");
    // A FIFO put in its place: the outcome, not the step, says why.
    FileCheck fifo;
    fifo.Change = FileChange::Unreadable;
    // This reason has no errno text to show, so the words after "cannot be read now" must come
    // from its outcome, where the case above has "Permission denied".
    fifo.Reason = NotRegularFile("./pass.dat");
    EXPECT_EQ(FileChangeSentence(fifo, ChangeMoment::WhileOpen),
              "pass.dat cannot be read now: not a regular file; a save will ask first.");
}

// The save's dialog when pass.dat opens with another master password, and the
// sentence behind the note once the list was merged under it.
TEST(FileChangeSentenceTest, TheOtherPasswordIsAskedForAndTaken) {
    // Takes no argument: the wording is fixed and names pass.dat itself. It must say that nothing
    // was saved yet, and that the typed password replaces this window's own from then on.
    EXPECT_EQ(OtherPasswordSentence(),
              "pass.dat has been changed by another program and now opens with another master "
              "password. Nothing was saved.\n\nType that password to keep both sets of changes. "
              "pass.dat keeps that password, and this window uses it from now on.");
    // Told once the merge is done, so it states as a fact what the dialog above announced: the
    // file's password stays and the window changes to it.
    EXPECT_EQ(PasswordTakenSentence(), "pass.dat keeps the master password the other program "
                                       "gave it; this window uses it from now on.");
}
