#pragma once
// Reading files whole or in part, with the system's reason on failure.
// A missing file shows as Error == ENOENT.

#include "status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The whole content of `path`. Throws std::bad_alloc when it does not fit.
Status ReadFileBytes(const std::string& path, std::vector<std::uint8_t>& content);

// Up to `size` bytes from the start of `path`; `got` tells how many came.
Status ReadFilePrefix(const std::string& path, std::uint8_t* buffer, std::size_t size,
                      std::size_t& got);
