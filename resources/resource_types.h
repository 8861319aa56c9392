#pragma once
// The shapes of Wardlock's resources: dialog templates, menus and icons.
// Texts are 8-bit Windows-1252; positions and sizes are dialog units.

#include <cstdint>
#include <span>
#include <string_view>

#include "window_styles.h"

// The window class of a template control, as the old resource compiler named
// them. SecretEdit is Wardlock's own class: a single-line edit for a password,
// which keeps its text out of the toolkit's hands (in asterisks with
// ES_PASSWORD). An Edit with ES_PASSWORD is made a SecretEdit too.
enum class TControlClass { Button, Edit, Static, ListBox, SecretEdit };

struct TControlTemplate {
    TControlClass Class;
    int Id;
    // For an icon static: the icon's resource name.
    const char* Text;
    int X, Y, Cx, Cy;
    // Class style bits and WS_* bits, as the resource compiler would store them.
    std::uint32_t Style;
};

struct TDialogTemplate {
    const char* Name;
    // nullptr: no caption of its own.
    const char* Caption;
    int X, Y, Cx, Cy;
    std::uint32_t Style;
    const char* FontName;
    int FontPoints;
    // In template order, which is also the tab order.
    std::span<const TControlTemplate> Controls;
};

struct TMenuItemTemplate {
    // "" with Command 0 is a separator. A tab and a key after it
    // ("Copy &Password\tCtrl+C") give the item its shortcut.
    const char* Text;
    int Command;
    bool Checked;
};

struct TMenuPopupTemplate {
    const char* Title;
    // Placed at the right end of the menu bar.
    bool RightJustified;
    std::span<const TMenuItemTemplate> Items;
};

struct TMenuTemplate {
    const char* Name;
    std::span<const TMenuPopupTemplate> Popups;
};

struct TIconResource {
    const char* Name;
    // SVG document.
    std::string_view Svg;
};
