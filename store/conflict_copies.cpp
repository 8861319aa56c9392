/*
 * Lists the data file's directory, after following links, and collects the entries whose names
 * ConflictCopyTool recognises. The listing callback gathers only names, tools and stamps; a second
 * pass builds the paths, keeps the regular files and sorts them. The output is cleared first and
 * filled last, so it is empty after a failure.
 */
#include "conflict_copies.h"

#include "file_links.h"
#include "file_system_ops.h"
#include "kept_file_names.h"
#include "path_parts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace {

struct CopySearch {
    std::string DataName;
    std::vector<ConflictCopy> Found;
};

void NoteIfCopy(const char* entry, void* context) {
    auto& search = *static_cast<CopySearch*>(context);
    std::string stamp;
    if (const SyncTool tool = ConflictCopyTool(entry, search.DataName, stamp);
        tool != SyncTool::None) {
        search.Found.push_back({{}, entry, tool, std::move(stamp)});
    }
}

} // namespace

Status FindConflictCopies(const std::string& dataFile, std::vector<ConflictCopy>& copies) {
    copies.clear();
    LinkTarget target;
    if (Status followed = FollowLinks(dataFile, target); !followed) {
        return followed;
    }
    const std::string directory = DirectoryOf(target.Path);
    CopySearch search{NameOf(target.Path), {}};
    const FileSystemOps& ops = CurrentFileSystemOps();
    if (ops.ListDirectory(directory.c_str(), NoteIfCopy, &search) != 0) {
        return Status::FromErrno(errno, "listing " + directory);
    }
    // "pass.dat" finds "pass (…).dat", not "./pass (…).dat".
    std::string prefix;
    if (target.Path.find('/') != std::string::npos) {
        prefix = directory == "/" ? directory : directory + "/";
    }
    for (ConflictCopy& copy : search.Found) {
        copy.Path = prefix + copy.Name;
        struct stat info {};
        // An entry gone since the listing, or one that is no regular file, is skipped without
        // failing the search.
        if (ops.LinkStat(copy.Path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            copies.push_back(std::move(copy));
        }
    }
    // The name settles equal stamps, so the order does not depend on the directory's.
    std::sort(copies.begin(), copies.end(), [](const ConflictCopy& a, const ConflictCopy& b) {
        return std::tie(a.Stamp, a.Name) < std::tie(b.Stamp, b.Name);
    });
    return Status::Ok();
}
