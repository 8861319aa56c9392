#pragma once
// Opening pass.dat for a command: the file must hold a whole header block
// and the typed password must match it before any entry is read.

#include "commands.h"
#include "data_file.h"
#include "entry_buffer.h"
#include "master_password.h"
#include "pass_list.h"
#include "secret_buffer.h"

#include <span>
#include <string>

// Asks for the master password and checks it against `path`. On success
// `master` holds it exactly as the header block stores it (padded). A
// missing file or one shorter than a block fails before the password is read.
CommandOutcome UnlockDataFile(const std::string& path, PasswordInput& passwords,
                              SecretBuffer<MasterPasswordSize>& master);

// Every entry block of `path`, in file order; `read` tells what was found.
CommandOutcome ReadEntries(const std::string& path, const SecretBuffer<MasterPasswordSize>& master,
                           EntryBuffer& entries, DataFileResult& read);

// The data file a command works on, unlocked and in account order.
struct OpenedDataFile {
    SecretBuffer<MasterPasswordSize> Master; // as the header block stores it (padded)
    TPassList List;
    DataFileResult Read; // what the load found besides the entries
};

// Unlocks the command's data file (--file), reads it and puts the entries in
// account order.
CommandOutcome OpenDataFile(const CommandContext& context, OpenedDataFile& file);

// A partial block or cut fields: what a save would not carry over as it is.
bool IsDamaged(const DataFileResult& read);

// For a command that saves: a damaged file is left to the user. `untouched`
// ends the message ("nothing was imported").
CommandOutcome RefuseIfDamaged(const std::string& path, const DataFileResult& read,
                               const std::string& untouched);

// Saves `list` to `path` sealed under `master`. A save whose directory could
// not be flushed succeeds, with a warning on standard error.
CommandOutcome SaveDataFile(const std::string& path, std::span<const char, 32> master,
                            const TPassList& list);
