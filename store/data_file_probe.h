#pragma once
// What stands at a data file's path before any password is asked for: the
// one look both programs take before their password prompt. It says what it
// found; each program decides what to tell and whether to ask on.

#include "foreign_file.h"
#include "status.h"

#include <cstdint>
#include <string>

enum class DataFileFound : std::uint8_t {
    DataFile,    // a regular file at least a block long that may be a data file
    Missing,     // nothing there (ENOENT)
    Folder,      // a directory
    Special,     // a FIFO, a device or a socket: never opened
    Deleted,     // reached only through a descriptor some program keeps open
    Foreign,     // plainly another format (Foreign says which)
    Short,       // shorter than one block: there is no header to try a password on
    LinkRefused, // a link the rule of file_links.h refuses: the read says so
    NotExamined, // the way to it failed (a folder that cannot be entered, a loop): see Reason
    NotOpened,   // there, but it could not be opened for reading: see Reason
};

struct DataFileProbe {
    DataFileFound Found = DataFileFound::Missing;
    Status Reason;      // Missing, LinkRefused, NotExamined, NotOpened: the walk's or the open's
    long long Size = 0; // of a regular file
    // The kind its first bytes look like, a guess unless Foreign.Certain:
    // named when the password then fails.
    ForeignFile Foreign;
};

// Looks at `path` through the walk of path_walk.h and, for a regular file,
// opens it for reading (a FIFO or a device is never opened) and looks at its
// first bytes. A file the walk finds nothing at but the system reaches (a
// /proc/self/fd link to a deleted file, a pipe) is judged by what is reached.
DataFileProbe ProbeDataFile(const std::string& path);
