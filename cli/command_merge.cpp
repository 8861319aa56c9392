// merge: a sync tool's conflict copies (or the files named) merged into the
// data file, then removed once the merged file is saved.

#include "conflict_copies.h"
#include "conflict_copy_sentence.h"
#include "damage_sentence.h"
#include "data_file_access.h"
#include "entry_buffer.h"
#include "failure_sentence.h"
#include "file_merge.h"
#include "file_reading.h"
#include "file_system_ops.h"
#include "merge_note.h"
#include "path_parts.h"
#include "shown_text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char Untouched[] = "nothing was merged";

using Password = SecretBuffer<MasterPasswordSize>;

// A copy to merge, opened, and the password it opened with.
struct Copy {
    ConflictCopy Found;
    CopyOpening Opened;
    const Password* OpenedWith = nullptr;
    CopyMerge Merged;
    bool Removed = false;
    // Opened with a password other than the data file's, and the versions do
    // not tell which is newer: kept, whatever else.
    bool OtherPassword = false;
    // Its password is the newer one, and the merged file is sealed under it.
    bool PasswordTaken = false;
    // Its password is older than the data file's, which stays.
    bool PasswordOlder = false;
};

// `path` as a word of a shell command line.
std::string ShellWord(const std::string& path) {
    if (path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                               "._-/+,:@%") == std::string::npos) {
        return path;
    }
    std::string word = "'";
    for (const char c : path) {
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return word + "'";
}

// The files named on the command line, each once, each there and none the data file itself.
CommandOutcome NamedCopies(const CliArguments& arguments, std::vector<Copy>& copies) {
    const FileSystemOps& ops = CurrentFileSystemOps();
    struct stat data {};
    const bool dataThere = ops.Stat(arguments.File.c_str(), &data) == 0;
    std::vector<FileIdentity> seen;
    for (const std::string& path : arguments.Copies) {
        struct stat info {};
        if (ops.Stat(path.c_str(), &info) != 0) {
            const int error = errno;
            return CommandOutcome::Failed(
                error == ENOENT ? MissingFileSentence(path)
                                : StatFailureSentence(path, error, LookedUp::BeforeRead));
        }
        const FileIdentity identity{info.st_dev, info.st_ino};
        if (dataThere && identity == FileIdentity{data.st_dev, data.st_ino}) {
            return CommandOutcome::Failed(path + " is " + arguments.File + " itself; " + Untouched);
        }
        if (std::find(seen.begin(), seen.end(), identity) != seen.end()) {
            continue;
        }
        seen.push_back(identity);
        Copy copy;
        copy.Found = {
            path, NameOf(path), ConflictCopyTool(NameOf(path), NameOf(arguments.File)), {}};
        copies.push_back(std::move(copy));
    }
    return {};
}

// Why a copy did not open, as the command's error line.
CommandOutcome NotOpened(const std::string& path, const CopyOpening& opened) {
    if (!opened.Check.IsMatch()) {
        return CommandOutcome::Failed(FailureSentence(path, opened.Check, ShownIn::ErrorLine) +
                                      "; " + Untouched);
    }
    if (!opened.Read) {
        return CommandOutcome::Failed(
            FailureSentence(path, FileAction::Read, opened.Read, ShownIn::ErrorLine) + "; " +
            Untouched);
    }
    // Merging it would take cut fields as they are and drop a partial block.
    return CommandOutcome::Failed(DamagedFileRefusedSentence(
        path, Untouched, "wardlock-cli -f " + ShellWord(path) + " check"));
}

// Opens a copy with the data file's password, or one typed for an earlier
// copy, or else one asked for now; each password is asked once.
CommandOutcome OpenCopy(const CommandContext& context, Password& master,
                        std::vector<std::unique_ptr<Password>>& typed, Copy& copy) {
    const std::string& path = copy.Found.Path;
    const auto tryWith = [&](Password& password) {
        copy.Opened = OpenConflictCopy(path, password.Span());
        copy.OpenedWith = &password;
        return copy.Opened.Check.Outcome != PasswordCheckOutcome::WrongPassword;
    };
    bool decided = tryWith(master);
    for (std::size_t i = 0; !decided && i < typed.size(); ++i) {
        decided = tryWith(*typed[i]);
    }
    if (!decided) {
        typed.push_back(std::make_unique<Password>());
        const std::string prompt = "Master password of " + Quoted(path) + ": ";
        if (Status read = context.Passwords.Read(prompt.c_str(), typed.back()->Span()); !read) {
            return CommandOutcome::Failed(read.Reason);
        }
        tryWith(*typed.back());
    }
    if (!copy.Opened.IsOpen() || IsDamaged(copy.Opened.Read)) {
        return NotOpened(path, copy.Opened);
    }
    return {};
}

// The copies to merge: those named, or every one beside the data file.
CommandOutcome CopiesToMerge(const CliArguments& arguments, std::vector<Copy>& copies) {
    if (!arguments.Copies.empty()) {
        return NamedCopies(arguments, copies);
    }
    std::vector<ConflictCopy> found;
    if (Status listed = FindConflictCopies(arguments.File, found); !listed) {
        return CommandOutcome::Failed(listed.Reason);
    }
    for (ConflictCopy& each : found) {
        copies.push_back(Copy{std::move(each), {}, nullptr, {}});
    }
    return {};
}

// The password the merged file is sealed under: the data file's, or a
// copy's that the versions show is newer. A copy under a password that is
// neither that one nor older is kept (OtherPassword).
const Password* NewerPassword(const Password& master, std::vector<Copy>& copies) {
    const Password* newer = &master;
    for (Copy& copy : copies) {
        if (copy.Merged.Password == CopyPasswordAge::Newer &&
            (newer == &master || newer == copy.OpenedWith)) {
            newer = copy.OpenedWith;
        }
    }
    for (Copy& copy : copies) {
        copy.PasswordTaken = newer != &master && copy.OpenedWith == newer;
        copy.PasswordOlder = newer == &master && copy.Merged.Password == CopyPasswordAge::Older;
        copy.OtherPassword =
            copy.OpenedWith != newer && copy.OpenedWith != &master && !copy.PasswordOlder;
    }
    return newer;
}

// Removes the merged copies; the first failure is the command's error line.
CommandOutcome RemoveCopies(const std::string& path, std::vector<Copy>& copies) {
    CommandOutcome outcome;
    for (Copy& copy : copies) {
        if (copy.OtherPassword) {
            continue; // which password stays is the user's to say
        }
        copy.Removed = CurrentFileSystemOps().RemoveFile(copy.Found.Path.c_str()) == 0;
        if (!copy.Removed && outcome.IsOk()) {
            outcome = CommandOutcome::Failed(CopyNotRemovedSentence(
                path, copy.Found.Path, Status::FromErrno(errno, "removing " + copy.Found.Path)));
        }
    }
    return outcome;
}

// What became of one copy, and every difference it brought.
std::string CopyLine(const std::string& path, const Copy& copy, bool dryRun) {
    const CopyMergeEnd end = dryRun         ? CopyMergeEnd::DryRun
                             : copy.Removed ? CopyMergeEnd::Removed
                                            : CopyMergeEnd::Kept;
    const CopyMerge& merged = copy.Merged;
    // A newer master password is news, whatever the entries.
    const bool nothingNew = merged.NothingNew && !copy.PasswordTaken;
    std::string line = CopyMergedSentence(path, copy.Found.Path, nothingNew, end);
    if (!merged.NothingNew) {
        const std::string note = MergeNote(
            merged.Merge, merged.BaseKnown ? MergeNoteKind::Copy : MergeNoteKind::CopyWithoutBase,
            path, ShownIn::ErrorLine);
        line += note.empty() ? "" : " " + note;
    }
    if (copy.OtherPassword && !dryRun) {
        line += " " + CopyUnderOtherPasswordSentence(path, copy.Found.Path, ShownIn::ErrorLine);
    }
    if (copy.PasswordTaken || copy.PasswordOlder) {
        line += " " + NewerPasswordSentence(path, copy.PasswordTaken, dryRun);
    }
    return Escaped(line) + "\n";
}

std::string CopyLines(const std::string& path, const std::vector<Copy>& copies, bool dryRun) {
    std::string lines;
    for (const Copy& copy : copies) {
        lines += CopyLine(path, copy, dryRun);
    }
    return lines;
}

// Merges every copy into the opened file's list; true when the list changed.
bool MergeCopies(const std::string& path, OpenedDataFile& file, std::vector<Copy>& copies) {
    const FileVersions versions = FileVersions::For(path);
    // The file's own entries, whatever the copies merged before add to the list.
    const std::span<const TPassListEntry> listed = file.List.View();
    EntryBuffer read(listed.size());
    std::copy(listed.begin(), listed.end(), read.Data());
    const MergeSide dataFile{file.Session.LoadedImage().View(), read.View(), file.Master.Span(),
                             ModifiedNsOf(path)};
    bool changed = false;
    for (Copy& copy : copies) {
        copy.Merged =
            MergeConflictCopy(file.List, dataFile, copy.Opened, copy.OpenedWith->Span(), versions);
        changed = changed || !copy.Merged.NothingNew;
    }
    return changed;
}

} // namespace

CommandOutcome RunMerge(const CommandContext& context) {
    const CliArguments& arguments = context.Arguments;
    const std::string& path = arguments.File;
    const bool dryRun = arguments.DryRun;

    std::vector<Copy> copies;
    if (CommandOutcome listed = CopiesToMerge(arguments, copies); !listed.IsOk()) {
        return listed;
    }
    if (copies.empty()) {
        WriteNote(context, NoConflictCopySentence(path) + "\n");
        return {};
    }
    // A password asked for a copy comes between the read and the save.
    const DataFileLock lock = dryRun                             ? DataFileLock::None
                              : context.Passwords.FromTerminal() ? DataFileLock::TakenAtSave
                                                                 : DataFileLock::HeldFromRead;
    OpenedDataFile file;
    if (CommandOutcome opened = OpenDataFileToChange(context, Untouched, file, lock);
        !opened.IsOk()) {
        return opened;
    }
    std::vector<std::unique_ptr<Password>> typed;
    for (Copy& copy : copies) {
        if (CommandOutcome opened = OpenCopy(context, file.Master, typed, copy); !opened.IsOk()) {
            return opened;
        }
    }

    const bool changed = MergeCopies(path, file, copies);
    // A master password changed on one side while apart: the newer stays,
    // where the versions tell which it is.
    const Password* sealUnder = NewerPassword(file.Master, copies);
    if (dryRun) {
        return WriteOutput(context,
                           CopyLines(path, copies, true) + "Nothing was written (--dry-run).\n");
    }
    // With nothing to save, the copies still go only while the file is the one read.
    if (CommandOutcome saved =
            changed || sealUnder != &file.Master
                ? ReplaceOpened(path, file, sealUnder->Span(), file.List, VersionHow::Merged)
                : HoldOpened(path, file);
        !saved.IsOk()) {
        return saved;
    }
    // Only now that the merged file is in place may a copy go.
    const CommandOutcome removed = arguments.Keep ? CommandOutcome{} : RemoveCopies(path, copies);
    WriteNote(context, CopyLines(path, copies, false));
    return removed;
}
