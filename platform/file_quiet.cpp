/*
 * Judges from a file's size, its times and its open writers whether its content has settled.
 * WaitUntilQuiet takes a first FileState and returns at once when MayBeBeingWritten clears it;
 * otherwise it polls, comparing each new state with the last one through SameState. The system
 * clock is held against the file's own times, while the steady clock measures how long the file
 * was watched unchanged. The caller's WatchedTimes goes into both tests, so they judge by the same
 * times.
 */
#include "file_quiet.h"

#include "file_system_ops.h"
#include "path_walk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

constexpr std::chrono::milliseconds PollInterval{50};

std::chrono::system_clock::time_point TimeOf(const timespec& time) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

bool SameTime(const timespec& first, const timespec& second) {
    return first.tv_sec == second.tv_sec && first.tv_nsec == second.tv_nsec;
}

} // namespace

Status ReadFileState(const std::string& path, FileState& state) {
    struct stat info {};
    if (CurrentFileSystemOps().Stat(path.c_str(), &info) != 0) {
        // Copied first, because building the message may change errno; `state` is left as it was.
        const int error = errno;
        return Status::FromErrno(error, path + " could not be examined");
    }
    state = {{info.st_dev, info.st_ino}, info.st_size, info.st_mtim, info.st_ctim};
    return Status::Ok();
}

bool SameState(const FileState& first, const FileState& second, WatchedTimes times) {
    return first.Identity == second.Identity && first.Size == second.Size &&
           SameTime(first.Modified, second.Modified) &&
           (times == WatchedTimes::ModifiedOnly || SameTime(first.Changed, second.Changed));
}

// The clock is asked first: a change 1500 ms old answers false without the file being opened, one
// 300 ms old goes on to the probe.
bool MayBeBeingWritten(const std::string& path, const FileState& state, WatchedTimes times) {
    const auto changed = times == WatchedTimes::All
                             ? std::max(TimeOf(state.Modified), TimeOf(state.Changed))
                             : TimeOf(state.Modified);
    // A time ahead of the clock (another host's) counts as recent.
    if (std::chrono::system_clock::now() - changed >= QuietPeriod) {
        return false;
    }
    // The probe opens the file: only once the walk has judged it, and never a
    // FIFO or a device (which no writer fills in place the way this waits for).
    WalkedPath walked;
    if (!WalkPath(path, walked) || !walked.Exists() || !S_ISREG(walked.Info().st_mode)) {
        return false; // the read that follows says what is wrong
    }
    // A writer found and a system that cannot tell both give a nonzero result, so doubt counts as
    // being written.
    return CurrentFileSystemOps().ProbeWriters(walked.Held().c_str()) != 0;
}

Status WaitUntilQuiet(const std::string& path, WatchedTimes times, std::chrono::milliseconds wait,
                      const std::function<void()>& writing, FileState& state) {
    if (Status read = ReadFileState(path, state); !read) {
        return read;
    }
    if (!MayBeBeingWritten(path, state, times)) {
        return Status::Ok();
    }
    if (writing) {
        writing();
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Counted from the start of the watch, not from the file's times, so a file stamped an hour
    // ahead still passes after 1000 ms without a change.
    auto unchangedSince = std::chrono::steady_clock::now();
    for (;;) {
        std::this_thread::sleep_for(PollInterval);
        FileState now;
        if (Status read = ReadFileState(path, now); !read) {
            return read;
        }
        const auto at = std::chrono::steady_clock::now();
        // Any difference restarts the count: a change seen 400 ms into the wait moves the earliest
        // return by the unchanged rule to about 1400 ms.
        if (!SameState(now, state, times)) {
            state = now;
            unchangedSince = at;
        } else if (at - unchangedSince >= QuietPeriod) {
            return Status::Ok(); // left alone that long, whatever the clocks say
        }
        if (!MayBeBeingWritten(path, state, times)) {
            return Status::Ok();
        }
        // Tested last, so even a zero `wait` gets one poll, and a file that turns quiet on the
        // final poll still succeeds.
        if (at >= deadline) {
            return Status::FromErrno(EWOULDBLOCK, "waiting " + std::to_string(wait.count() / 1000) +
                                                      " seconds for the writes to " + path);
        }
    }
}
