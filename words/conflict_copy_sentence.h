#pragma once
// What the two programs say when a sync tool left conflict copies of pass.dat
// beside it (store/conflict_copies.h): which copy, and which tool made it.

#include "conflict_copies.h"
#include "failure_sentence.h"

#include <span>
#include <string>

// "Syncthing", "Nextcloud or ownCloud", "Dropbox".
std::string SyncToolName(SyncTool tool);

// `copies` (at least one, oldest first) were found beside `file`. One copy is
// named with its tool; of several, the count and the first:
//   pass.dat has a conflict copy made by Syncthing: "pass.sync-conflict-….dat"
//   pass.dat has 3 conflict copies, the first made by Dropbox: "pass (…).dat"
// A message box names a copy by its name, in Windows-1252, and ends with a
// full stop; an error line names its path and, with `merger` ("wardlock-cli
// merge"), the command that merges them: "…; wardlock-cli merge merges it".
std::string ConflictCopySentence(const std::string& file, std::span<const ConflictCopy> copies,
                                 ShownIn where, const std::string& merger = {});

// How the merge of one copy into `file` ended (file_merge.h), the sentence
// that begins its note (MergeNote's MergeNoteKind::Copy follows):
//   "pass.sync-conflict-….dat" was merged into pass.dat and removed.
//   "pass.sync-conflict-….dat" was merged into pass.dat and kept.
//   "pass.sync-conflict-….dat" would be merged into pass.dat.
// A copy that brings nothing new (`nothingNew`):
//   "pass.sync-conflict-….dat" holds nothing that pass.dat lacks and was removed.
enum class CopyMergeEnd : std::uint8_t {
    Removed, // merged, saved, then removed
    Kept,    // merged and saved; the copy left where it is
    DryRun,  // nothing written
};
std::string CopyMergedSentence(const std::string& file, const std::string& copy, bool nothingNew,
                               CopyMergeEnd end);

// The merge was saved, but the copy stayed (`removal`, a failure), for an error line.
// A copy sealed under another master password than the data file's: the
// merge took its entries, but which of the two passwords is the one to keep
// is the user's to say, so the copy stays.
std::string CopyUnderOtherPasswordSentence(const std::string& file, const std::string& copy,
                                           ShownIn where);

// A master password changed on one side while apart, where the versions
// kept show which: the merged file takes the copy's (`copysTaken`), or keeps
// its own; `dryRun`: nothing was written.
//   pass.dat now opens with the copy's master password, which was changed after the two parted.
//   pass.dat would open with the copy's master password, which was changed after the two parted.
//   pass.dat keeps its own master password, which was changed after the copy parted from it.
std::string NewerPasswordSentence(const std::string& file, bool copysTaken, bool dryRun);

std::string CopyNotRemovedSentence(const std::string& file, const std::string& copy,
                                   const Status& removal);

// A merge that found no copy beside `file`, for a note.
std::string NoConflictCopySentence(const std::string& file);

// A copy's name as the file system holds it (UTF-8) in the window's
// Windows-1252, as the sentences above name it in a message box.
std::string NameInWindows1252(const std::string& name);
