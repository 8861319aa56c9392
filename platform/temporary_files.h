#pragma once
// The files Wardlock keeps beside a file it replaces: the temporary files a
// replace (safe_replace.h) writes, their names, which process made one, and
// the clean-up of those that killed replaces left behind (the one place that
// knows their patterns: ".NAME.tmp-PID-COUNT-HEX", and ".NAME.export-PID-COUNT-HEX"
// for an export, which holds passwords in plain text); and the writers' lock
// file where the file system has no locks (lock_file.h).

#include <sys/types.h>

#include <string>
#include <vector>

// The lock file of the data file at `path` (the end of its links): "pass.dat.lock".
inline std::string LockFileName(const std::string& path) {
    return path + ".lock";
}

// A fresh name in `directory` for a replace of the file `name`. Its last part
// is a RandomNamePart, so no other user can plant anything there ahead.
std::string TemporaryName(const std::string& directory, const std::string& name);

// A fresh name in `directory` for an export to the file `name`, written there
// whole before it is renamed in: a killed export leaves only this behind.
std::string ExportTemporaryName(const std::string& directory, const std::string& name);

// Sixteen hex digits from the system's random source: the part of a name
// beside pass.dat that nobody can guess before the file is made.
std::string RandomNamePart();

// The process that made `entry`, a name in the directory of the file `name`;
// 0 when `entry` is no temporary name of a replace of `name`.
pid_t TemporaryCreator(const std::string& entry, const std::string& name);

// Removes the temporary files that killed replaces of `path` left in the
// directory the walk of `path` reaches (path_walk.h): only regular files of
// the pattern whose process is gone.
// For a writer that holds the lock on `path` (file_lock.h), once it has it.
void RemoveStaleTemporaries(const std::string& path);

// Removes the export temporaries that killed exports of the running user left
// in the directory the walk of `path` reaches (path_walk.h), whatever file
// they were for: regular files of the pattern, owned by this user, whose
// process is gone. Returns them as messages name them.
std::vector<std::string> RemoveStaleExports(const std::string& path);
