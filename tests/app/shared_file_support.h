#pragma once
// What the tests of one pass.dat shared by the window and other programs
// start from: plain entries, the two settings files, wardlock-cli as the
// other program, and the usual opening.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "program_run.h"
#include "window_constants.h"

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

inline TestEntry Named(const std::string& account) {
    return {account, "u", "p", ""};
}

inline const char* const AutoSaveOff = "[settings]\nconfirmRemove=1\nautoSave=0\n";
inline const char* const AutoSaveOn = "[settings]\nconfirmRemove=1\nautoSave=1\n";

// wardlock-cli in the working directory, a process of its own.
inline ProgramRun Cli(const std::vector<std::string>& args, const std::string& input) {
    return RunProgram(WARDLOCK_CLI, ".", args, input);
}

// wardlock-cli passwd from "master" to "fresh-2".
inline void PasswdElsewhere() {
    const ProgramRun run = Cli({"passwd"}, "master\nfresh-2\nfresh-2\n");
    ASSERT_EQ(run.Exit, 0) << run.Err;
}

// This test program run again in the working directory as another window, a
// process of its own: only `test`, which skips unless `variable` names that
// directory.
inline ProgramRun RunOtherWindow(const char* variable, const std::string& test) {
    const std::string here = std::filesystem::current_path().string();
    ::setenv(variable, here.c_str(), 1);
    const ProgramRun run = RunProgram("/proc/self/exe", here, {"--gtest_filter=" + test});
    ::unsetenv(variable);
    return run;
}

// pass.dat holding "one" under "master" with the 100 bytes of a partial block
// behind it, Auto-Save off; the user opens it and answers the box that tells
// of the damage (kept in `boxes`). Returns the damaged file's bytes.
inline std::vector<std::uint8_t> OpenDamaged(UserDriver& user,
                                             std::vector<TSeenMessageBox>& boxes) {
    WriteDataFile("master", {Named("one")});
    std::vector<std::uint8_t> damaged = ReadBytes("pass.dat");
    damaged.insert(damaged.end(), 100, 0x5A);
    WriteBytes("pass.dat", damaged);
    WriteText("pass.ini", AutoSaveOff);
    EnterPassword(user, "master");
    Answer(user, IDOK, boxes);
    return damaged;
}

// The copies of a damaged pass.dat kept in the working directory, sorted.
inline std::vector<std::string> DamagedCopies() {
    std::vector<std::string> copies;
    for (const auto& item : std::filesystem::directory_iterator(".")) {
        const std::string name = item.path().filename().string();
        if (name.starts_with("pass.dat.damaged-")) {
            copies.push_back(name);
        }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// pass.dat holding "one" under "master", Auto-Save off; the user opens it
// and adds "mine".
inline void OpenAndAddMine(UserDriver& user) {
    OpenAsUser(user, {Named("one")}, AutoSaveOff);
    AddOrEdit(user, IDC_ADD, Named("mine"));
}
