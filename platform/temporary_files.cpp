/*
 * Makes and recognises the names of temporary files, so that a leftover can be traced to the
 * process that made it. TemporaryName writes the process id into the name and TemporaryCreator
 * reads it back, both building on TemporaryPrefix, so the two must change together.
 * RemoveStaleTemporaries gathers candidates through the NoteIfStale callback and deletes them only
 * once the listing is over.
 */
#include "temporary_files.h"

#include "file_links.h"
#include "file_system_ops.h"
#include "path_parts.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr std::size_t MaxNameStem = 100; // keeps the temporary name below NAME_MAX

// ".NAME.tmp-": what every temporary name of a replace of NAME starts with.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name.substr(0, MaxNameStem) + ".tmp-";
}

// The process of the pattern "PID-COUNT-HEX" behind the prefix; 0 when
// `rest` is not of that pattern.
pid_t CreatorOf(const std::string& rest) {
    std::size_t at = 0;
    // Takes one run of digits at `at` and fails on an empty run or one of more than 20 characters.
    // For "4711-3-a1b2c3" the three calls leave `at` at 4, 6 and 13, the full length.
    const auto digits = [&](bool hex) {
        const std::size_t from = at;
        while (at < rest.size() &&
               (std::isdigit(static_cast<unsigned char>(rest[at])) != 0 ||
                (hex && std::isxdigit(static_cast<unsigned char>(rest[at])) != 0))) {
            ++at;
        }
        return at > from && at - from <= 20;
    };
    if (!digits(false)) {
        return 0;
    }
    const long long pid = std::atoll(rest.substr(0, at).c_str());
    // The length is tested before each at++ reads a separator, and the last test rejects trailing
    // text.
    if (at >= rest.size() || rest[at++] != '-' || !digits(false) || at >= rest.size() ||
        rest[at++] != '-' || !digits(true) || at != rest.size()) {
        return 0;
    }
    // The range is tested before the cast, which could otherwise turn an oversized number into the
    // id of an unrelated process.
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

struct StaleSearch {
    std::string Name;
    std::string Directory;
    std::vector<std::string> Found;
};

void NoteIfStale(const char* entry, void* context) {
    auto& search = *static_cast<StaleSearch*>(context);
    const pid_t creator = TemporaryCreator(entry, search.Name);
    // A live creator may be writing it still (a first run that takes no lock).
    if (creator != 0 && creator != ::getpid() && ::kill(creator, 0) != 0 && errno == ESRCH) {
        search.Found.push_back(search.Directory + "/" + entry);
    }
}

} // namespace

std::string TemporaryName(const std::string& directory, const std::string& name) {
    static std::atomic<unsigned> counter{0};
    const auto now = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%d-%u-%llx", static_cast<int>(::getpid()),
                  counter.fetch_add(1), now & 0xffffffULL);
    return directory + "/" + TemporaryPrefix(name) + suffix;
}

pid_t TemporaryCreator(const std::string& entry, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    if (entry.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    return CreatorOf(entry.substr(prefix.size()));
}

void RemoveStaleTemporaries(const std::string& path) {
    LinkTarget target;
    if (!FollowLinks(path, target)) {
        return;
    }
    const FileSystemOps& ops = CurrentFileSystemOps();
    StaleSearch search{NameOf(target.Path), DirectoryOf(target.Path), {}};
    if (ops.ListDirectory(search.Directory.c_str(), NoteIfStale, &search) != 0) {
        return; // nothing to learn: the leftovers wait for the next writer
    }
    for (const std::string& file : search.Found) {
        struct stat info {};
        // A directory or link that happens to fit the pattern is left alone.
        if (ops.LinkStat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            ops.RemoveFile(file.c_str());
        }
    }
}
