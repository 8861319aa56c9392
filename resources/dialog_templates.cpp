// Wardlock's dialog templates, control by control in template order (also the
// tab order). Positions and sizes are dialog units of the 8-point dialog font.

#include "dialog_templates.h"

namespace {

// The base of the styles below: WS_CHILD puts the control inside its dialog, and WS_VISIBLE shows
// it together with the dialog, without a call of its own.
constexpr std::uint32_t Child = WS_CHILD | WS_VISIBLE;
// The kind of a button is a number in the low bits, not a set of flags, so two kinds must not be
// combined: BS_DEFPUSHBUTTON (1) with BS_CHECKBOX (2) would give 3, which is BS_AUTOCHECKBOX.
constexpr std::uint32_t PushButton = BS_PUSHBUTTON | Child | WS_TABSTOP;
// The button that Enter presses while no other button has the focus. A dialog can have one at
// most, and no array below holds two.
constexpr std::uint32_t DefPushButton = BS_DEFPUSHBUTTON | Child | WS_TABSTOP;
// Has no WS_TABSTOP, so Tab passes over labels wherever they stand in an array. SS_LEFT breaks the
// text into lines at the control's width and cuts off what does not fit its height.
constexpr std::uint32_t Label = SS_LEFT | Child | WS_GROUP;
// Single-line edit without ES_AUTOHSCROLL, as the templates were drawn.
constexpr std::uint32_t Edit = ES_LEFT | Child | WS_BORDER | WS_TABSTOP;
// ES_PASSWORD is what masks the typed text. The class SecretEdit does not bring it along: 203, 615
// and 616 are SecretEdit controls with the plain Edit style.
constexpr std::uint32_t PasswordEdit = Edit | ES_PASSWORD;
// Popup, visible, caption, system menu, modal frame, font given, plus bit 0x0004.
constexpr std::uint32_t ModalDialogStyle = 0x90C800C4;

// Dialog units are measured from the dialog's font, so another face or size here or in the
// templates rescales the layouts and can change where label texts wrap.
constexpr const char* DialogFont = "MS Sans Serif";

using C = TControlClass;

// The buttons step down by 21 units (11, 32, 53), and Quit stands apart at 85. It ends at 99,
// about level with the list box, which ends at 11 + 89 = 100.
constexpr TControlTemplate MainControls[] = {
    {C::ListBox, 111, "", 10, 11, 127, 89,
     LBS_NOTIFY | Child | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {C::Button, 101, "Add", 146, 11, 50, 14, 0x50010000},
    {C::Button, 102, "Remove", 146, 32, 50, 14, 0x50010000},
    {C::Button, 103, "Edit", 146, 53, 50, 14, 0x50010000},
    {C::Button, 104, "Quit", 146, 85, 50, 14, 0x50010000},
};

constexpr TControlTemplate AboutControls[] = {
    {C::Button, IDOK, "OK", 50, 127, 50, 14, DefPushButton},
    {C::Static, IDC_STATIC, "ICON", 7, 9, 18, 20, SS_ICON | Child},
    {C::Static, IDC_STATIC, "Wardlock 1.2, 16-bit", 34, 8, 107, 8, Label},
    {C::Static, IDC_STATIC, "A small password keeper", 34, 22, 110, 9, Label},
    {C::Static, IDC_STATIC, "MIT License", 34, 48, 60, 8, Label},
    {C::Static, IDC_STATIC, "(c) 2026 Wardlock developers", 34, 35, 111, 9, Label},
    {C::Static, IDC_STATIC, "DES Implementation", 34, 81, 66, 8, Label},
    {C::Static, IDC_STATIC, "OpenSSL libcrypto", 34, 91, 89, 8, Label},
    {C::Static, IDC_STATIC, "(Apache License 2.0)", 34, 101, 69, 8, Label},
    {C::Static, IDC_STATIC, "(c) OpenSSL Authors", 34, 111, 66, 8, Label},
    {C::Static, IDC_STATIC, "See LICENSE for terms", 34, 58, 99, 8, Label},
};

// Control numbers are unique only within one dialog: 101 and 102 are password fields here and
// buttons in MainControls. A text line takes 8 units, so the heights 24, 18 and 28 hold three, two
// and three lines; a longer text needs a taller label and everything below it moved down. The
// pieces of a text are joined as they stand, so each piece but the last has to end in its own
// space.
constexpr TControlTemplate WelcomeControls[] = {
    {C::SecretEdit, 101, "", 8, 105, 110, 13, PasswordEdit},
    {C::SecretEdit, 102, "", 122, 105, 110, 13, PasswordEdit},
    {C::Button, IDOK, "OK", 50, 146, 50, 14, DefPushButton},
    {C::Button, IDCANCEL, "Cancel", 142, 146, 50, 14, PushButton},
    {C::Static, IDC_STATIC, "Welcome to Wardlock!", 3, 5, 86, 11, Label},
    {C::Static, IDC_STATIC,
     "Before you can start using Wardlock, you need to create a master password. This "
     "password not only allows you to access the Wardlock program, but is the key to "
     "unlocking your encrypted Wardlock data.",
     3, 18, 236, 24, Label},
    {C::Static, IDC_STATIC,
     "DO NOT FORGET THIS PASSWORD! If you do, your Wardlock data will be undecipherable.", 3, 50,
     232, 18, Label},
    {C::Static, IDC_STATIC,
     "In the boxes below, please enter your password. As a security precaution, you will "
     "see asterisks (*) instead of the characters you type. You need to enter it twice to "
     "make sure you don't mistype it.",
     3, 72, 231, 28, Label},
    {C::Static, IDC_STATIC, "Thank you for using Wardlock!", 3, 127, 113, 11, Label},
};

// The password field is 304 here, in OtherPasswordControls and in CopyPasswordControls, so code
// that reads it by number can serve all three. The label starts 3 units below the field's top to
// bring its text level with the typed text.
constexpr TControlTemplate EnterPasswordControls[] = {
    {C::SecretEdit, 304, "", 45, 11, 114, 14, PasswordEdit},
    {C::Button, IDOK, "OK", 28, 37, 50, 14, DefPushButton},
    {C::Button, IDCANCEL, "Cancel", 89, 37, 50, 14, PushButton},
    {C::Static, IDC_STATIC, "Password", 6, 14, 34, 8, Label},
};

// The text of 403 is the dialog's own (words/file_change_sentence.h).
constexpr TControlTemplate OtherPasswordControls[] = {
    {C::Static, 403, "", 6, 6, 208, 50, Label},
    {C::SecretEdit, 304, "", 45, 60, 169, 14, PasswordEdit},
    {C::Button, IDOK, "Merge", 12, 84, 60, 14, DefPushButton},
    {C::Button, 402, "Save Over It...", 80, 84, 60, 14, PushButton},
    {C::Button, IDCANCEL, "Cancel", 148, 84, 60, 14, PushButton},
    {C::Static, IDC_STATIC, "Password", 6, 63, 34, 8, Label},
};

// The text of 403 is the dialog's own (words/copy_question_sentence.h).
constexpr TControlTemplate CopyPasswordControls[] = {
    {C::Static, 403, "", 6, 6, 208, 26, Label},
    {C::SecretEdit, 304, "", 45, 36, 169, 14, PasswordEdit},
    {C::Button, IDOK, "Merge", 46, 60, 60, 14, DefPushButton},
    {C::Button, IDCANCEL, "Cancel", 114, 60, 60, 14, PushButton},
    {C::Static, IDC_STATIC, "Password", 6, 39, 34, 8, Label},
};

// The question of 403 is the window's (words/copy_question_sentence.h).
constexpr TControlTemplate ConflictCopyControls[] = {
    {C::Static, 403, "", 6, 6, 208, 50, Label},
    {C::Button, IDOK, "Merge", 46, 62, 60, 14, DefPushButton},
    {C::Button, IDCANCEL, "Not Now", 114, 62, 60, 14, PushButton},
};

// Asks for the new password twice and has no field for the current one. The two fields come first
// so that Tab goes from one to the other and then to OK; the template itself does not compare
// them.
constexpr TControlTemplate ChangePasswordControls[] = {
    {C::SecretEdit, 302, "", 76, 4, 108, 12, PasswordEdit},
    {C::SecretEdit, 303, "", 76, 20, 108, 12, PasswordEdit},
    {C::Button, IDOK, "OK", 34, 49, 50, 14, DefPushButton},
    {C::Button, IDCANCEL, "Cancel", 104, 49, 50, 14, PushButton},
    {C::Static, IDC_STATIC, "New Password", 4, 6, 60, 8, Label},
    {C::Static, IDC_STATIC, "New Password Again", 4, 22, 70, 9, Label},
    {C::Static, IDC_STATIC, "(for confirmation)", 4, 30, 60, 8, Label},
};

// The fields come first, in the order they are filled in, and the labels last. That works because
// no label text has an ampersand shortcut: such a shortcut moves the focus to the control after
// the label, so a label given one would have to stand right before its field. In the notes field,
// ES_WANTRETURN makes Enter start a new line instead of pressing OK.
constexpr TControlTemplate AddEditControls[] = {
    {C::Edit, 201, "", 46, 9, 115, 12, Edit},
    {C::Edit, 202, "", 46, 25, 115, 12, Edit},
    // The account's password, in clear.
    {C::SecretEdit, 203, "", 46, 41, 115, 12, Edit},
    {C::Edit, 204, "", 46, 57, 115, 55,
     ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | Child | WS_BORDER | WS_TABSTOP},
    {C::Button, IDOK, "OK", 29, 122, 50, 14, DefPushButton},
    {C::Button, IDCANCEL, "Cancel", 96, 122, 50, 14, PushButton},
    {C::Static, IDC_STATIC, "Account", 9, 11, 30, 8, Label},
    {C::Static, IDC_STATIC, "Username", 9, 27, 33, 9, Label},
    {C::Static, IDC_STATIC, "Password", 9, 43, 32, 8, Label},
    {C::Static, IDC_STATIC, "Notes", 9, 57, 32, 8, Label},
};

// Find: the text in 501; Find Next is the default, so Enter looks again and
// the dialog stays. 504 says when nothing holds the text.
constexpr TControlTemplate FindControls[] = {
    {C::Edit, 501, "", 42, 7, 110, 12, Edit | ES_AUTOHSCROLL},
    {C::Button, 502, "Find Next", 160, 6, 56, 14, DefPushButton},
    {C::Button, 503, "Find Previous", 160, 23, 56, 14, PushButton},
    {C::Button, IDCANCEL, "Close", 160, 40, 56, 14, PushButton},
    {C::Static, IDC_STATIC, "Look for", 6, 9, 34, 8, Label},
    {C::Static, 504, "", 6, 25, 146, 26, Label},
};

// Settle Conflict: this window's version of an account on the left, the
// other program's on the right. The passwords (615, 616) stay empty until
// Show Passwords; Cancel, the default, changes nothing.
constexpr TControlTemplate SettleControls[] = {
    {C::Static, 601, "", 6, 6, 250, 18, Label},
    {C::Static, IDC_STATIC, "This window's", 56, 28, 96, 8, Label},
    {C::Static, IDC_STATIC, "The other program's", 158, 28, 96, 8, Label},
    {C::Static, IDC_STATIC, "Account", 6, 40, 46, 8, Label},
    {C::Static, 611, "", 56, 40, 96, 16, Label},
    {C::Static, 612, "", 158, 40, 96, 16, Label},
    {C::Static, IDC_STATIC, "User name", 6, 58, 46, 8, Label},
    {C::Static, 613, "", 56, 58, 96, 16, Label},
    {C::Static, 614, "", 158, 58, 96, 16, Label},
    {C::Static, IDC_STATIC, "Password", 6, 78, 46, 8, Label},
    {C::SecretEdit, 615, "", 56, 76, 96, 12, Edit},
    {C::SecretEdit, 616, "", 158, 76, 96, 12, Edit},
    {C::Static, IDC_STATIC, "Notes", 6, 94, 46, 8, Label},
    {C::Static, 617, "", 56, 94, 96, 40, Label},
    {C::Static, 618, "", 158, 94, 96, 40, Label},
    {C::Button, 620, "Show Passwords", 56, 138, 70, 14, PushButton},
    {C::Button, 621, "Keep This Window's", 6, 158, 76, 14, PushButton},
    {C::Button, 622, "Keep the Other's", 86, 158, 66, 14, PushButton},
    {C::Button, 623, "Keep Both", 156, 158, 50, 14, PushButton},
    {C::Button, IDCANCEL, "Cancel", 210, 158, 46, 14, DefPushButton},
};

} // namespace

// The numbers are x, y, width and height in dialog units. The right margin is 207 - (146 + 50) =
// 11 and the lower one 111 - (11 + 89) = 11. This template has its own style number instead of
// ModalDialogStyle, and no title.
const TDialogTemplate DialogMain = {"DIALOG_MAIN", nullptr,    145,        92, 207,
                                    111,           0x50000044, DialogFont, 8,  MainControls};
// Only the array is named, without a count, so a control added to it needs no change here unless
// the dialog has to grow.
const TDialogTemplate DialogAbout = {
    "DIALOG_ABOUT",   "About Wardlock", 103, 77,           150, 147,
    ModalDialogStyle, DialogFont,       8,   AboutControls};
// The two buttons are centred: 50 units are free on the left, and 242 - (142 + 50) = 50 on the
// right.
const TDialogTemplate DialogWelcome = {
    "DIALOG_WELCOME", "Welcome to Wardlock", 133, 97, 242, 167, ModalDialogStyle, DialogFont, 8,
    WelcomeControls};
// Leaves 28 units on both sides of the button pair: 167 - (89 + 50) = 28.
const TDialogTemplate DialogEnterPassword = {"DIALOG_ENTER_PASSWORD",
                                             "Wardlock - Enter Password",
                                             168,
                                             140,
                                             167,
                                             59,
                                             ModalDialogStyle,
                                             DialogFont,
                                             8,
                                             EnterPasswordControls};
// Below the buttons 71 - (49 + 14) = 8 units stay free, the same as in the other password dialogs
// except the welcome one.
const TDialogTemplate DialogChangePassword = {
    "DIALOG_CHANGE_PASSWORD", "Change Password", 70, 104, 189, 71, ModalDialogStyle, DialogFont, 8,
    ChangePasswordControls};
// The style includes a caption but the template gives no title, so the caption stays empty until
// the code that opens the dialog sets one.
const TDialogTemplate DialogAddEdit = {
    "DIALOG_ADDEDIT", nullptr, 59, 55, 176, 144, ModalDialogStyle, DialogFont, 8, AddEditControls};
// The three buttons are spread evenly: 12 units at each side and 8 between them, 12 + 60 + 8 + 60
// + 8 + 60 + 12 = 220. A wider button means working out the whole row again.
const TDialogTemplate DialogOtherPassword = {"DIALOG_OTHER_PASSWORD",
                                             "Wardlock - Password Changed",
                                             150,
                                             120,
                                             220,
                                             106,
                                             ModalDialogStyle,
                                             DialogFont,
                                             8,
                                             OtherPasswordControls};
// The layout of DialogOtherPassword moved up by 24 units: its text 403 is 26 high instead of 50,
// so the field goes from y 60 to 36, the buttons from 84 to 60 and the height from 106 to 82. Room
// for one more line of text means adding 8 to each of these.
const TDialogTemplate DialogCopyPassword = {"DIALOG_COPY_PASSWORD",
                                            "Wardlock - Conflict Copy",
                                            150,
                                            120,
                                            220,
                                            82,
                                            ModalDialogStyle,
                                            DialogFont,
                                            8,
                                            CopyPasswordControls};
// Has the title of DialogCopyPassword but no password field; the names in the first member tell
// the two apart.
const TDialogTemplate DialogConflictCopy = {"DIALOG_CONFLICT_COPY",
                                            "Wardlock - Conflict Copy",
                                            150,
                                            120,
                                            220,
                                            84,
                                            ModalDialogStyle,
                                            DialogFont,
                                            8,
                                            ConflictCopyControls};
// The three buttons stand 17 units apart in a column that leaves 222 - (160 + 56) = 6 free on the
// right and 60 - (40 + 14) = 6 below.
const TDialogTemplate DialogFind = {"DIALOG_FIND",    "Find",     150, 110,         222, 60,
                                    ModalDialogStyle, DialogFont, 8,   FindControls};
// Two equal columns of 96 units start at 56 and at 56 + 96 + 6 = 158, so that the two versions
// line up row by row; widening one means moving the other and the dialog's width. The button row
// ends at 210 + 46 = 256, 6 units from the edge.
const TDialogTemplate DialogSettle = {"DIALOG_SETTLE",
                                      "Wardlock - Settle Conflict",
                                      120,
                                      60,
                                      262,
                                      178,
                                      ModalDialogStyle,
                                      DialogFont,
                                      8,
                                      SettleControls};
