#include "temporary_files.h"

#include "file_system_ops.h"
#include "kept_file_names.h"
#include "path_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace {

enum class Leftover : std::uint8_t { Replace, Export };

struct StaleSearch {
    Leftover Kind;
    std::string Name; // of the file replaced; an export's may be any
    std::vector<std::string> Found;
};

void NoteIfStale(const char* entry, void* context) {
    auto& search = *static_cast<StaleSearch*>(context);
    const pid_t creator = search.Kind == Leftover::Export ? ExportCreator(entry)
                                                          : TemporaryCreator(entry, search.Name);
    // A live creator may be writing it still (a first run that takes no lock).
    if (creator != 0 && creator != ::getpid() && ::kill(creator, 0) != 0 && errno == ESRCH) {
        search.Found.emplace_back(entry);
    }
}

// The stale leftovers of `kind` in the directory the walk of `path` reaches
// that `remove` accepts, removed; as messages name them.
template <typename Accept>
std::vector<std::string> RemoveStale(const std::string& path, Leftover kind, Accept remove) {
    std::vector<std::string> removed;
    WalkedPath walked;
    if (!WalkPath(path, walked)) {
        return removed;
    }
    const FileSystemOps& ops = CurrentFileSystemOps();
    StaleSearch search{kind, walked.Name(), {}};
    if (ops.ListDirectory(walked.Folder().c_str(), NoteIfStale, &search) != 0) {
        return removed; // nothing to learn: the leftovers wait for the next writer
    }
    for (const std::string& entry : search.Found) {
        const std::string file = walked.InFolder(entry);
        struct stat info {};
        if (ops.LinkStat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && remove(info) &&
            ops.RemoveFile(file.c_str()) == 0) {
            removed.push_back(walked.ShownIn(entry));
        }
    }
    return removed;
}

} // namespace

void RemoveStaleTemporaries(const std::string& path) {
    static_cast<void>(
        RemoveStale(path, Leftover::Replace, [](const struct stat&) { return true; }));
}

std::vector<std::string> RemoveStaleExports(const std::string& path) {
    // Another user's file is theirs to clean up, root's included.
    return RemoveStale(path, Leftover::Export,
                       [](const struct stat& info) { return info.st_uid == ::geteuid(); });
}
