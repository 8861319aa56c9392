#pragma once
// For tests: another program writing a file in place, as cp, rsync --inplace
// or some network file systems do: a shell that truncates the file, writes the
// first bytes of its new content, pauses, and writes the rest, holding the file
// open throughout.

#include "program_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>

class InPlaceWriter {
public:
    // Writes the file `source` into `target` (both in `dir`): `firstBytes`,
    // then after `pauseMs` the rest. Returns once the first part is there.
    InPlaceWriter(const std::string& dir, const std::string& target, const std::string& source,
                  std::size_t firstBytes, int pauseMs)
        : Writer("/bin/sh", dir,
                 {"-c",
                  "exec 3>\"$1\"; head -c \"$2\" \"$3\" >&3; sleep \"$4\"; "
                  "tail -c +\"$(($2 + 1))\" \"$3\" >&3",
                  "sh", target, std::to_string(firstBytes), source,
                  std::to_string(pauseMs / 1000.0)}) {
        const std::string path = dir + "/" + target;
        struct stat info {};
        for (int tries = 0; tries < 1000; ++tries) {
            if (::stat(path.c_str(), &info) == 0 &&
                static_cast<std::size_t>(info.st_size) == firstBytes) {
                return;
            }
            ::usleep(1000);
        }
    }
    ProgramRun Finish() { return Writer.Finish(); }

private:
    RunningProgram Writer;
};
