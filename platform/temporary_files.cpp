#include "temporary_files.h"

#include "file_system_ops.h"
#include "path_walk.h"

#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t MaxNameStem = 100; // keeps the temporary name below NAME_MAX

constexpr std::string_view ReplaceMark = ".tmp-";
constexpr std::string_view ExportMark = ".export-";

// ".NAME.tmp-": what every temporary name of a replace of NAME starts with
// (".NAME.export-" for an export).
std::string TemporaryPrefix(const std::string& name, std::string_view mark = ReplaceMark) {
    return "." + name.substr(0, MaxNameStem) + std::string(mark);
}

// `prefix` then "PID-COUNT-RANDOM", fresh in this process.
std::string FreshName(const std::string& directory, const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%d-%u-", static_cast<int>(::getpid()),
                  counter.fetch_add(1));
    return directory + "/" + prefix + suffix + RandomNamePart();
}

// The process of the pattern "PID-COUNT-HEX" behind the prefix; 0 when
// `rest` is not of that pattern.
pid_t CreatorOf(const std::string& rest) {
    std::size_t at = 0;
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
    if (at >= rest.size() || rest[at++] != '-' || !digits(false) || at >= rest.size() ||
        rest[at++] != '-' || !digits(true) || at != rest.size()) {
        return 0;
    }
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

// The process that made the export temporary `entry`, for any file name; 0
// when `entry` is none.
pid_t ExportCreator(const std::string& entry) {
    const std::size_t mark = entry.rfind(ExportMark);
    if (entry.size() < 2 || entry[0] != '.' || mark == std::string::npos || mark == 0) {
        return 0;
    }
    return CreatorOf(entry.substr(mark + ExportMark.size()));
}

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

std::string TemporaryName(const std::string& directory, const std::string& name) {
    return FreshName(directory, TemporaryPrefix(name));
}

std::string ExportTemporaryName(const std::string& directory, const std::string& name) {
    return FreshName(directory, TemporaryPrefix(name, ExportMark));
}

std::string RandomNamePart() {
    std::uint64_t bits = 0;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(&bits);
    while (got < sizeof bits) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bits - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (errno != EINTR) {
            // No random source (a kernel before 3.17): the clock still differs
            // per name, and O_EXCL with a retry keeps a guessed name harmless.
            bits ^= static_cast<std::uint64_t>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            break;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

pid_t TemporaryCreator(const std::string& entry, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    if (entry.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    return CreatorOf(entry.substr(prefix.size()));
}

void RemoveStaleTemporaries(const std::string& path) {
    static_cast<void>(
        RemoveStale(path, Leftover::Replace, [](const struct stat&) { return true; }));
}

std::vector<std::string> RemoveStaleExports(const std::string& path) {
    // Another user's file is theirs to clean up, root's included.
    return RemoveStale(path, Leftover::Export,
                       [](const struct stat& info) { return info.st_uid == ::geteuid(); });
}
