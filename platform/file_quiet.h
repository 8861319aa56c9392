#pragma once
// A file another program may still be writing in place: cp, rsync --inplace
// and some network file systems truncate the file and write it anew, so a
// read in a pause of theirs sees a shorter file that is still a whole data
// file. One that changed within the last QuietPeriod (its size or times
// against the clock) is taken as whole only once it has been left alone
// that long, or once the system says that no process has it open for writing.

#include "file_reading.h"
#include "status.h"

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <string>

inline constexpr std::chrono::milliseconds QuietPeriod{1000};
// How long a writer waits for a file still being written before it gives up.
inline constexpr std::chrono::milliseconds DefaultQuietWait{10000};

// What a file's status says of its content: its size and times.
struct FileState {
    FileIdentity Identity;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};
    bool IsKnown() const { return Identity.Device != 0 || Identity.Inode != 0; }
};

// Which times tell that a file changed.
enum class WatchedTimes : std::uint8_t {
    All,
    // Not the change time: for a file a rename has just moved, which set it.
    ModifiedOnly,
};

// The state of the file `path` names (through links).
Status ReadFileState(const std::string& path, FileState& state);
bool SameState(const FileState& first, const FileState& second, WatchedTimes times);

// Whether the file at `path`, in `state`, may still be being written: it
// changed within QuietPeriod by the clock, and a process has it open for
// writing or the system cannot tell (a network file system).
bool MayBeBeingWritten(const std::string& path, const FileState& state, WatchedTimes times);

// Returns once the file at `path` is quiet (no longer being written as
// above, or unchanged for QuietPeriod while watched), with `state` its
// state then. `writing` is called once when a wait begins. EWOULDBLOCK when
// it was still being written after `wait`; the system's failure when its
// state cannot be read.
Status WaitUntilQuiet(const std::string& path, WatchedTimes times, std::chrono::milliseconds wait,
                      const std::function<void()>& writing, FileState& state);
