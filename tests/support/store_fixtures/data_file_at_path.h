#pragma once
// A data file read, loaded or checked by its path in one call, for tests,
// benchmarks and fuzz targets. Each is made of the steps the programs take
// (the read of data_file_update.h, then the decode, the opening into a list
// or the password check of store/), so what they find is what a program
// would find.

#include "data_file.h"
#include "entry_buffer.h"
#include "master_password.h"
#include "pass_list.h"
#include "password_check.h"

#include <span>
#include <string>

// Every whole entry block of the file, in file order, each field cut at its
// width. The header block is not read. On failure `entries` is left empty.
DataFileResult ReadDataFile(const std::string& path,
                            std::span<const char, MasterPasswordSize> masterPassword,
                            EntryBuffer& entries);

// Reads the file and inserts every entry into `list` (as Insert one by one
// would). Nothing is inserted unless the whole file could be read. The
// password is not checked against the header.
DataFileResult LoadFileIntoList(const std::string& path,
                                std::span<const char, MasterPasswordSize> masterPassword,
                                TPassList& list);

// The check the enter-password dialog makes of a typed password (padded in
// place, as there).
PasswordCheckResult CheckPassword(const std::string& path,
                                  std::span<char, MasterPasswordSize> password);
