#pragma once
// Two computers that keep one folder in step through real Syncthing: the
// programs run "on" a side in its folder, with a home of that side's own.

#include "program_run.h"
#include "syncthing_pair.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

// The command line that runs wardlock-cli with `args` as `side`'s user: its
// own HOME and XDG homes, the rest of the environment as the test's. For
// /usr/bin/env, run in `side`'s folder.
inline std::vector<std::string> CliCommandOn(const SyncthingPair& pair, SyncthingPair::Side side,
                                             const std::vector<std::string>& args) {
    const std::string home = pair.UserHome(side);
    std::vector<std::string> command = {"HOME=" + home, "XDG_STATE_HOME=" + home + "/.local/state",
                                        "XDG_CONFIG_HOME=" + home + "/.config",
                                        "XDG_DATA_HOME=" + home + "/.local/share", WARDLOCK_CLI};
    command.insert(command.end(), args.begin(), args.end());
    return command;
}

// wardlock-cli run in `side`'s folder as that computer's user.
inline ProgramRun RunCliOn(const SyncthingPair& pair, SyncthingPair::Side side,
                           const std::vector<std::string>& args, const std::string& input = "") {
    return RunProgram("/usr/bin/env", pair.Folder(side), CliCommandOn(pair, side, args), input);
}

// A test with two computers, connected and in step when it begins; skipped
// where Syncthing is not installed.
class TwoComputersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SyncthingPair::Program().empty()) {
            GTEST_SKIP() << "syncthing is not installed";
        }
        ASSERT_TRUE(Pair.Start());
        ASSERT_TRUE(Pair.WaitConnected());
    }

    std::string DataFile(SyncthingPair::Side side) const { return Pair.Folder(side) + "/pass.dat"; }

    SyncthingPair Pair;
};
