#pragma once
// Keeps the master password and the entries out of core files, and keeps a
// file-size limit from killing the program in the middle of a save.

// Call first thing in main: the process is made non-dumpable, its core limit
// is set to 0 and SIGXFSZ is ignored (a write past the limit then fails with
// EFBIG, which the safe replace reports). Failures are not fatal.
void HardenProcess();
