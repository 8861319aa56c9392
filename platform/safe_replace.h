#pragma once
// The one way Wardlock replaces a file: the whole new content goes to a
// temporary file in the same directory, is flushed to disk and renamed over
// the old file, and the directory is flushed. On any failure the old file is
// left exactly as it was and the temporary file is removed.

#include "status.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Replaces (or creates) `path` with `content`. A new file gets mode 0600, an
// existing one keeps its mode. A symbolic link keeps pointing at its target,
// which is the file replaced.
Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content);
