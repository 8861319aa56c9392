/*
 * Walks a path one part at a time from a held directory handle, judging each link before its text
 * is followed, and ends holding the folder reached and, if it exists, the end itself. WalkPath
 * starts at "/" or the working directory, WalkPathIn at the folder of an earlier walk; both hand
 * their start handle to WalkedPath::Run, which keeps the parts still to take in a WalkState. Later
 * work names the handles under /proc/self/fd, so it reaches what was judged even when the path has
 * changed since. OpenWalkedForReading opens the end that way; OpenKeptFile walks and opens in one
 * call.
 */
#include "path_walk.h"

#include "file_links.h"
#include "file_reading.h"
#include "file_system_ops.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A path below this prefix is resolved by the kernel from the open handle, so it has a meaning
// only in this process and only while that handle stays open.
const std::string HandlePrefix = "/proc/self/fd/";

// Used for messages and shown names only; an empty folder stands for the working directory before
// any part is taken, so "pass.dat" is not shown as "./pass.dat". At the root it gives "/a", not
// "//a".
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The parts of a path, empty ones left out.
std::deque<std::string> PartsOf(std::string_view path) {
    std::deque<std::string> parts;
    std::size_t from = 0;
    // "a//b/" gives "a" and "b"; an empty path and "/" both give no parts, which Run and
    // FollowLink have to tell apart themselves.
    while (from <= path.size()) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        const std::string_view part = path.substr(from, slash - from);
        if (!part.empty()) {
            parts.emplace_back(part);
        }
        from = slash + 1;
    }
    return parts;
}

// A handle of the walk, closed on every way out unless taken.
class PathHandle {
public:
    explicit PathHandle(int fd = -1) : Fd(fd) {}
    ~PathHandle() { Reset(); }
    PathHandle(const PathHandle&) = delete;
    PathHandle& operator=(const PathHandle&) = delete;
    int Get() const { return Fd; }
    // Leaves -1 behind, so the destructor does not close a handle that now belongs to someone
    // else.
    int Take() { return std::exchange(Fd, -1); }
    void Reset(int fd = -1) {
        if (Fd >= 0) {
            CurrentFileSystemOps().ClosePath(Fd); // it opened nothing: nothing to lose
        }
        Fd = fd;
    }

private:
    int Fd;
};

Status ReadLinkText(int link, const std::string& shown, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length =
            CurrentFileSystemOps().ReadPathLink(link, buffer.data(), buffer.size());
        if (length < 0) {
            const int error = errno;
            return Status::FromErrno(error, "reading the link " + shown);
        }
        // A text that fills the buffer may have been cut short, so it is read again into twice the
        // room: 255 bytes are taken at once, 256 only after a second read with 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<std::size_t>(length));
            return Status::Ok();
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A new handle of the directory `name` names from `folder` (no link followed).
Status OpenFolder(int folder, const char* name, const std::string& shown, PathHandle& handle) {
    struct stat info {};
    handle.Reset(CurrentFileSystemOps().OpenPath(folder, name, &info));
    if (handle.Get() < 0) {
        const int error = errno;
        return Status::FromErrno(error, "examining " + shown);
    }
    return Status::Ok();
}

} // namespace

// The handles are exchanged for -1 rather than copied: two objects holding the same number would
// close it twice, the second time perhaps as another file's.
WalkedPath::WalkedPath(WalkedPath&& other) noexcept
    : FolderFd(std::exchange(other.FolderFd, -1)), End(std::exchange(other.End, -1)),
      FolderText(std::move(other.FolderText)), ShownEnd(std::move(other.ShownEnd)),
      EndName(std::move(other.EndName)), Linked(other.Linked), EndInfo(other.EndInfo) {}

WalkedPath& WalkedPath::operator=(WalkedPath&& other) noexcept {
    if (this != &other) {
        Close();
        FolderFd = std::exchange(other.FolderFd, -1);
        End = std::exchange(other.End, -1);
        FolderText = std::move(other.FolderText);
        ShownEnd = std::move(other.ShownEnd);
        EndName = std::move(other.EndName);
        Linked = other.Linked;
        EndInfo = other.EndInfo;
    }
    return *this;
}

void WalkedPath::Close() noexcept {
    for (int* fd : {&End, &FolderFd}) {
        if (*fd >= 0) {
            CurrentFileSystemOps().ClosePath(*fd); // it opened nothing: nothing to lose
            *fd = -1;
        }
    }
    Linked = false;
    EndInfo = {};
}

std::string WalkedPath::ShownIn(const std::string& name) const {
    return Join(ShownFolder(), name);
}

// With the folder held as handle 7, "pass.dat" becomes "/proc/self/fd/7/pass.dat": for system
// calls, where ShownIn is for messages.
std::string WalkedPath::InFolder(const std::string& name) const {
    return Folder() + "/" + name;
}

std::string WalkedPath::Held() const {
    return HandlePrefix + std::to_string(End);
}

std::string WalkedPath::Folder() const {
    return HandlePrefix + std::to_string(FolderFd);
}

namespace {

// Where a walk stands: the directory it is in, how it is named, and the parts
// still to take.
struct WalkState {
    PathHandle Folder;
    std::string FolderText;
    std::deque<std::string> Rest;
    int Hops = 0;
};

// Judges the link `link` (shown as `shown`) met on the way and, when the rule
// lets it be followed, puts its text in front of the parts still to take.
Status FollowLink(const std::string& path, int link, const std::string& shown,
                  const struct stat& info, WalkState& state) {
    if (!MayFollowLink(info)) {
        return LinkRefused(shown);
    }
    // Counted over the whole walk, so links that lead to each other end in ELOOP instead of going
    // round for ever.
    if (++state.Hops > MaxLinkHops) {
        return Status::FromErrno(ELOOP, "following the links from " + path);
    }
    std::string text;
    if (Status read = ReadLinkText(link, shown, text); !read) {
        return read;
    }
    if (text.empty()) {
        return Status::FromErrno(ENOENT, "following the link " + shown);
    }
    const std::deque<std::string> parts = PartsOf(text);
    if (parts.empty() && state.Rest.empty()) { // a link to "/": a directory
        return Status::FromErrno(EISDIR, "examining " + shown);
    }
    // With "d/pass.dat" and d a link to "x/y", the parts left go from "pass.dat" to "x", "y",
    // "pass.dat". The folder handle stays where it is, since a relative text starts from the
    // directory the link is in.
    state.Rest.insert(state.Rest.begin(), parts.begin(), parts.end());
    if (state.FolderText.empty()) {
        state.FolderText = "."; // a relative link is named from the directory it is in
    }
    if (text.front() == '/') {
        state.FolderText = "/";
        return OpenFolder(AT_FDCWD, "/", shown, state.Folder);
    }
    return Status::Ok();
}

} // namespace

// Takes ownership of `start`, and sets `walked` only on success. A directory as the end is
// accepted here; refusing it is left to whoever opens it.
Status WalkedPath::Run(const std::string& path, int start, std::string startText,
                       WalkedPath& walked) {
    WalkState state{PathHandle(start), std::move(startText), PartsOf(path)};
    if (state.Rest.empty()) {
        return Status::FromErrno(path.empty() ? ENOENT : EISDIR, "examining \"" + path + "\"");
    }
    WalkedPath reached;
    while (!state.Rest.empty()) {
        const std::string part = std::move(state.Rest.front());
        state.Rest.pop_front();
        // Settled before a link adds its parts: a link in last place puts at least one part back
        // or fails, so the loop goes on to its target and a successful walk has an EndName.
        const bool last = state.Rest.empty();
        const std::string shown = Join(state.FolderText, part);
        if (part == ".") { // kept in the text, as the user wrote it
            if (last) {
                return Status::FromErrno(EISDIR, "examining " + shown);
            }
            state.FolderText = shown;
            continue;
        }
        struct stat info {};
        // Opened from the held directory, not by the text so far, so renaming a folder already
        // passed cannot lead the walk elsewhere. ".." needs no case of its own: after a link it is
        // the parent of where the link led.
        PathHandle next(CurrentFileSystemOps().OpenPath(state.Folder.Get(), part.c_str(), &info));
        if (next.Get() < 0) {
            const int error = errno;
            // Only the end may be missing, so that a file can be made there: without "b", "a/b" is
            // reached with no end handle, but "a/b/pass.dat" fails. A link to a missing file
            // succeeds likewise, with the target's name.
            if (error != ENOENT || !last) {
                return Status::FromErrno(error, "examining " + shown);
            }
            reached.EndName = part; // nothing there yet
            break;
        }
        if (S_ISLNK(info.st_mode)) {
            if (Status followed = FollowLink(path, next.Get(), shown, info, state); !followed) {
                return followed;
            }
            reached.Linked = true;
        } else if (!last) {
            if (!S_ISDIR(info.st_mode)) {
                return Status::FromErrno(ENOTDIR, "examining " + shown);
            }
            state.Folder.Reset(next.Take());
            state.FolderText = shown;
        } else {
            reached.EndName = part;
            reached.EndInfo = info;
            reached.End = next.Take();
        }
    }
    reached.FolderFd = state.Folder.Take();
    reached.FolderText = std::move(state.FolderText);
    walked = std::move(reached);
    return Status::Ok();
}

Status WalkPath(const std::string& path, WalkedPath& walked) {
    walked = {};
    const bool absolute = !path.empty() && path.front() == '/';
    PathHandle start;
    if (Status opened = OpenFolder(AT_FDCWD, absolute ? "/" : ".",
                                   absolute ? path : std::string("the working directory"), start);
        !opened) {
        return opened;
    }
    if (Status done = WalkedPath::Run(path, start.Take(), absolute ? "/" : "", walked); !done) {
        return done;
    }
    // Without links, messages name the file just as the caller wrote it; after a link anywhere on
    // the way, they name the place it led to.
    if (!walked.Linked) {
        walked.ShownEnd = path;
    } else {
        walked.ShownEnd = walked.ShownIn(walked.EndName);
    }
    return Status::Ok();
}

// Opening "." gives the new walk a handle of its own, so either walk can be closed without the
// other. `walked` is cleared first and must not be the same object as `folder`. A leading slash in
// `name` does not lead to the root, as PartsOf drops it.
Status WalkPathIn(const WalkedPath& folder, const std::string& name, WalkedPath& walked) {
    walked = {};
    PathHandle start;
    if (Status opened = OpenFolder(folder.FolderFd, ".", folder.FolderText, start); !opened) {
        return opened;
    }
    if (Status done = WalkedPath::Run(name, start.Take(), folder.FolderText, walked); !done) {
        return done;
    }
    walked.ShownEnd = walked.ShownIn(walked.EndName);
    return Status::Ok();
}

// On Ok the caller owns `fd`; on failure it is negative. The kind is checked on the walk's status
// before opening, because merely opening a FIFO can wait for a writer.
Status OpenWalkedForReading(const WalkedPath& walked, const std::string& named, int& fd,
                            struct stat& info) {
    fd = -1;
    info = {};
    if (!walked.Exists()) {
        return Status::FromErrno(ENOENT, named + " could not be opened");
    }
    const struct stat& judged = walked.Info();
    if (S_ISDIR(judged.st_mode)) {
        return Status::FromErrno(EISDIR, named + " could not be read");
    }
    if (!S_ISREG(judged.st_mode)) {
        return NotRegularFile(named); // a FIFO or a device: never opened
    }
    const FileSystemOps& ops = CurrentFileSystemOps();
    fd = ops.OpenRead(walked.Held().c_str());
    if (fd < 0) {
        const int error = errno;
        return Status::FromErrno(error, named + " could not be opened");
    }
    // Without its status the file is read as one of unknown size; the handle
    // it was opened through is the file judged all the same.
    if (ops.StatOpen(fd, &info) != 0) {
        info = {};
        info.st_mode = S_IFREG;
        return Status::Ok();
    }
    // Device and inode together say which file was opened; one that differs from the file judged
    // is closed unread.
    if (info.st_dev != judged.st_dev || info.st_ino != judged.st_ino) {
        ops.CloseRead(fd);
        fd = -1;
        return Status::FromErrno(EAGAIN, named + " changed while it was being opened");
    }
    return Status::Ok();
}

Status OpenKeptFile(const std::string& path, int& fd, struct stat& info, struct stat* judged) {
    fd = -1;
    WalkedPath walked;
    // Failures with an errno are told again under the path the caller gave, keeping the number for
    // IsErrno; one without keeps its own message, as there is no number to build from.
    if (Status done = WalkPath(path, walked); !done) {
        return done.Errno != 0 ? Status::FromErrno(done.Errno, path + " could not be opened")
                               : done;
    }
    if (judged != nullptr) {
        *judged = walked.Info();
    }
    return OpenWalkedForReading(walked, path, fd, info);
}
