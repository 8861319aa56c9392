#pragma once
// The user's sentence for a failed read, save or creation of pass.dat, a
// failed password check, the writers' lock, and a file that is missing or
// not a data file: one place for the window program and wardlock-cli.

#include "data_file.h"
#include "foreign_file.h"
#include "password_check.h"
#include "status.h"

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileAction : std::uint8_t { Read, Save, Create };

// Where the sentence is shown. A message box gives the system's text alone
// ("pass.dat could not be saved: No space left on device"); an error line of
// wardlock-cli also names the step that failed ("./pass.dat could not be
// saved: writing ./pass.dat.tmp: No space left on device"), for a user who
// can look into it from the same terminal.
enum class ShownIn : std::uint8_t { MessageBox, ErrorLine };

// Why `reason`, a failure, failed, after a colon that follows the file's name:
// the system's text ("No space left on device"), or the program's own outcome
// in words ("not a regular file"), or the whole reason of any other failure.
std::string ReasonText(const Status& reason);

// `file` as the user knows it ("pass.dat", or the path given on the command
// line). `reason` is a failure.
std::string FailureSentence(const std::string& file, FileAction action, const Status& reason,
                            ShownIn where);

// `result` is a failure; a load that found no file is not one for the window,
// which starts with an empty list.
std::string FailureSentence(const std::string& file, FileAction action,
                            const DataFileResult& result, ShownIn where);

// A save or creation that put the new file in place but could not flush its
// directory (`flush`, a failure): "pass.dat was saved, but its directory could
// not be flushed to disk: Input/output error; the change may not survive a
// power cut". The same in both places: the step adds nothing here.
std::string DirectoryFlushSentence(const std::string& file, FileAction action, const Status& flush);

// "pass.dat does not exist in /home/jo/work", for an error line: which
// directory was looked in is what a user needs when the file is not where
// they thought.
std::string MissingFileSentence(const std::string& file);
// The same with the command that makes one (`maker`, "wardlock-cli init"):
// "pass.dat does not exist in /home/jo/work; wardlock-cli init creates one".
std::string MissingFileSentence(const std::string& file, const std::string& maker);

// A creation that found a file already there (before it began, or at the
// exclusive create): nothing was written. The window's welcome dialog asks
// for a new start to open it; wardlock-cli init never replaces a file.
std::string AlreadyThereSentence(const std::string& file, ShownIn where);

// What stands at `file` when it is not a regular file; refused before
// anything is read from it.
enum class NotAFile : std::uint8_t {
    Directory,
    Special, // a FIFO or a device: reading it could wait for good
};
std::string NotADataFileSentence(const std::string& file, NotAFile what, ShownIn where);

// `file` leads to a file that was deleted (reached through /proc/PID/fd of a
// program that still has it open), for an error line: refused before any read.
std::string DeletedFileSentence(const std::string& file);

// The data file's status could not be looked up (`error`, an errno), for an
// error line: before it is read ("./pass.dat cannot be read: Permission
// denied"), or after it, for the times an export gives ("./pass.dat could not
// be examined: …").
enum class LookedUp : std::uint8_t { BeforeRead, AfterRead };
std::string StatFailureSentence(const std::string& file, int error, LookedUp when);

// A file that plainly is something else (`kind`, not None): "k.kdbx is a
// KeePass database, not a Wardlock data file", for an error line.
std::string ForeignFileSentence(const std::string& file, ForeignKind kind);

// The master password did not open a file whose length (`size` bytes) is not
// a whole number of blocks: a damaged data file, or none at all.
std::string WrongPasswordOrNotADataFileSentence(const std::string& file, long long size);

// A file shorter than one block (`size` bytes), found before the password is
// asked, for an error line.
std::string ShortFileSentence(const std::string& file, long long size);

// wardlock-cli's save found the file changed since its read (its lock is
// taken only at the save): nothing was saved.
std::string ChangedSinceReadSentence(const std::string& file);

// While another writer holds the lock: "pass.dat is being saved by another
// program; waiting…" (in the window's Windows-1252, or UTF-8 on a terminal).
std::string LockWaitSentence(const std::string& file, ShownIn where);
// While another program is still writing the file in place (a copy into it):
// "pass.dat is still being written by another program; waiting…".
std::string StillWrittenSentence(const std::string& file, ShownIn where);
// When the lock stayed taken for the whole wait.
std::string LockBusySentence(const std::string& file, ShownIn where);
// Told once a run where the file system gives no locks and the lock file
// `lockFile` stands in: the same in both places.
std::string NoFileLocksSentence(const std::string& file, const std::string& lockFile);

// What File > Save did, beside the list: "pass.dat saved: 5 accounts.", or,
// when the file already held the list and nothing was written, "Nothing to
// save: pass.dat already holds these 5 accounts.".
std::string SavedSentence(const std::string& file, std::size_t accounts, bool written);

// Any outcome but Match.
std::string FailureSentence(const std::string& file, const PasswordCheckResult& result,
                            ShownIn where);
