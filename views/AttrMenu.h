#pragma once
// The visibility and access popup menus of the attribute commands.
#include "model/AttrCommands.h"

#include <cstdint>

class AttrItemData;
class IconMenu;

// Fills an empty menu with the commands of one half (visibility 34001-34007
// or access 34009-34015): Default, a separator, then the values with their
// icons, greyed above the item's cap; empty is left out for a file. The
// user's own value is the default item.
void BuildAttrMenu(const AttrItemData* data, uint16_t user, IconMenu* menu, AttrHalf half);
