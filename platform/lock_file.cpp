#include "lock_file.h"

#include "file_system_ops.h"
#include "kept_file_names.h"
#include "path_parts.h"
#include "write_all.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>
#include <span>
#include <vector>

namespace {

// A lock file is a few dozen bytes; anything larger is no lock file of ours.
constexpr std::size_t MaxLockFileSize = 1024;

struct Holder {
    std::string Host;
    pid_t Pid = 0;
};

// The host and process a lock file names; false when it names none (a writer
// that died between making it and writing it, or not a lock file of ours).
bool ReadHolder(const std::vector<std::uint8_t>& bytes, Holder& holder) {
    const std::string text(bytes.begin(), bytes.end());
    const auto hostEnd = text.find('\n');
    if (hostEnd == std::string::npos || hostEnd == 0 || text.empty() || text.back() != '\n') {
        return false;
    }
    const std::string pid = text.substr(hostEnd + 1, text.size() - hostEnd - 2);
    if (pid.empty() || pid.size() > 10 ||
        pid.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    holder.Host = text.substr(0, hostEnd);
    holder.Pid = static_cast<pid_t>(std::strtol(pid.c_str(), nullptr, 10));
    return holder.Pid > 0;
}

bool IsOlderThan(const struct stat& info, std::chrono::seconds age) {
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec));
    return std::chrono::system_clock::now() - modified > age;
}

// The lock files this process holds now, by path: one that names this process
// and is not among them was left by a release that could not remove it.
std::mutex HeldHereGuard;
std::set<std::string>& HeldHere() {
    static std::set<std::string> held;
    return held;
}

bool IsHeldHere(const std::string& path) {
    const std::lock_guard<std::mutex> guard(HeldHereGuard);
    return HeldHere().contains(path);
}

// A lock file whose writer is gone: a process of this host that no longer
// runs (or this one, which no longer holds it), or any lock file older than
// the bound (another host's, one naming no one, or one whose process number
// another process may have been given since).
bool IsStale(const std::string& path, const std::vector<std::uint8_t>& bytes,
             const struct stat& info) {
    if (IsOlderThan(info, StaleLockFileAge)) {
        return true;
    }
    Holder holder;
    if (!ReadHolder(bytes, holder) || holder.Host != ThisHost()) {
        return false;
    }
    if (holder.Pid == ::getpid()) {
        return !IsHeldHere(path);
    }
    return ::kill(holder.Pid, 0) != 0 && errno == ESRCH;
}

// The lock file `name` beside the data file `dataFile` reached, read through a
// walk from its folder: its bytes, which file it is and its status. False when
// it is not there, is no regular file or cannot be read.
bool ReadLockFile(const WalkedPath& dataFile, const std::string& name,
                  std::vector<std::uint8_t>& bytes, FileIdentity& identity, struct stat& info) {
    WalkedPath file;
    if (!WalkPathIn(dataFile, name, file) || !file.Exists() || !S_ISREG(file.Info().st_mode)) {
        return false;
    }
    info = file.Info();
    return static_cast<bool>(
        ReadWholeFile(file.Held(), bytes, FileKind::Any, &identity, MaxLockFileSize));
}

// Moves a stale lock file aside and removes it. Another writer may have taken
// it over and made a new one since it was read (inode numbers are soon given
// again, so the bytes are compared too): one that is not the stale file is put
// back.
void TakeOver(const FileSystemOps& ops, const WalkedPath& dataFile, const std::string& name,
              const std::vector<std::uint8_t>& staleBytes, const FileIdentity& stale) {
    const std::string aside = NameOf(TemporaryName(".", name));
    const std::string lockAt = dataFile.InFolder(name);
    const std::string asideAt = dataFile.InFolder(aside);
    if (ops.Rename(lockAt.c_str(), asideAt.c_str()) != 0) {
        return; // gone already, or another writer's now: the next try tells
    }
    std::vector<std::uint8_t> moved;
    FileIdentity movedIdentity;
    struct stat info {};
    if (ReadLockFile(dataFile, aside, moved, movedIdentity, info) && movedIdentity == stale &&
        moved == staleBytes) {
        ops.RemoveFile(asideAt.c_str());
        return;
    }
    if (ops.RenameNoReplace(asideAt.c_str(), lockAt.c_str()) != 0) {
        ops.RemoveFile(asideAt.c_str()); // a third writer holds the name now
    }
}

// Makes the lock file `name` beside the data file `dataFile` (shown as
// `shown`) and writes who holds it.
Status MakeLockFile(const FileSystemOps& ops, const WalkedPath& dataFile, const std::string& name,
                    const std::string& shown, HeldLockFile& held) {
    const std::string at = dataFile.InFolder(name);
    const int fd = ops.CreateTemporary(at.c_str(), 0600);
    if (fd < 0) {
        const int error = errno;
        return Status::FromErrno(error, "creating " + shown);
    }
    held.Text = LockFileText(ThisHost(), ::getpid());
    struct stat made {};
    Status written = WriteAll(
        fd, std::span(reinterpret_cast<const std::uint8_t*>(held.Text.data()), held.Text.size()),
        "writing " + shown);
    if (written && ops.StatOpen(fd, &made) != 0) {
        const int error = errno;
        written = Status::FromErrno(error, "examining " + shown);
    }
    if (ops.CloseFile(fd) != 0 && written) {
        const int error = errno;
        written = Status::FromErrno(error, "closing " + shown);
    }
    if (!written) {
        ops.RemoveFile(at.c_str());
        return written;
    }
    held.Path = shown;
    held.Identity = {made.st_dev, made.st_ino};
    const std::lock_guard<std::mutex> guard(HeldHereGuard);
    HeldHere().insert(shown);
    return Status::Ok();
}

} // namespace

std::string LockFileText(const std::string& host, pid_t pid) {
    return host + "\n" + std::to_string(pid) + "\n";
}

std::string ThisHost() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

Status TryLockFile(const std::string& dataFile, HeldLockFile& held) {
    held = {};
    const FileSystemOps& ops = CurrentFileSystemOps();
    WalkedPath walked;
    if (Status reached = WalkPath(dataFile, walked); !reached) {
        return reached;
    }
    const std::string name = LockFileName(walked.Name());
    const std::string shown = LockFileName(walked.Shown()); // as the data file is named
    Status made = MakeLockFile(ops, walked, name, shown, held);
    if (made.IsErrno(EEXIST)) {
        std::vector<std::uint8_t> bytes;
        FileIdentity identity;
        struct stat info {};
        if (!ReadLockFile(walked, name, bytes, identity, info) || !IsStale(shown, bytes, info)) {
            return made; // held, or gone or changed since: tried again later
        }
        TakeOver(ops, walked, name, bytes, identity);
        made = MakeLockFile(ops, walked, name, shown, held);
    }
    if (made) {
        held.DataFile = std::move(walked);
        held.Name = name;
    }
    return made;
}

void ReleaseLockFile(HeldLockFile& held) noexcept {
    if (held.Path.empty()) {
        return;
    }
    try {
        {
            const std::lock_guard<std::mutex> guard(HeldHereGuard);
            HeldHere().erase(held.Path);
        }
        std::vector<std::uint8_t> bytes;
        FileIdentity identity;
        struct stat info {};
        if (ReadLockFile(held.DataFile, held.Name, bytes, identity, info) &&
            identity == held.Identity && std::string(bytes.begin(), bytes.end()) == held.Text) {
            CurrentFileSystemOps().RemoveFile(held.DataFile.InFolder(held.Name).c_str());
        }
    } catch (const std::bad_alloc&) {
        // Left behind: the next writer takes it over once this process is gone.
    }
    held = {};
}
