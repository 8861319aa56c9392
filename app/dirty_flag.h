#pragma once
// Unsaved changes: set to 1 by Add, Remove, Edit and Change Password once they
// have changed something; a save that File > Save asked for clears it. The
// close query and the save read it. Switching an option does not count as a
// change, nor does a merge of another program's changes into the list: an
// untouched list stands on that program's file, with nothing of its own.

#include <cstdint>

extern std::int16_t DirtyFlag;
