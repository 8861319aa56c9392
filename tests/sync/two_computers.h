#pragma once
// Two computers that keep one folder in step through real Syncthing: the
// programs run "on" a side in its folder, with a home of that side's own.

#include "conflict_copies.h"
#include "program_run.h"
#include "syncthing_pair.h"
#include "test_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#ifndef WARDLOCK_CLI
#error "WARDLOCK_CLI must name the wardlock-cli binary"
#endif

using Side = SyncthingPair::Side;

// The master password of every pass.dat of these tests.
inline constexpr const char* Master = "Sesame";

// The master password alone, as a line: what most commands read.
std::string MasterOnly();

// The master password, then an entry's password: what add reads.
std::string WithPassword(const std::string& entryPassword);

// The variables that make a program `side`'s user's: its HOME and XDG homes,
// all under the side's own home.
std::vector<std::pair<const char*, std::string>> UserEnvironment(const SyncthingPair& pair,
                                                                 Side side);

// The command line that runs wardlock-cli with `args` as `side`'s user: its
// own HOME and XDG homes, the rest of the environment as the test's. For
// /usr/bin/env, run in `side`'s folder.
std::vector<std::string> CliCommandOn(const SyncthingPair& pair, Side side,
                                      const std::vector<std::string>& args);

// wardlock-cli run in `side`'s folder as that computer's user.
ProgramRun RunCliOn(const SyncthingPair& pair, Side side, const std::vector<std::string>& args,
                    const std::string& input = "");

// A test with two computers, connected and in step when it begins; skipped
// where Syncthing is not installed.
class TwoComputersTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string DataFile(Side side) const { return Pair.Folder(side) + "/pass.dat"; }

    // wardlock-cli run on `side`, which must succeed.
    void Run(Side side, const std::vector<std::string>& args, const std::string& input);

    // pass.dat made on A with `entries`, in step on both.
    void StartFrom(const std::vector<TestEntry>& entries);

    // What each side changed while apart scanned, the connection made again,
    // and both waited for until in sync.
    void Reconnect();

    // The conflict copies beside pass.dat on `side`.
    std::vector<ConflictCopy> Copies(Side side) const;

    // Syncthing keeps one side's save under the name and the other's in one
    // copy: between them each side's version is there whole, on both sides
    // (the pair is in sync). `kept`: the side whose version kept the name.
    void ExpectBothVersionsKept(const std::vector<TestEntry>& onA,
                                const std::vector<TestEntry>& onB, Side& kept);

    // Both computers hold `expected` in pass.dat, in any order, and no copy.
    void ExpectBothHold(const std::vector<TestEntry>& expected);

    // `wardlock-cli list` on `side` gives `accounts` and names no copy.
    void ExpectListOn(Side side, const std::string& accounts);

    SyncthingPair Pair;
};
