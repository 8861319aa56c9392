#pragma once
// The names of the files that stand beside pass.dat, made and recognised here
// alone, so that a name one program makes is the name the other looks for:
//   pass.dat, pass.ini                      the data file and the window's settings
//   pass.dat.lock                           the writers' lock where the file system has none
//   .pass.dat.tmp-PID-COUNT-HEX             a replace's temporary (of any file it replaces)
//   .out.csv.export-PID-COUNT-HEX           an export's temporary, plain text until renamed
//   pass.dat.damaged-YYYYMMDD-HHMMSS-HEX    a file loaded damaged, kept as it was
//   pass.dat.unsaved-YYYYMMDD-HHMMSS-HEX    the list of a window that closed locked
// HEX is a RandomNamePart, so nobody can make such a name ahead of the program.
// The sync tools' conflict copies, left when two computers changed the file
// while apart, keep its stem and extension around the tool's marker:
//   Syncthing            pass.sync-conflict-20270103-161319-UNRTABE.dat
//   Nextcloud, ownCloud  pass (conflicted copy 2027-01-03 161319).dat
//                        pass (conflicted copy jo 2027-01-03 161319).dat
//                        pass_conflict-20270103-161319.dat
//   Dropbox              pass (Jo's conflicted copy 2027-01-03).dat
//                        pass (Jo's conflicted copy 2027-01-03) (1).dat
// The tools' temporary files (".syncthing.pass.dat.tmp", "pass.dat.~1a2b", …)
// and Wardlock's own are no copies. Nothing here touches a file.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

// The data file of both programs, in the current directory unless the command
// line names another (pass.ini stands beside it).
inline constexpr char DataFileName[] = "pass.dat";
// The window's settings, beside pass.dat in the current directory.
inline constexpr char SettingsFileName[] = "pass.ini";

// The lock file of the data file at `path` (the end of its links): "pass.dat.lock".
std::string LockFileName(const std::string& path);

// Sixteen hex digits from the system's random source: the part of a name
// beside pass.dat that nobody can guess before the file is made.
std::string RandomNamePart();

// A fresh name in `directory` for a replace of the file `name`.
std::string TemporaryName(const std::string& directory, const std::string& name);

// A fresh name in `directory` for an export to the file `name`, written there
// whole before it is renamed in: a killed export leaves only this behind.
std::string ExportTemporaryName(const std::string& directory, const std::string& name);

// The process that made `entry`, a name in the directory of the file `name`;
// 0 when `entry` is no temporary name of a replace of `name`.
pid_t TemporaryCreator(std::string_view entry, const std::string& name);

// The process that made the export temporary `entry`, for any file name; 0
// when `entry` is none.
pid_t ExportCreator(std::string_view entry);

// The copies a program keeps of pass.dat in the current directory.
enum class KeptCopy : std::uint8_t {
    Damaged, // the file as it was loaded damaged, before a save replaces it
    Unsaved, // the list of a window that closed locked and could not save it
};

// "pass.dat.damaged-20270103-201500", by the local clock: how the names of
// the copies of `kind` made now begin.
std::string KeptCopyStemNow(KeptCopy kind);

// `stem`, "-" and a fresh RandomNamePart: a name given up for a fresh one when
// it is found taken.
std::string KeptCopyName(std::string_view stem);

// Whether `entry` is a name KeptCopyName made of a KeptCopyStemNow of `kind`.
bool IsKeptCopyName(std::string_view entry, KeptCopy kind);

enum class SyncTool : std::uint8_t {
    None,
    Syncthing,
    Nextcloud, // Nextcloud and ownCloud name their copies alike
    Dropbox,
};

// The tool whose conflict copy of the data file named `dataName` ("pass.dat")
// the name `entry` is; None when it is none.
SyncTool ConflictCopyTool(std::string_view entry, std::string_view dataName);

// The same, and the time in the name into `stamp`, as digits "YYYYMMDDhhmmss"
// (Dropbox: the date); `stamp` is empty when the tool is None.
SyncTool ConflictCopyTool(std::string_view entry, std::string_view dataName, std::string& stamp);
