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

// The same, for a caller that tells the user how the save went: once the new
// file is in place, a failed flush of its directory is no failure of the
// replace (the rename has happened; retrying would not undo it). It comes back
// in `directoryFlush`, which is Ok when the flush went well; the result is Ok.
// The replace above counts it as a failure.
Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content,
                   Status& directoryFlush);
