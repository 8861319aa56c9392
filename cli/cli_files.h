#pragma once
// The files the command-line tool writes besides pass.dat.

#include "status.h"

#include <string>
#include <string_view>

// Writes an export to `path` with mode 0600 whatever the umask. Without
// `replace` an existing `path`, even a dangling symbolic link, is refused and
// left alone; a new file that cannot be written in full is removed again.
// With `replace` an existing file is swapped through the safe replace, and
// ends with mode 0600 too.
Status WriteExportFile(const std::string& path, std::string_view content, bool replace);
