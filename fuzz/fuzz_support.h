#pragma once
// Shared by the fuzz targets: a check that stops the run with a message, and a
// private scratch directory for the files a target reads and writes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Not assert(): the check must also hold in release builds, where the corpora
// are replayed as tests.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzCheckFailed(#condition, __FILE__, __LINE__);                                       \
    } while (false)

[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);

// A directory of this process, on tmpfs when there is one, removed at exit.
const std::string& FuzzScratchDir();

// `name` inside the scratch directory.
std::string FuzzScratchPath(const std::string& name);

// Creates or truncates `path` with exactly `data`; aborts if it cannot.
void FuzzWriteFile(const std::string& path, std::span<const std::uint8_t> data);

// The whole file; aborts if it cannot be read.
std::vector<std::uint8_t> FuzzReadFile(const std::string& path);

// Names in the scratch directory, sorted.
std::vector<std::string> FuzzScratchListing();

// Removes every file of the scratch directory.
void FuzzClearScratch();
