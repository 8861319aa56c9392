/*
 * Gives the shared flag its single definition, starting at zero: nothing unsaved.
 */
#include "dirty_flag.h"

std::int16_t DirtyFlag = 0;
