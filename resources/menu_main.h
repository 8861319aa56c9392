/*
 * Declares the constant menu template whose name FindMenuTemplate compares against.
 */
#pragma once

#include "resource_types.h"

extern const TMenuTemplate MenuMain;
