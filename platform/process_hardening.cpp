/*
 * Applies three process-wide settings in a row, with `status` holding the first error.
 */
#include "process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>

Status HardenProcess() {
    Status status;
    const struct rlimit none { 0, 0 };
    if (::setrlimit(RLIMIT_CORE, &none) != 0) {
        status = Status::FromErrno(errno, "the core file limit could not be set");
    }
    // The call stands before `&& status`, so it runs even after an earlier failure, whose error is
    // then kept.
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0 && status) {
        status = Status::FromErrno(errno, "core dumps could not be turned off");
    }
    if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR && status) {
        status = Status::FromErrno(errno, "the file-size signal could not be ignored");
    }
    return status;
}
