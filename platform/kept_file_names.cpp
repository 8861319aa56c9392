#include "kept_file_names.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace {

constexpr std::size_t MaxNameStem = 100; // keeps the temporary name below NAME_MAX

constexpr std::string_view ReplaceMark = ".tmp-";
constexpr std::string_view ExportMark = ".export-";

constexpr std::size_t RandomNameDigits = 16;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLowerHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}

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
pid_t CreatorOf(std::string_view rest) {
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
    const long long pid = std::atoll(std::string(rest.substr(0, at)).c_str());
    if (at >= rest.size() || rest[at++] != '-' || !digits(false) || at >= rest.size() ||
        rest[at++] != '-' || !digits(true) || at != rest.size()) {
        return 0;
    }
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max() ? static_cast<pid_t>(pid) : 0;
}

const char* MarkerOf(KeptCopy kind) {
    return kind == KeptCopy::Damaged ? "damaged" : "unsaved";
}

// "pass.dat.damaged-": what every name of a copy of `kind` starts with.
std::string KeptCopyPrefix(KeptCopy kind) {
    return std::string(DataFileName) + "." + MarkerOf(kind) + "-";
}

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

} // namespace

std::string LockFileName(const std::string& path) {
    return path + ".lock";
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
    char text[RandomNameDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

std::string TemporaryName(const std::string& directory, const std::string& name) {
    return FreshName(directory, TemporaryPrefix(name));
}

std::string ExportTemporaryName(const std::string& directory, const std::string& name) {
    return FreshName(directory, TemporaryPrefix(name, ExportMark));
}

pid_t TemporaryCreator(std::string_view entry, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    if (!entry.starts_with(prefix)) {
        return 0;
    }
    return CreatorOf(entry.substr(prefix.size()));
}

pid_t ExportCreator(std::string_view entry) {
    const std::size_t mark = entry.rfind(ExportMark);
    if (entry.size() < 2 || entry[0] != '.' || mark == std::string_view::npos || mark == 0) {
        return 0;
    }
    return CreatorOf(entry.substr(mark + ExportMark.size()));
}

std::string KeptCopyStemNow(KeptCopy kind) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return KeptCopyPrefix(kind) + stamp;
}

std::string KeptCopyName(std::string_view stem) {
    return std::string(stem) + "-" + RandomNamePart();
}

bool IsKeptCopyName(std::string_view entry, KeptCopy kind) {
    const std::string prefix = KeptCopyPrefix(kind);
    constexpr std::string_view shape = "99999999-999999-xxxxxxxxxxxxxxxx";
    static_assert(shape.size() == 16 + RandomNameDigits);
    if (!entry.starts_with(prefix) || entry.size() != prefix.size() + shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = entry[prefix.size() + i];
        if (shape[i] == '-' ? c != '-' : !(shape[i] == '9' ? IsDigit(c) : IsLowerHex(c))) {
            return false;
        }
    }
    return true;
}

SyncTool ConflictCopyTool(std::string_view entry, std::string_view dataName) {
    std::string stamp;
    return ConflictCopyTool(entry, dataName, stamp);
}

SyncTool ConflictCopyTool(std::string_view entry, std::string_view dataName, std::string& stamp) {
    stamp.clear();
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
