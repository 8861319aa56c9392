/*
 * Turns the outcomes of reading, saving, creating and password checking into the user's sentences,
 * worded by ShownIn for a message box or an error line. The FailureSentence overloads for
 * DataFileResult and PasswordCheckResult first answer the outcomes that need words of their own,
 * then hand the result's Reason to the overload for Status, which joins file, action and reason.
 * The other functions each word one situation, such as a missing or foreign file or a held lock.
 * No state is kept between calls.
 */
#include "failure_sentence.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Each text starts with a space and ends with a colon and a space, so callers put the file's name
// directly before it and the reason directly after. The switch has no default, which lets a
// compiler warn when FileAction gains a value; the return after it serves a value outside the
// enumerators.
const char* Verb(FileAction action) {
    switch (action) {
    case FileAction::Read:
        return " could not be read: ";
    case FileAction::Save:
        return " could not be saved: ";
    case FileAction::Create:
        return " could not be created: ";
    }
    return " could not be read: ";
}

constexpr char NotRegularText[] = "not a regular file";

std::string IsNotRegular(const std::string& file) {
    return file + " is " + NotRegularText;
}

// The whole reason of an error line: the step, and why where the step alone
// does not say it.
std::string ReasonLine(const Status& reason) {
    // For NotRegularFile, Reason holds the step alone, so the cause is added here; other reasons
    // already end with theirs.
    return reason.Is(StatusOutcome::NotRegularFile) ? reason.Reason + ": " + NotRegularText
                                                    : reason.Reason;
}

std::string ShorterThanBlock(const std::string& file) {
    return file + " is damaged: it is shorter than one block";
}

} // namespace

std::string ReasonText(const Status& reason) {
    // Unlike ReasonLine this leaves the step out, as a message box shows only the cause.
    return reason.Is(StatusOutcome::NotRegularFile) ? NotRegularText : reason.ErrorText();
}

std::string MissingFileSentence(const std::string& file) {
    std::error_code error;
    // The overload with an error_code reports failure instead of throwing a filesystem_error, for
    // example when the current directory can no longer be determined. The sentence then does
    // without the directory.
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    if (error) {
        return file + " does not exist";
    }
    // Works on the text of the path alone and needs no existing file: "./pass.dat" looked for from
    // /home/jo/work becomes /home/jo/work/./pass.dat, then /home/jo/work/pass.dat, which splits
    // into the name and the directory shown.
    const std::filesystem::path normal = absolute.lexically_normal();
    return normal.filename().string() + " does not exist in " + normal.parent_path().string();
}

std::string MissingFileSentence(const std::string& file, const std::string& maker) {
    return MissingFileSentence(file) + "; " + maker + " creates one";
}

std::string AlreadyThereSentence(const std::string& file, ShownIn where) {
    if (where == ShownIn::MessageBox) {
        return "A " + file +
               " has appeared in this folder while this dialog was open. It was left as it is "
               "and nothing was written. Start Wardlock again to open it.";
    }
    return file + " already exists; init never replaces a file, and nothing was written";
}

std::string NotADataFileSentence(const std::string& file, NotAFile what, ShownIn where) {
    if (where == ShownIn::MessageBox) {
        // strerror(EISDIR) gives the system's own words for a directory, so the box reads like one
        // for a read that failed with that error.
        return file + Verb(FileAction::Read) +
               (what == NotAFile::Directory ? std::strerror(EISDIR) : NotRegularText);
    }
    return what == NotAFile::Directory ? file + " is a directory, not a data file"
                                       : IsNotRegular(file) + ", not a data file";
}

std::string DeletedFileSentence(const std::string& file) {
    return file + " leads to a file that was deleted; Wardlock reads and saves only a file that "
                  "has a name";
}

std::string StatFailureSentence(const std::string& file, int error, LookedUp when) {
    const char* step = when == LookedUp::BeforeRead ? " cannot be read" : " could not be examined";
    // The file and the step go in as the context of the errno, and the Reason that comes back is
    // already the whole sentence.
    return Status::FromErrno(error, file + step).Reason;
}

std::string ForeignFileSentence(const std::string& file, ForeignKind kind) {
    // Stays empty for None, which has no wording; callers pass a kind that was recognised.
    const char* what = "";
    switch (kind) {
    case ForeignKind::None:
        break;
    case ForeignKind::KeePass:
        what = "a KeePass database";
        break;
    case ForeignKind::Zip:
        what = "a zip archive";
        break;
    case ForeignKind::SevenZip:
        what = "a 7z archive";
        break;
    case ForeignKind::Tar:
        what = "a tar archive";
        break;
    case ForeignKind::Gzip:
        what = "a gzip-compressed file";
        break;
    case ForeignKind::Xz:
        what = "an xz-compressed file";
        break;
    case ForeignKind::Bzip2:
        what = "a bzip2-compressed file";
        break;
    case ForeignKind::Zstd:
        what = "a zstd-compressed file";
        break;
    case ForeignKind::OpenPgp:
        what = "an OpenPGP file";
        break;
    case ForeignKind::Text:
        what = "a text file";
        break;
    }
    return file + " is " + what + ", not a Wardlock data file";
}

// `size` is only quoted, not tested: the caller must already know that it is not a multiple of
// DataBlockSize.
std::string WrongPasswordOrNotADataFileSentence(const std::string& file, long long size) {
    return "wrong master password for " + file + ", or it is not a Wardlock data file: its " +
           std::to_string(size) + " bytes are not a whole number of " +
           std::to_string(DataBlockSize) + "-byte blocks";
}

std::string ShortFileSentence(const std::string& file, long long size) {
    return ShorterThanBlock(file) + " (" + std::to_string(size) + " bytes)";
}

std::string ChangedSinceReadSentence(const std::string& file) {
    return file + " was changed by another program meanwhile; nothing was saved";
}

std::string FailureSentence(const std::string& file, FileAction action, const Status& reason,
                            ShownIn where) {
    if (where == ShownIn::MessageBox) {
        return file + Verb(action) + ReasonText(reason);
    }
    // A read's reason already says which file could not be opened or read.
    if (action == FileAction::Read) {
        // Only NotRegularFile is worded here, as "./pass.dat is not a regular file"; putting the
        // name and verb before any other reason would name the file twice.
        return reason.Is(StatusOutcome::NotRegularFile) ? IsNotRegular(file) : reason.Reason;
    }
    return file + Verb(action) + ReasonLine(reason);
}

std::string FailureSentence(const std::string& file, FileAction action,
                            const DataFileResult& result, ShownIn where) {
    // A case that returns has its own sentence; one that breaks gets the general sentence below,
    // built from result.Reason. Some cases do either, depending on `where` and `action`.
    switch (result.Outcome) {
    case DataFileOutcome::Ok:
    case DataFileOutcome::IoFailed:
    case DataFileOutcome::CipherFailed:
    case DataFileOutcome::Exists: // "could not be created: File exists"
        break;
    case DataFileOutcome::Missing:
        if (where == ShownIn::ErrorLine) {
            return MissingFileSentence(file);
        }
        break;
    case DataFileOutcome::OutOfMemory:
        // The window's two texts name the step, as its users have always seen them.
        if (where == ShownIn::MessageBox && action == FileAction::Read) {
            return "Out of memory at LoadData(1)";
        }
        if (where == ShownIn::MessageBox && action == FileAction::Save) {
            return "Out of memory at SaveData(2)";
        }
        if (where == ShownIn::ErrorLine && action == FileAction::Read) {
            return "out of memory while reading " + file;
        }
        // Reached by a creation in either place and by a save on an error line; these take the
        // general sentence.
        break;
    case DataFileOutcome::ChangedMeanwhile:
        return where == ShownIn::MessageBox
                   ? file + " was replaced by another program while it was being saved. Nothing "
                            "was saved."
                   : file + " was replaced by another program while it was being saved; nothing "
                            "was saved";
    case DataFileOutcome::ListFull:
        if (where == ShownIn::ErrorLine) {
            return "the entries of " + file + " do not fit in the list";
        }
        break;
    }
    return FailureSentence(file, action, result.Reason, where);
}

std::string DirectoryFlushSentence(const std::string& file, FileAction action,
                                   const Status& flush) {
    // Any action but Create is told as a save.
    const char* done = action == FileAction::Create ? " was created" : " was saved";
    return file + done + ", but its directory could not be flushed to disk: " + flush.ErrorText() +
           "; the change may not survive a power cut";
}

std::string FailureSentence(const std::string& file, const PasswordCheckResult& result,
                            ShownIn where) {
    const bool box = where == ShownIn::MessageBox;
    switch (result.Outcome) {
    case PasswordCheckOutcome::Match:
        // A match is no failure and gives an empty string.
        return {};
    case PasswordCheckOutcome::WrongPassword:
        return box ? "Sorry, that password is incorrect." : "wrong master password for " + file;
    case PasswordCheckOutcome::Damaged:
        return box ? file + " is damaged: it is too short to hold a master password."
                   : ShorterThanBlock(file);
    case PasswordCheckOutcome::Missing:
        if (!box) {
            return MissingFileSentence(file);
        }
        break;
    case PasswordCheckOutcome::Unreadable:
    case PasswordCheckOutcome::CipherFailed:
        break;
    }
    // A password check only reads the file, so what is left is told as a failed read.
    return FailureSentence(file, FileAction::Read, result.Reason, where);
}

namespace {

// The ellipsis: 0x85 in the window's Windows-1252, U+2026 on a terminal.
std::string Waiting(ShownIn where) {
    // "\x85" is kept as a literal of its own: a hex escape takes in every hex digit that follows,
    // so text joined to it inside the quotes could change the character.
    return std::string("waiting") + (where == ShownIn::MessageBox ? "\x85" : "\u2026");
}

} // namespace

std::string SavedSentence(const std::string& file, std::size_t accounts, bool written) {
    // Gives "no accounts" for 0, "1 account" for 1 and, with the "s" added below, "5 accounts" for
    // 5.
    std::string count = accounts == 0 ? "no accounts" : std::to_string(accounts) + " account";
    if (accounts > 1) {
        count += "s";
    }
    if (written) {
        return file + " saved: " + count + ".";
    }
    // Has to agree with the count: "already holds no accounts", "this 1 account", "these 5
    // accounts". The space belongs to the word, so that none is left over for 0.
    const char* these = accounts == 1 ? "this " : accounts == 0 ? "" : "these ";
    return "Nothing to save: " + file + " already holds " + these + count + ".";
}

std::string LockWaitSentence(const std::string& file, ShownIn where) {
    return file + " is being saved by another program; " + Waiting(where);
}

std::string StillWrittenSentence(const std::string& file, ShownIn where) {
    return file + " is still being written by another program; " + Waiting(where);
}

std::string LockBusySentence(const std::string& file, ShownIn where) {
    return where == ShownIn::MessageBox
               ? file + " is being saved by another program. Nothing was saved; try again in a "
                        "moment."
               : file + " is still being saved by another program; try again";
}

std::string NoFileLocksSentence(const std::string& file, const std::string& lockFile) {
    return file + " is on a file system that has no locks; Wardlock uses the lock file " +
           lockFile + " instead.";
}
