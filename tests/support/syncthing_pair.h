#pragma once
// Two real Syncthing instances on one machine, as two computers that keep one
// folder in step: each with its own home and folder in a scratch directory,
// talking to each other over 127.0.0.1 only (no discovery, relays, NAT
// traversal, usage or crash reports, upgrade checks). The tests pause the
// connection to make edits "while apart" and resume it to let Syncthing meet
// them, as it does when a laptop comes home.

#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

// The folder both sides share, under this ID in both configurations.
inline constexpr const char* SyncthingFolderId = "pass";

// How long a wait for Syncthing may take before the test fails: generous,
// since a loaded machine runs five builds beside it.
inline constexpr std::chrono::seconds SyncthingPatience{90};

class SyncthingPair {
public:
    enum Side : std::uint8_t { A, B };

    SyncthingPair();
    ~SyncthingPair(); // stops both instances, their whole process groups
    SyncthingPair(const SyncthingPair&) = delete;
    SyncthingPair& operator=(const SyncthingPair&) = delete;

    // Where the syncthing program is; empty when it is not installed.
    static std::string Program();

    // Makes both configurations and starts both instances; succeeds once both
    // answer and their configurations keep everything on 127.0.0.1.
    ::testing::AssertionResult Start();

    // The shared folder of a side (pass.dat goes here), and a home of its own
    // for the programs run "on that computer" (HOME, XDG_STATE_HOME).
    std::string Folder(Side side) const;
    std::string UserHome(Side side) const;
    std::string DeviceId(Side side) const { return Sides[side].Id; }
    pid_t ProcessId(Side side) const { return Sides[side].Process; } // -1 when not running

    // Both connected to each other, or both apart.
    ::testing::AssertionResult WaitConnected();
    ::testing::AssertionResult WaitApart();

    // The connection cut (A pauses B) and made again.
    ::testing::AssertionResult Pause();
    ::testing::AssertionResult Resume();

    // Syncthing scans the side's folder now rather than at its next look.
    ::testing::AssertionResult Rescan(Side side);

    // Both folders scanned, then waited for until both hold the same names
    // with the same bytes and neither instance needs anything more.
    ::testing::AssertionResult WaitInSync();

    // A REST call to a side: the body of the answer, or a failure.
    ::testing::AssertionResult Rest(Side side, const std::string& method, const std::string& path,
                                    std::string& body) const;

    // The last lines of a side's log, for a failure's message.
    std::string LogTail(Side side) const;

private:
    struct Instance {
        std::string Home, Folder, UserHome, Id, ApiKey;
        unsigned short GuiPort = 0, ListenPort = 0;
        pid_t Process = -1;
    };

    ::testing::AssertionResult Configure(Side side);
    ::testing::AssertionResult Launch(Side side);
    ::testing::AssertionResult CheckLocalOnly(Side side) const;
    ::testing::AssertionResult InSyncNow(std::string& why) const;
    void Stop(Side side);

    ScratchDir Scratch;
    std::array<Instance, 2> Sides;
};
