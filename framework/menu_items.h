#pragma once
// The inside of a TMenu (its items by command) and the building of a menu
// bar from a template: part of TMenu, kept apart from its public header.

#include <QAction>
#include <QPointer>
#include <functional>
#include <map>

#include "menu.h"
#include "resource_types.h"

class QMenuBar;

struct TMenu::TItems {
    std::map<int, QPointer<QAction>> ByCommand;
};

// Fills a menu bar from a template; a chosen item calls onCommand with its
// command ID. The right-justified popups stand at the bar's right end.
void BuildMenuBar(TMenu& menu, const TMenuTemplate& menuTemplate, QMenuBar& bar,
                  std::function<void(int)> onCommand);
