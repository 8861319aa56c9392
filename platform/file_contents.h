#pragma once
// Reading a whole (small) file into memory.

#include "status.h"

#include <string>

// The file's bytes in `content`. A missing file fails with ENOENT, so that callers
// can tell it from one that exists but cannot be read.
Status ReadFileContents(const std::string& path, std::string& content);
