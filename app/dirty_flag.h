#pragma once
// Unsaved changes: set to 1 by Add, Remove, Edit and Change Password once they
// have changed something. Nothing clears it; only the close query reads it.
// Switching an option does not count as a change.

#include <cstdint>

extern std::int16_t DirtyFlag;
