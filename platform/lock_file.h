#pragma once
// The writers' lock where the file system gives no flock (a network file
// system without lock support): a file beside the data file
// (LockFileName, kept_file_names.h), made only where none is (O_EXCL, which
// holds over network file systems too), naming the host and the process that
// hold it. One a killed writer left behind is taken over: on this host once
// its process is gone, and any once it is older than StaleLockFileAge.

#include "file_reading.h"
#include "path_walk.h"
#include "status.h"

#include <sys/types.h>

#include <chrono>
#include <string>

// A lock file of another host, whose process cannot be asked, or of a process
// number of this host that may have been given to another process since (a
// reboot). A save holds the
// lock for well under a second, but a window holds it while its user answers a
// question about the file; five minutes of that is taken as a writer that
// died. Its clock and ours may differ by that much only on a badly kept
// network.
inline constexpr std::chrono::minutes StaleLockFileAge{5};

// A lock file this process made and holds.
struct HeldLockFile {
    std::string Path; // as messages name it; empty when none is held
    FileIdentity Identity;
    std::string Text;
    WalkedPath DataFile; // the walk to the data file: the lock file is in its folder
    std::string Name;    // the lock file's name there
};

// What a lock file of `host` and process `pid` holds: "HOST\nPID\n".
std::string LockFileText(const std::string& host, pid_t pid);
// The name of this host, as a lock file holds it.
std::string ThisHost();

// One try at the lock file of the data file `dataFile` (LockFileName of the
// name its walk reaches, in the folder the walk judged, path_walk.h): Ok when
// it is made (a stale one is taken over first); EEXIST when another writer
// holds it; the system's failure otherwise.
Status TryLockFile(const std::string& dataFile, HeldLockFile& held);

// Removes the lock file, if it is still the one made (never another writer's).
void ReleaseLockFile(HeldLockFile& held) noexcept;
