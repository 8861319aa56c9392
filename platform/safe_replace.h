#pragma once
// The one way Wardlock replaces a file: the whole new content goes to a
// temporary file in the same directory, is flushed to disk and renamed over
// the old file, and the directory is flushed. On any failure the old file is
// left exactly as it was and the temporary file is removed.

#include "file_quiet.h"
#include "file_reading.h"
#include "status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Replaces (or creates) `path` with `content`. A new file gets mode 0600, an
// existing one keeps its mode. A symbolic link keeps pointing at its target,
// which is the file replaced; a link the rule of file_links.h does not follow
// is refused (LinkRefused) and nothing is made.
// Run as root, the replacement keeps the old file's owner and group too.
Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content);

// The same, for a caller that tells the user how the save went: once the new
// file is in place, a failed flush of its directory is no failure of the
// replace (the rename has happened; retrying would not undo it). It comes back
// in `directoryFlush`, which is Ok when the flush went well; the result is Ok.
// The replace above counts it as a failure.
Status ReplaceFile(const std::string& path, std::span<const std::uint8_t> content,
                   Status& directoryFlush);

// The same replace for a file that is handed over, not kept (an export): the
// replacement is a new file of the running user with mode 0600, whatever the
// mode and owner of the old one were, and the old one is never changed. A
// symbolic link whose target does not exist is refused, as below. A failed
// flush of the directory counts as a failure. The temporary file is named as
// an export's (kept_file_names.h), so that a later run finds one a killed
// export left.
Status ReplaceWithNewFile(const std::string& path, std::span<const std::uint8_t> content);

// CreateFileOnce (below) for a file that is handed over: written whole under
// an export's temporary name and renamed in only where no file is yet (EEXIST
// otherwise), so that a killed export never leaves a part of the file at
// `path`. A failed flush of the directory counts as a failure.
Status CreateNewFileOnce(const std::string& path, std::span<const std::uint8_t> content);

// The file a replace expects to put its new one in place of: the bytes its
// caller read, and which file they came from (both zero: not known). With its
// state before the read, a file that changed since or is still being written
// in place is waited for until it is quiet (file_quiet.h) before it is
// compared, and `Writing` is told when that wait begins.
struct ExpectedFile {
    std::span<const std::uint8_t> Bytes;
    FileIdentity Identity;
    FileState State;
    std::function<void()> Writing;
};

// ReplaceFile for a file that others may replace at any moment without a
// lock (a sync tool): the new file is swapped in atomically (renameat2's
// RENAME_EXCHANGE) and the file it displaced compared with `expected`. If
// another file had arrived, it is swapped back, nothing is replaced and the
// result is StatusOutcome::ChangedMeanwhile. Where the swap is not supported
// the file is compared just before an ordinary rename. A file gone meanwhile
// is a change too, and so is one still being written after DefaultQuietWait.
Status ReplaceFileIfUnchanged(const std::string& path, std::span<const std::uint8_t> content,
                              const ExpectedFile& expected, Status& directoryFlush);

// Creates `path` with `content` (mode 0600) the same safe way, but only if
// no file of that name exists when it is put in place: one that appeared in
// the meantime is left exactly as it is, and the result is EEXIST. A
// symbolic link whose target does not exist is refused: a first file is
// never made where a link chose. Once the
// file is in place the result is Ok: a failed flush of the directory comes
// back in `directoryFlush`.
Status CreateFileOnce(const std::string& path, std::span<const std::uint8_t> content,
                      Status& directoryFlush);
