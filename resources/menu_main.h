#pragma once
// The main window's menu bar, MENU_MAIN.

#include "resource_types.h"

extern const TMenuTemplate MenuMain;
