#pragma once
// For tests only: puts another table of file operations in place.

#include "file_system_ops.h"

// Uses `ops` for every later file operation; nullptr restores the system's.
// The table must outlive its use. Not thread-safe: tests set it on one thread.
void SetFileSystemOps(const FileSystemOps* ops);
