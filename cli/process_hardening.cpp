/*
 * Sets the core file size limit to zero, then marks the process as not dumpable, and reports the
 * first call that fails.
 */
#include "process_hardening.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>

Status DisableCoreDumps() {
    const struct rlimit none { 0, 0 };
    if (::setrlimit(RLIMIT_CORE, &none) != 0) {
        return Status::FromErrno(errno, "the core file limit could not be set");
    }
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        return Status::FromErrno(errno, "core dumps could not be turned off");
    }
    return Status::Ok();
}
