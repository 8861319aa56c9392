/*
 * Three dialog templates held as constant tables: a control row gives class, id, text, position,
 * size and style, and each dialog names its row array last. The arrays stay private to this file,
 * while the dialogs are reached through the header's extern declarations.
 */
#include "test_templates.h"

namespace {

constexpr std::uint32_t Child = WS_CHILD | WS_VISIBLE;
constexpr std::uint32_t EditStyle = ES_LEFT | Child | WS_BORDER | WS_TABSTOP;

// The label starts at x 112, just past the first edit, which ends at 8 + 100 = 108.
constexpr TControlTemplate EditControls[] = {
    {TControlClass::Edit, 101, "", 8, 8, 100, 12, EditStyle},
    {TControlClass::Edit, 102, "", 8, 24, 100, 12, EditStyle | ES_PASSWORD},
    {TControlClass::Edit, 103, "", 8, 40, 100, 30,
     EditStyle | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN},
    {TControlClass::Button, IDOK, "OK", 8, 80, 50, 14, BS_DEFPUSHBUTTON | Child | WS_TABSTOP},
    {TControlClass::Button, IDCANCEL, "Cancel", 62, 80, 50, 14, BS_PUSHBUTTON | Child | WS_TABSTOP},
    {TControlClass::Static, IDC_STATIC, "Label", 112, 8, 30, 8, SS_LEFT | Child},
};

// Edits 101 and 102 and both buttons keep the ids and places they have in EditControls; 103 is
// single-line here.
constexpr TControlTemplate SecretControls[] = {
    {TControlClass::SecretEdit, 101, "", 8, 8, 100, 12, EditStyle},
    {TControlClass::SecretEdit, 102, "", 8, 24, 100, 12, EditStyle | ES_PASSWORD},
    {TControlClass::Edit, 103, "", 8, 40, 100, 12, EditStyle},
    {TControlClass::Button, IDOK, "OK", 8, 80, 50, 14, BS_DEFPUSHBUTTON | Child | WS_TABSTOP},
    {TControlClass::Button, IDCANCEL, "Cancel", 62, 80, 50, 14, BS_PUSHBUTTON | Child | WS_TABSTOP},
};

constexpr TControlTemplate ChildControls[] = {
    {TControlClass::ListBox, 110, "", 4, 4, 80, 60,
     LBS_NOTIFY | Child | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {TControlClass::Button, 120, "Act", 90, 4, 50, 14, 0x50010000},
    {TControlClass::Button, 121, "Other", 90, 22, 50, 14, 0x50010000},
};

} // namespace

// A namespace-scope const is local to its file unless declared extern first; the included header
// does that, so other files can link to these three.
const TDialogTemplate TestEditDialog = {"TEST_EDIT", "Test Edit",     10, 10,          150, 100,
                                        0x90C800C4,  "MS Sans Serif", 8,  EditControls};
const TDialogTemplate TestSecretDialog = {
    "TEST_SECRET", "Test Secret", 10, 10, 150, 100, 0x90C800C4, "MS Sans Serif", 8, SecretControls};
const TDialogTemplate TestChildDialog = {
    "TEST_CHILD", nullptr, 0, 0, 150, 70, 0x50000044, "MS Sans Serif", 8, ChildControls};
