#pragma once
// The one path from a data file's name and a typed master password to the
// read its entries come from: the header block read and checked, then the
// file read whole. A program's own pass.dat is read this way by its
// DataFileSession (file_session.h), which then decodes that very read; a
// conflict copy is read this way directly (file_merge.h).

#include "data_file.h"
#include "data_file_update.h"
#include "master_password.h"
#include "password_check.h"
#include "status.h"

#include <functional>
#include <span>
#include <string>

// How the whole file is read once its header has matched: ReadDataFileImage,
// or a lock and then the read.
using WholeFileRead = std::function<Status(DataFileImage&)>;

// The header block alone is read and checked first, so that a wrong password
// costs one block read, not a read of the whole file; `password` is padded in
// place as CheckPasswordIn pads it. After a match `readWhole` (by default
// ReadDataFileImage) reads the file into `image`, and the check stands for
// that read, so the entries come from the very file whose header matched:
// when its first block is the header checked, the match holds; when a save
// came in between, the password is checked again against it. A failed read of
// either kind comes back as Missing (ENOENT) or Unreadable, with its Status;
// `image` is then empty.
PasswordCheckResult ReadWithPassword(const std::string& path,
                                     std::span<char, MasterPasswordSize> password,
                                     DataFileImage& image, const WholeFileRead& readWhole = {});

// A failed read of a data file as a load tells it: Missing for ENOENT,
// IoFailed otherwise.
DataFileResult FailedRead(Status read);
