#pragma once
// Resource lookup by name, as the old resource loader found a template,
// menu or icon in the program's own module. Names compare exactly.

#include <string_view>

#include "resource_types.h"

// nullptr when the program has no resource of that name.
const TDialogTemplate* FindDialogTemplate(std::string_view name);
const TMenuTemplate* FindMenuTemplate(std::string_view name);
const TIconResource* FindIconResource(std::string_view name);
