// wardlock-cli: the command-line companion of Wardlock.

#include "cli_run.h"
#include "command_line.h"
#include "file_versions.h"
#include "process_hardening.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    KeepCommandLine(argc, argv); // for clip's server, which blanks it
    // Before any password or entry is in memory.
    if (Status hardened = HardenProcess(); !hardened) {
        std::fprintf(stderr, "wardlock-cli: %s\n", hardened.Reason.c_str());
        return 1;
    }
    // A closed pipe shows as a write error (EPIPE) that the command can end on
    // quietly, after its work is safe, rather than a death at any write.
    std::signal(SIGPIPE, SIG_IGN);
    RecordVersionsAs(VersionProgram::Cli);
    return RunCli(argc, argv);
}
