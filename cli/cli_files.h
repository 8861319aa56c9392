#pragma once
// The files the command-line tool writes besides pass.dat.

#include "status.h"

#include <string>
#include <string_view>

// Writes an export to `path` with mode 0600 whatever the umask, whole into a
// temporary file beside it that is then renamed in (a killed export leaves
// only that, which RemoveStaleExportsBeside removes later). Without
// `replace` an existing `path`, even a dangling symbolic link, is refused and
// left alone. A folder, pipe, socket or device at `path` is refused either way.
// With `replace` an existing file is swapped through the safe replace for a
// new file of the running user with mode 0600; the old file's mode and owner
// are never changed. A symbolic link is followed only under the rule of
// file_links.h, and never to a file that does not exist yet.
Status WriteExportFile(const std::string& path, std::string_view content, bool replace);

// Refuses an export to the data file it reads or to a pass.ini (the one of
// the working directory or the one beside the data file): the same file
// under any name, through a symbolic or a hard link too, and a pass.dat or
// pass.ini in either folder by its name even before it exists. --force or not.
Status RefuseOwnFile(const std::string& output, const std::string& dataFile);

// Removes the temporary files that exports of this user killed before they
// were done left beside `path` (temporary_files.h), and says so on standard
// error, a line for each.
void RemoveStaleExportsBeside(const std::string& path);
