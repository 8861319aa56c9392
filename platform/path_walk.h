#pragma once
// The one way Wardlock reaches a file it keeps or writes: pass.dat, its lock
// and temporary files, pass.ini, the copy of a damaged data file, an export.
//
// What a walk promises:
// - The path is taken one part at a time, each part opened from the handle
//   of the directory before it with O_PATH|O_NOFOLLOW: the kernel follows no
//   link on the way, and opening a part opens nothing (a FIFO does not block,
//   a device is not acted on).
// - Every symbolic link met, among the directories as at the end, is judged
//   by the rule of file_links.h before its text is read, and is then followed
//   by this same walk, MaxLinkHops links at most in all. A refused link ends
//   the walk (LinkRefused, naming the link).
// - The end is held as such a handle, with the status of what it holds: what
//   was judged is what is opened later (OpenWalkedForReading, or a call on
//   Held()), so no name swapped in between is ever taken for it.
// - The directory that holds the end stays held too: names made, replaced or
//   removed beside the end (InFolder) are in the very directory the walk
//   judged, whatever is done to the path's directories meanwhile.
// Held() and InFolder() are paths through /proc/self/fd, which every Linux
// desktop mounts; they are for system calls only, and valid while the walk
// lives. Messages name Shown() and ShownIn().

#include "status.h"

#include <sys/stat.h>

#include <string>

inline constexpr int MaxLinkHops = 40; // as the kernel allows

class WalkedPath {
public:
    WalkedPath() = default;
    ~WalkedPath() { Close(); }
    WalkedPath(const WalkedPath&) = delete;
    WalkedPath& operator=(const WalkedPath&) = delete;
    WalkedPath(WalkedPath&& other) noexcept;
    WalkedPath& operator=(WalkedPath&& other) noexcept;

    // The end as messages name it: the path as given, or where its links led.
    const std::string& Shown() const { return ShownEnd; }
    // A name beside the end, as messages name it.
    std::string ShownIn(const std::string& name) const;
    // The directory of the end, as messages name it.
    std::string ShownFolder() const { return FolderText.empty() ? "." : FolderText; }

    // The end's own name in its directory.
    const std::string& Name() const { return EndName; }
    // A name beside the end, in the directory the walk judged, for system calls.
    std::string InFolder(const std::string& name) const;
    // The end itself, for system calls (only when it exists).
    std::string Held() const;
    // The directory of the end, for system calls.
    std::string Folder() const;

    bool Exists() const { return End >= 0; }
    bool ThroughLink() const { return Linked; }
    // What is at the end (valid when it exists): never a link.
    const struct stat& Info() const { return EndInfo; }

private:
    friend Status WalkPath(const std::string& path, WalkedPath& walked);
    friend Status WalkPathIn(const WalkedPath& folder, const std::string& name, WalkedPath& walked);
    // The walk of `path` from the directory handle `start` (taken), shown as `startText`.
    static Status Run(const std::string& path, int start, std::string startText,
                      WalkedPath& walked);
    void Close() noexcept;

    int FolderFd = -1;
    int End = -1;
    std::string FolderText;
    std::string ShownEnd;
    std::string EndName;
    bool Linked = false;
    struct stat EndInfo {};
};

// Walks `path` as above. A missing end is no failure (Exists() is false); a
// missing directory on the way is (ENOENT), and so are a refused link
// (LinkRefused), too many links (ELOOP) and a directory that is none (ENOTDIR).
Status WalkPath(const std::string& path, WalkedPath& walked);

// Walks `name` from the directory `folder` reached (a name beside its end).
Status WalkPathIn(const WalkedPath& folder, const std::string& name, WalkedPath& walked);

// Opens for reading the regular file the walk reached, and checks the
// descriptor holds what was judged: ENOENT when nothing is there, EISDIR for a
// directory, NotRegularFile for anything else (never opened). `named` is the
// path the messages give. On success `fd` is open and `info` says what it holds.
Status OpenWalkedForReading(const WalkedPath& walked, const std::string& named, int& fd,
                            struct stat& info);

// WalkPath and OpenWalkedForReading in one, for a reader that needs nothing
// more: the system's failures on the way read "PATH could not be opened", a
// refused link names itself. `judged`, when given, receives what the walk found.
Status OpenKeptFile(const std::string& path, int& fd, struct stat& info,
                    struct stat* judged = nullptr);
