#pragma once
// Small templates that exercise the framework apart from the program's own.

#include "resource_types.h"

// Edits 101 (limit set by the test), 102 (password), 103 (multi-line with
// Enter as new line); OK (default), Cancel; list box 110 (notify).
extern const TDialogTemplate TestEditDialog;
// Secret edits 101 (in clear) and 102 (password style), a plain edit 103;
// OK (default), Cancel.
extern const TDialogTemplate TestSecretDialog;
// A child dialog with no default button, like the main window.
extern const TDialogTemplate TestChildDialog;
