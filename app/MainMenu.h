#pragma once
// Menu 128, the main window's menu bar, as data, and its texts.
#include "controls/MenuData.h"

// The menu as the resource holds it (its own English texts).
MenuDef MainMenuResource();
// Position of the Filter popup on the menu bar.
constexpr int kFilterMenuPosition = 3;
// The language text of a menu item's command, 0 when the item keeps its
// resource text.
int MainMenuItemTextId(int command);
