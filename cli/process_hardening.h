#pragma once
// Keeps the secrets of this process out of core files and away from
// debuggers of the same user.

#include "status.h"

// No core dumps (not dumpable, core limit 0). Call first thing in main.
Status DisableCoreDumps();
