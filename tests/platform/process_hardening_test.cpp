/*
 * Runs HardenProcess in a forked child, reads the resulting kernel state back there, and hands the
 * verdict to the parent as an exit code.
 */
#include "process_hardening.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace {

// In a child, so that the test program itself stays as it was.
TEST(ProcessHardeningTest, TurnsOffCoreDumpsAndIgnoresTheFileSizeSignal) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips the exit handlers and stdio buffers inherited from the parent, and keeps the
        // child from running on into the remaining tests.
        if (!HardenProcess()) {
            ::_exit(1);
        }
        struct rlimit core {};
        struct sigaction fileSize {};
        // The hard limit must be zero too, or the soft one could be raised again.
        const bool hardened = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0 &&
                              ::getrlimit(RLIMIT_CORE, &core) == 0 && core.rlim_cur == 0 &&
                              core.rlim_max == 0 && ::sigaction(SIGXFSZ, nullptr, &fileSize) == 0 &&
                              fileSize.sa_handler == SIG_IGN;
        ::_exit(hardened ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: HardenProcess failed, 2: a step did not hold";
}

} // namespace
