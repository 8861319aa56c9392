#pragma once
// The one write loop: all of a buffer to a file or to standard output.

#include "status.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Writes all of `data` to `fd` through the file operations in use, retrying
// short and interrupted writes. On failure the errno of the write that failed
// (EIO for one that made no progress and gave no reason), after `what`
// ("writing ./.pass.dat.tmp-…: No space left on device").
Status WriteAll(int fd, std::span<const std::uint8_t> data, const std::string& what);
Status WriteAll(int fd, std::string_view text, const std::string& what);
