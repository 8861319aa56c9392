#include "conflict_copies.h"

#include "file_links.h"
#include "file_system_ops.h"
#include "path_parts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

namespace {

// Reads a tool's marker, the part of a copy's name between the data file's
// stem and its extension, from the front.
class Marker {
public:
    explicit Marker(std::string_view text) : Rest(text) {}

    bool Done() const { return Rest.empty(); }
    std::string_view Left() const { return Rest; }

    bool Take(std::string_view literal) {
        if (!Rest.starts_with(literal)) {
            return false;
        }
        Rest.remove_prefix(literal.size());
        return true;
    }

    // `count` digits, appended to `into`.
    bool Digits(std::size_t count, std::string& into) {
        if (Rest.size() < count ||
            !std::all_of(Rest.begin(), Rest.begin() + static_cast<std::ptrdiff_t>(count),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        into.append(Rest.substr(0, count));
        Rest.remove_prefix(count);
        return true;
    }

    // One or more characters of `allowed` (a predicate).
    template <typename Allowed> bool Run(Allowed allowed) {
        std::size_t n = 0;
        while (n < Rest.size() && allowed(Rest[n])) {
            ++n;
        }
        Rest.remove_prefix(n);
        return n > 0;
    }

    // Everything up to the first `end`, which must be there and not be first;
    // `end` is taken too.
    bool Upto(std::string_view end) {
        const std::size_t at = Rest.find(end);
        if (at == std::string_view::npos || at == 0) {
            return false;
        }
        Rest.remove_prefix(at + end.size());
        return true;
    }

private:
    std::string_view Rest;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// ".sync-conflict-20270103-161319-UNRTABE"; versions before the device's short
// id was added end at the time.
bool SyncthingMarker(Marker m, std::string& stamp) {
    if (!m.Take(".sync-conflict-") || !m.Digits(8, stamp) || !m.Take("-") || !m.Digits(6, stamp)) {
        return false;
    }
    if (m.Done()) {
        return true;
    }
    return m.Take("-") && m.Run([](char c) { return (c >= 'A' && c <= 'Z') || IsDigit(c); }) &&
           m.Done();
}

// " (conflicted copy 2027-01-03 161319)", with the user's name before the date
// when the account has one (the tool replaces parentheses in it); and the
// older "_conflict-20270103-161319".
bool NextcloudMarker(Marker m, std::string& stamp) {
    if (m.Take("_conflict-")) {
        return m.Digits(8, stamp) && m.Take("-") && m.Digits(6, stamp) && m.Done();
    }
    if (!m.Take(" (conflicted copy ")) {
        return false;
    }
    // "2027-01-03 161319)" ends it; a user's name and a space may come first.
    constexpr std::size_t DateSize = 18;
    const std::string_view rest = m.Left();
    if (rest.size() < DateSize) {
        return false;
    }
    const std::string_view user = rest.substr(0, rest.size() - DateSize);
    if (!user.empty() && (!user.ends_with(' ') || user.size() == 1 ||
                          user.find_first_of("()") != std::string_view::npos)) {
        return false;
    }
    Marker date(rest.substr(user.size()));
    return date.Digits(4, stamp) && date.Take("-") && date.Digits(2, stamp) && date.Take("-") &&
           date.Digits(2, stamp) && date.Take(" ") && date.Digits(6, stamp) && date.Take(")") &&
           date.Done();
}

// " (Jo's conflicted copy 2027-01-03)", then " (1)" and up for a further copy
// of the same day. Newer versions write the typographic apostrophe.
bool DropboxMarker(Marker m, std::string& stamp) {
    if (!m.Take(" (")) {
        return false;
    }
    Marker straight = m;
    if (straight.Upto("'s conflicted copy ")) {
        m = straight;
    } else if (!m.Upto("\xE2\x80\x99s conflicted copy ")) {
        return false;
    }
    if (!m.Digits(4, stamp) || !m.Take("-") || !m.Digits(2, stamp) || !m.Take("-") ||
        !m.Digits(2, stamp) || !m.Take(")")) {
        return false;
    }
    if (m.Done()) {
        return true;
    }
    return m.Take(" (") && m.Run(IsDigit) && m.Take(")") && m.Done();
}

// The tool and the time of `entry`'s marker, for the data file `dataName`.
SyncTool ReadCopyName(std::string_view entry, std::string_view dataName, std::string& stamp) {
    // The extension is from the last dot on, unless that dot begins the name.
    const std::size_t dot = dataName.rfind('.');
    const std::size_t stemSize = dot == std::string_view::npos || dot == 0 ? dataName.size() : dot;
    const std::string_view stem = dataName.substr(0, stemSize);
    const std::string_view extension = dataName.substr(stemSize);
    if (stem.empty() || entry.size() <= stem.size() + extension.size() ||
        !entry.starts_with(stem) || !entry.ends_with(extension)) {
        return SyncTool::None;
    }
    const Marker marker(entry.substr(stem.size(), entry.size() - stem.size() - extension.size()));
    stamp.clear();
    if (SyncthingMarker(marker, stamp)) {
        return SyncTool::Syncthing;
    }
    stamp.clear();
    if (NextcloudMarker(marker, stamp)) {
        return SyncTool::Nextcloud;
    }
    stamp.clear();
    if (DropboxMarker(marker, stamp)) {
        return SyncTool::Dropbox;
    }
    stamp.clear();
    return SyncTool::None;
}

struct CopySearch {
    std::string DataName;
    std::vector<ConflictCopy> Found;
};

void NoteIfCopy(const char* entry, void* context) {
    auto& search = *static_cast<CopySearch*>(context);
    std::string stamp;
    if (const SyncTool tool = ReadCopyName(entry, search.DataName, stamp); tool != SyncTool::None) {
        search.Found.push_back({{}, entry, tool, std::move(stamp)});
    }
}

} // namespace

SyncTool ConflictCopyTool(std::string_view entry, std::string_view dataName) {
    std::string stamp;
    return ReadCopyName(entry, dataName, stamp);
}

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
        if (ops.LinkStat(copy.Path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            copies.push_back(std::move(copy));
        }
    }
    std::sort(copies.begin(), copies.end(), [](const ConflictCopy& a, const ConflictCopy& b) {
        return std::tie(a.Stamp, a.Name) < std::tie(b.Stamp, b.Name);
    });
    return Status::Ok();
}
