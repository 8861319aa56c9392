#pragma once
// Keeps the master password and the entries out of core files and away from
// debuggers of the same user, and keeps a file-size limit from killing the
// program in the middle of a write.

#include "status.h"

// Call first thing in main, before any secret is in memory: the process is
// made non-dumpable, its core limit is set to 0 and SIGXFSZ is ignored (a
// write past the limit then fails with EFBIG, which the caller reports).
// Every step is tried; the first failure comes back.
Status HardenProcess();
