#pragma once
// For tests: makes chosen file operations fail, once or from some call on,
// with a chosen errno, while a FileFaultPlan is alive.
//
//     FileFaultPlan plan;
//     plan.Fail(FileStep::Write, ENOSPC, FaultRepeat::Once, 2); // the second write fails
//     plan.LimitWrites(64);                                      // so that there is a second
//     Status status = ReplaceFile(path, bytes);

#include "file_system_ops.h"

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

enum class FileStep {
    OpenRead,
    Read,
    CloseRead,
    CreateTemporary,
    SetMode,
    Write,
    SyncFile,
    CloseFile,
    Rename,
    RemoveFile,
    OpenDirectory,
    SyncDirectory,
    CloseDirectory,
    Stat,
    LinkStat,
    StatOpen,
    ReadLink,
    MayWrite,
    ChangeMode,
    Lock,
    RenameNoReplace,
    SetOwner,
    Exchange,
    ListDirectory,
    SetBlocking,
    MakeDirectory,
    ProbeWriters,
    OpenPath,
    ReadPathLink,
    ClosePath,
};
inline constexpr std::size_t FileStepCount = 30;

// The steps of a file replace that can fail, in the order they run.
inline constexpr std::array<FileStep, 7> ReplaceSteps = {
    FileStep::OpenDirectory, FileStep::CreateTemporary, FileStep::SetMode, FileStep::Write,
    FileStep::SyncFile,      FileStep::CloseFile,       FileStep::Rename,
};
// After the rename: the new file is in place, yet the replace reports failure.
inline constexpr FileStep ReplaceStepAfterRename = FileStep::SyncDirectory;

const char* FileStepName(FileStep step);

enum class FaultRepeat {
    Once,   // only the chosen call fails
    Always, // the chosen call and every later one fail
};

class FileFaultPlan {
public:
    FileFaultPlan();  // puts the plan in place of the file operations
    ~FileFaultPlan(); // and the system's back
    FileFaultPlan(const FileFaultPlan&) = delete;
    FileFaultPlan& operator=(const FileFaultPlan&) = delete;

    // Makes call number `nth` (from 1) of `step` fail with `error`. A failed close
    // still releases its descriptor, as close does.
    void Fail(FileStep step, int error, FaultRepeat repeat = FaultRepeat::Once, int nth = 1);
    // Each write takes at most `maxBytes` (at least 1), as a signal or a nearly full disk can do.
    void LimitWrites(std::size_t maxBytes);
    // Runs `action` once, just before call number `nth` of `step` (a sync tool
    // renaming a file in at the worst moment). It runs with the plan still in
    // place, but its own file calls go to the system.
    void Before(FileStep step, std::function<void()> action, int nth = 1);

    int Calls(FileStep step) const;    // calls made so far, failed ones included
    int Failures(FileStep step) const; // failures injected so far

    // Used by the plan's own operations.
    bool ShouldFail(FileStep step, int& error);
    void RunBefore(FileStep step, int call);
    std::size_t WriteLimit() const { return MaxWrite; }

private:
    struct Fault {
        bool Armed = false;
        int Error = 0;
        FaultRepeat Repeat = FaultRepeat::Once;
        int Nth = 1;
    };
    std::array<Fault, FileStepCount> Faults{};
    std::array<int, FileStepCount> CallCount{};
    std::array<int, FileStepCount> FailureCount{};
    std::size_t MaxWrite = 0; // 0: no limit
    struct Action {
        FileStep Step = FileStep::OpenRead;
        int Nth = 0;
        std::function<void()> Run;
    };
    std::vector<Action> Actions;
};
