#pragma once
// What an assistive technology learns of the framework's windows: dialogs
// have the role of a dialog, and a secret edit shows it what it shows on the
// screen (asterisks in password style), with its caret and selection and an
// event for each change, never more.

#include "secret_buffer.h"
#include "secret_line.h"

class SecretEdit;

// Installs the framework's accessible interfaces; once a process.
void InstallAccessibility();

// Watches one change of a secret edit: made before it, it tells an assistive
// technology what changed when it goes (nothing while none listens).
class TAccessibleWatch {
public:
    explicit TAccessibleWatch(const SecretEdit& edit);
    ~TAccessibleWatch();
    TAccessibleWatch(const TAccessibleWatch&) = delete;
    TAccessibleWatch& operator=(const TAccessibleWatch&) = delete;

private:
    const SecretEdit& Edit;
    bool Listening;
    unsigned Revision;
    int Caret;
    int SelectionStart;
    int SelectionEnd;
    int OldCount;
    // The characters shown before the change, for the removal event of a
    // clear edit; wiped when the watch goes. Asterisks need no copy.
    SecretBuffer<SecretLine::Capacity * sizeof(char16_t)> OldShown;
};
