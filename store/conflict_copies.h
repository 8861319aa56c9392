#pragma once
// The conflict copies a sync tool leaves beside a data file when two computers
// changed it while apart: which tool made a name, and the copies beside a file.
// A copy keeps the data file's stem and extension around the tool's marker:
//   Syncthing            pass.sync-conflict-20270103-161319-UNRTABE.dat
//   Nextcloud, ownCloud  pass (conflicted copy 2027-01-03 161319).dat
//                        pass (conflicted copy jo 2027-01-03 161319).dat
//                        pass_conflict-20270103-161319.dat
//   Dropbox              pass (Jo's conflicted copy 2027-01-03).dat
//                        pass (Jo's conflicted copy 2027-01-03) (1).dat
// The tools' temporary files (".syncthing.pass.dat.tmp", "pass.dat.~1a2b", …)
// and Wardlock's own are no copies.

#include "status.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class SyncTool : std::uint8_t {
    None,
    Syncthing,
    Nextcloud, // Nextcloud and ownCloud name their copies alike
    Dropbox,
};

// The tool whose conflict copy of the data file named `dataName` ("pass.dat")
// the name `entry` is; None when it is none.
SyncTool ConflictCopyTool(std::string_view entry, std::string_view dataName);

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
