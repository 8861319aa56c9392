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
