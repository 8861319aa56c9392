// Looks resources up by name in the program's own tables.

#include "dialog_templates.h"
#include "icon.h"
#include "menu_main.h"
#include "resources.h"

namespace {

// A template missing here cannot be found by name, even when it is declared and defined.
const TDialogTemplate* const Dialogs[] = {
    &DialogMain,          &DialogAbout,        &DialogWelcome,      &DialogEnterPassword,
    &DialogOtherPassword, &DialogCopyPassword, &DialogConflictCopy, &DialogChangePassword,
    &DialogAddEdit,       &DialogFind,         &DialogSettle,
};

} // namespace

// Linear search comparing contents, not pointers; with two equal names the earlier entry would
// win. The result points at a static object that the caller must not free.
const TDialogTemplate* FindDialogTemplate(std::string_view name) {
    for (const TDialogTemplate* dialog : Dialogs) {
        if (name == dialog->Name) {
            return dialog;
        }
    }
    return nullptr;
}

const TMenuTemplate* FindMenuTemplate(std::string_view name) {
    return name == MenuMain.Name ? &MenuMain : nullptr;
}

const TIconResource* FindIconResource(std::string_view name) {
    return name == IconMain.Name ? &IconMain : nullptr;
}
