/*
 * Changes three process-wide settings in turn; one that fails does not stop the next.
 */
#include "process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <csignal>

void HardenProcess() {
    const struct rlimit none { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    std::signal(SIGXFSZ, SIG_IGN);
}
