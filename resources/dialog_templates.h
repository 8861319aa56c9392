/*
 * Declares the templates extern because a const object at namespace scope is otherwise local to
 * its source file; the lookup table takes their addresses, so each needs one definition in the
 * program.
 */
#pragma once
// The program's dialog templates; found by name through FindDialogTemplate.

#include "resource_types.h"

extern const TDialogTemplate DialogMain;
extern const TDialogTemplate DialogAbout;
extern const TDialogTemplate DialogWelcome;
extern const TDialogTemplate DialogEnterPassword;
extern const TDialogTemplate DialogOtherPassword;
extern const TDialogTemplate DialogCopyPassword;
extern const TDialogTemplate DialogConflictCopy;
extern const TDialogTemplate DialogChangePassword;
extern const TDialogTemplate DialogAddEdit;
extern const TDialogTemplate DialogFind;
extern const TDialogTemplate DialogSettle;
