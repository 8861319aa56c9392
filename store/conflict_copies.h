#pragma once
// The conflict copies a sync tool leaves beside a data file when two computers
// changed it while apart: the search for those beside a file. Which names are
// copies, and which tool made one, is kept_file_names.h's.

#include "kept_file_names.h"
#include "status.h"

#include <string>
#include <vector>

struct ConflictCopy {
    std::string Path; // beside the data file: "pass (conflicted copy …).dat", "dir/pass…"
    std::string Name; // the name alone
    SyncTool Tool = SyncTool::None;
    std::string Stamp; // the time in the name, as digits "YYYYMMDDhhmmss" (Dropbox: the date)
};

// The conflict copies beside the data file `dataFile` (in the folder its
// links lead to, under the rule of file_links.h): regular files only, oldest
// first by the time in their names, then by name. Fails when the folder cannot
// be listed; `copies` is then empty.
Status FindConflictCopies(const std::string& dataFile, std::vector<ConflictCopy>& copies);
