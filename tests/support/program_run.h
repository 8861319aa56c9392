#pragma once
// Runs a built program as a user would, in a given directory, with standard
// input given as text and both outputs caught in memory files (so that the
// directory holds only what the program itself writes).

#include <sys/types.h>

#include <string>
#include <vector>

struct ProgramRun {
    int Exit = -1;          // the exit status, or 128 + the signal that ended it
    long PeakMemoryKiB = 0; // the most memory it held at once (its resident set)
    std::string Out;
    std::string Err;
};

// A program started and not yet waited for: two of them run at once.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::string& dir,
                   const std::vector<std::string>& args, const std::string& input = "",
                   mode_t umaskValue = 022);
    ~RunningProgram(); // waits, if Finish was not called
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t Pid() const { return Child; }
    // What it has written to standard error so far, while it may still run.
    std::string ErrSoFar() const;
    // Waits for the end and collects both outputs.
    ProgramRun Finish();

private:
    pid_t Child = -1;
    int In = -1, Out = -1, Err = -1;
};

// A process number no process has: the highest free one (one just ended could
// be taken again by a test running beside this one).
pid_t GoneProcess();

// In a child after fork: becomes `program` with `args` (argv[0] is `program`),
// or exits 127 when it cannot.
[[noreturn]] void ExecProgram(const std::string& program, const std::vector<std::string>& args);

// Runs `program` with `args` in `dir` under `umaskValue`; `input` is all of
// standard input (never a terminal).
ProgramRun RunProgram(const std::string& program, const std::string& dir,
                      const std::vector<std::string>& args, const std::string& input = "",
                      mode_t umaskValue = 022);
