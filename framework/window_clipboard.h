#pragma once
// The clipboard for secrets, as the window's commands use it. It is declared
// below the public classes, because the secret edit's Copy and Cut and the
// X11 answer, which live there, use it too.

#include "internal/secret_copy.h"
