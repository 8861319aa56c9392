#pragma once
// Runs the built wardlock-cli as a user would, in a fresh directory, with
// standard input given as text and both outputs caught.

#include "data_file.h"
#include "pass_list.h"
#include "program_run.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

using CliRun = ProgramRun;

// Runs wardlock-cli with `args` in `dir`; `input` is all of standard input
// (never a terminal).
inline CliRun RunTool(const std::string& dir, const std::vector<std::string>& args,
                      const std::string& input = "", mode_t umaskValue = 022) {
    return RunProgram(WARDLOCK_CLI, dir, args, input, umaskValue);
}

using Entries = std::vector<TestEntry>;

// One line on standard error, as every failure gives.
inline void ExpectOneErrorLine(const CliRun& run, const std::string& part) {
    EXPECT_THAT(run.Err, ::testing::StartsWith("wardlock-cli: "));
    EXPECT_THAT(run.Err, ::testing::HasSubstr(part));
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    EXPECT_EQ(run.Err.empty() ? '\0' : run.Err.back(), '\n');
}
