#pragma once
// Runs the built wardlock-cli as a user would, in a fresh directory, with
// standard input given as text and both outputs caught.

#include "data_file.h"
#include "data_file_at_path.h"
#include "other_user.h"
#include "pass_list.h"
#include "program_run.h"
#include "scratch_dir.h"
#include "test_entries.h"
#include "test_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/types.h>

#include <algorithm>
#include <cstdlib>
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

// Runs wardlock-cli as `uid` through setpriv (as root when `uid` is 0).
inline CliRun RunToolAs(uid_t uid, const std::string& dir, const std::vector<std::string>& args,
                        const std::string& input) {
    if (uid == 0) {
        return RunTool(dir, args, input);
    }
    const std::string id = std::to_string(uid);
    // LeakSanitizer needs ptrace rights the user lacks; leaks are other tests' job.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> full = {"--reuid=" + id,
                                     "--regid=" + id,
                                     "--clear-groups",
                                     "--",
                                     "/usr/bin/env",
                                     std::string("ASAN_OPTIONS=") +
                                         (asan != nullptr ? std::string(asan) + ":" : "") +
                                         "detect_leaks=0",
                                     ProgramOtherUsersCanRun(WARDLOCK_CLI)};
    full.insert(full.end(), args.begin(), args.end());
    return RunProgram("/usr/bin/setpriv", dir, full, input);
}

using Entries = std::vector<TestEntry>;

// One line on standard error that holds `part`, as every failure gives:
//   EXPECT_TRUE(OneErrorLine(run, "wrong master password"));
inline ::testing::AssertionResult OneErrorLine(const CliRun& run, const std::string& part) {
    std::string wrong;
    if (!run.Err.starts_with("wardlock-cli: ")) {
        wrong += "; it does not begin with \"wardlock-cli: \"";
    }
    if (run.Err.find(part) == std::string::npos) {
        wrong += "; it does not hold " + ::testing::PrintToString(part);
    }
    if (std::count(run.Err.begin(), run.Err.end(), '\n') != 1 || !run.Err.ends_with('\n')) {
        wrong += "; it is not one whole line";
    }
    if (!wrong.empty()) {
        return ::testing::AssertionFailure()
               << "standard error " << ::testing::PrintToString(run.Err) << wrong;
    }
    return ::testing::AssertionSuccess();
}
