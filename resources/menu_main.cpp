// The main window's menu bar. The template's check marks are only defaults:
// the settings replace them when the main window is set up.

#include "menu_main.h"

namespace {

// Save: written now, as Quit's Yes would, with the window kept open.
constexpr TMenuItemTemplate FileItems[] = {
    {"&Save\tCtrl+S", 907, false},
    {"E&xit", 901, false},
};

// The text after a tab is the item's shortcut.
constexpr TMenuItemTemplate EditItems[] = {
    {"Copy &User Name\tCtrl+B", 905, false},
    {"Copy &Password\tCtrl+C", 906, false},
    {"", 0, false},
    {"&Find...\tCtrl+F", 908, false},
    {"Find &Next\tF3", 909, false},
    {"Find Pre&vious\tShift+F3", 910, false},
    {"", 0, false},
    {"Settle &Conflict...", 911, false},
};

constexpr TMenuItemTemplate OptionsItems[] = {
    {"&Confirm Remove", 902, true},
    {"&Auto-Save on Quit", 903, true},
    {"", 0, false},
    {"Change &Password...", 904, false},
};

constexpr TMenuItemTemplate HelpItems[] = {
    {"&About...", 24346, false},
};

constexpr TMenuPopupTemplate MainPopups[] = {
    {"&File", false, FileItems},
    {"&Edit", false, EditItems},
    {"&Options", false, OptionsItems},
    {"&Help", true, HelpItems},
};

} // namespace

const TMenuTemplate MenuMain = {"MENU_MAIN", MainPopups};
