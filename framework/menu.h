#pragma once
// TMenu: a frame's menu bar built from a menu template. Items are found by
// command ID; every item can carry a check mark.

#include <memory>

#include "window_constants.h"

class TMenu {
public:
    TMenu();
    ~TMenu();
    TMenu(const TMenu&) = delete;
    TMenu& operator=(const TMenu&) = delete;

    // MF_CHECKED and MF_GRAYED bits of the item; MF_NOT_FOUND when no item
    // has that command. Only MF_BYCOMMAND is supported.
    unsigned GetMenuState(int id, unsigned flags = MF_BYCOMMAND) const;
    // check: MF_CHECKED or MF_UNCHECKED (with MF_BYCOMMAND). Returns the
    // previous check state, or MF_NOT_FOUND.
    unsigned CheckMenuItem(int id, unsigned check);
    // enable: MF_ENABLED or MF_GRAYED (with MF_BYCOMMAND); a grey item's
    // shortcut does nothing either. Returns the previous state of those
    // bits, or MF_NOT_FOUND.
    unsigned EnableMenuItem(int id, unsigned enable);

    // The framework's record of the items.
    struct TItems;
    TItems& Items() { return *Data; }
    const TItems& Items() const { return *Data; }

private:
    std::unique_ptr<TItems> Data;
};
