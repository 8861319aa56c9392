#pragma once
// Opening pass.dat for a command: the file must hold a whole header block
// and the typed password must match it before any entry is read. The check
// and the entries come from one read of the file. A command that saves holds
// the writers' lock from that read until its save is done.

#include "commands.h"
#include "data_file.h"
#include "data_file_update.h"
#include "entry_buffer.h"
#include "file_session.h"
#include "master_password.h"
#include "pass_list.h"
#include "secret_buffer.h"

#include <span>
#include <string>

// When a command holds the writers' lock on its data file.
enum class DataFileLock : std::uint8_t {
    None,         // the command only reads the file
    HeldFromRead, // taken before the read and held to the end of the command
    // A question or a typed password comes between the read and the save, and
    // no lock is held while the user takes their time: the save takes it and
    // writes only if the file is still the one read.
    TakenAtSave,
};

// Asks for the master password, reads `path` once into `session` (locked if
// HeldFromRead) and checks the password against that read, which is the
// session's base from then on. On success `master` holds it exactly as the
// header block stores it (padded). A file that is missing, not a regular
// file, plainly another format or shorter than a block fails before the
// password is read.
CommandOutcome UnlockDataFile(const std::string& path, PasswordInput& passwords,
                              SecretBuffer<MasterPasswordSize>& master, DataFileSession& session,
                              DataFileLock lock);

// Every entry block of the session's base, in file order; `read` tells what was found.
CommandOutcome ReadEntries(const std::string& path, const SecretBuffer<MasterPasswordSize>& master,
                           const DataFileSession& session, EntryBuffer& entries,
                           DataFileResult& read);

// The data file a command works on, unlocked and in account order.
struct OpenedDataFile {
    SecretBuffer<MasterPasswordSize> Master; // as the header block stores it (padded)
    TPassList List;
    DataFileResult Read; // what the load found besides the entries
    // The read the entries came from (its base), locked from the read for
    // DataFileLock::HeldFromRead.
    DataFileSession Session;
};

// Unlocks the command's data file (--file), reads it and puts the entries in
// account order. Once it is open, a line on standard error names the conflict
// copies a sync tool left beside it, if any (but for merge, which names them).
CommandOutcome OpenDataFile(const CommandContext& context, OpenedDataFile& file,
                            DataFileLock lock = DataFileLock::None);

// For a command that saves: a damaged file is left to the user. `untouched`
// ends the message ("nothing was imported").
CommandOutcome RefuseIfDamaged(const std::string& path, const DataFileResult& read,
                               const std::string& untouched);

// For a command that changes the file: opened as OpenDataFile opens it, and a
// damaged file refused as RefuseIfDamaged refuses it.
CommandOutcome OpenDataFileToChange(const CommandContext& context, const std::string& untouched,
                                    OpenedDataFile& file,
                                    DataFileLock lock = DataFileLock::HeldFromRead);

// The line on standard error that names the conflict copies beside `path`, if any.
void WarnOfConflictCopies(const std::string& path);

// The failure for a data file that is not there, with the command that makes one.
CommandOutcome MissingDataFile(const std::string& path);

// The writers' lock on the opened file, taken now if the command did not hold
// it from the read; fails when the file is no longer the one read.
CommandOutcome HoldOpened(const std::string& path, OpenedDataFile& file);

// Replaces the opened file by `list` sealed under `master`, under the lock. A
// file opened without the lock held is locked now and replaced only if it is
// still the file that was read; otherwise nothing is written.
// `how`: what the version kept of the new file says of it.
CommandOutcome ReplaceOpened(const std::string& path, OpenedDataFile& file,
                             std::span<const char, MasterPasswordSize> master,
                             const TPassList& list, VersionHow how = VersionHow::Saved);
