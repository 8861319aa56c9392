#include "lock_file.h"

#include "file_system_ops.h"
#include "path_parts.h"
#include "temporary_files.h"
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

// Moves a stale lock file aside and removes it. Another writer may have taken
// it over and made a new one since it was read (inode numbers are soon given
// again, so the bytes are compared too): one that is not the stale file is put
// back.
void TakeOver(const FileSystemOps& ops, const std::string& path,
              const std::vector<std::uint8_t>& staleBytes, const FileIdentity& stale) {
    const std::string aside = TemporaryName(DirectoryOf(path), NameOf(path));
    if (ops.Rename(path.c_str(), aside.c_str()) != 0) {
        return; // gone already, or another writer's now: the next try tells
    }
    std::vector<std::uint8_t> moved;
    FileIdentity movedIdentity;
    if (ReadWholeFile(aside, moved, FileKind::RegularOnly, &movedIdentity, MaxLockFileSize) &&
        movedIdentity == stale && moved == staleBytes) {
        ops.RemoveFile(aside.c_str());
        return;
    }
    if (ops.RenameNoReplace(aside.c_str(), path.c_str()) != 0) {
        ops.RemoveFile(aside.c_str()); // a third writer holds the name now
    }
}

// Makes the lock file and writes who holds it.
Status MakeLockFile(const FileSystemOps& ops, const std::string& path, HeldLockFile& held) {
    const int fd = ops.CreateTemporary(path.c_str(), 0600);
    if (fd < 0) {
        const int error = errno;
        return Status::FromErrno(error, "creating " + path);
    }
    held.Text = LockFileText(ThisHost(), ::getpid());
    struct stat made {};
    Status written = WriteAll(
        fd, std::span(reinterpret_cast<const std::uint8_t*>(held.Text.data()), held.Text.size()),
        "writing " + path);
    if (written && ops.StatOpen(fd, &made) != 0) {
        const int error = errno;
        written = Status::FromErrno(error, "examining " + path);
    }
    if (ops.CloseFile(fd) != 0 && written) {
        const int error = errno;
        written = Status::FromErrno(error, "closing " + path);
    }
    if (!written) {
        ops.RemoveFile(path.c_str());
        return written;
    }
    held.Path = path;
    held.Identity = {made.st_dev, made.st_ino};
    const std::lock_guard<std::mutex> guard(HeldHereGuard);
    HeldHere().insert(path);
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

Status TryLockFile(const std::string& path, HeldLockFile& held) {
    held = {};
    const FileSystemOps& ops = CurrentFileSystemOps();
    Status made = MakeLockFile(ops, path, held);
    if (made.Error != EEXIST) {
        return made;
    }
    std::vector<std::uint8_t> bytes;
    FileIdentity identity;
    struct stat info {};
    if (!ReadWholeFile(path, bytes, FileKind::RegularOnly, &identity, MaxLockFileSize) ||
        ops.Stat(path.c_str(), &info) != 0 || info.st_ino != identity.Inode ||
        !IsStale(path, bytes, info)) {
        return made; // held, or gone or changed since: tried again later
    }
    TakeOver(ops, path, bytes, identity);
    return MakeLockFile(ops, path, held);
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
        if (ReadWholeFile(held.Path, bytes, FileKind::RegularOnly, &identity, MaxLockFileSize) &&
            identity == held.Identity && std::string(bytes.begin(), bytes.end()) == held.Text) {
            CurrentFileSystemOps().RemoveFile(held.Path.c_str());
        }
    } catch (const std::bad_alloc&) {
        // Left behind: the next writer takes it over once this process is gone.
    }
    held = {};
}
