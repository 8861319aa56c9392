#pragma once
// The program's icon, ICON, as an SVG document.

#include "resource_types.h"

extern const TIconResource IconMain;
