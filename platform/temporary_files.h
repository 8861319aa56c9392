#pragma once
// The clean-up of the temporary files that killed replaces (safe_replace.h)
// and exports left beside the file they were for; their names, and which
// process made one, are kept_file_names.h's.

#include <string>
#include <vector>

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
