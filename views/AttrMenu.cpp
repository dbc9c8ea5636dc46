/*
 * Builds one popup menu from two attribute pairs: the user's own values choose the default item,
 * and the item's caps decide which values are greyed.
 */
#include "views/AttrMenu.h"

#include "controls/IconMenu.h"
#include "controls/WindowHelpers.h"
#include "model/AttrCommands.h"
#include "model/AttrItemData.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

void BuildAttrMenu(const AttrItemData* data, uint16_t user, IconMenu* menu, AttrHalf half)
{
    const bool isVisibility = half == AttrHalf::Visibility;
    // Leaves before CreatePopup, so without a menu or data nothing is created or filled.
    if (!menu || !data)
        return;
    const AttrPair own = data->GetUserAttr(user);
    const AttrPair caps = data->GetCaps();
    const uint8_t cap = isVisibility ? caps.m_visibility : caps.m_access;
    menu->CreatePopup();
    struct Entry {
        int id;
        int text;
        int icon;
    };
    // Default, then the values 1-3.
    static const Entry kVisibility[] = {{ID_VISIBILITY_DEFAULT, IDL_VALUE_DEFAULT, 0},
                                        {ID_VISIBILITY_VISIBLE, IDL_VALUE_VISIBLE, 226},
                                        {ID_VISIBILITY_EMPTY, IDL_VALUE_EMPTY, 227},
                                        {ID_VISIBILITY_HIDDEN, IDL_VALUE_HIDDEN, 228}};
    static const Entry kAccess[] = {{ID_ACCESS_DEFAULT, IDL_VALUE_DEFAULT, 0},
                                    {ID_ACCESS_FULL, IDL_VALUE_FULL_ACCESS, 221},
                                    {ID_ACCESS_READ_ONLY, IDL_VALUE_READ_ONLY, 224},
                                    {ID_ACCESS_NONE, IDL_VALUE_NO_ACCESS, 225}};
    // The position in either table is the attribute value itself, so the loop and the default
    // lookup below index it directly; a reordered table would attach commands to the wrong values.
    const Entry* entries = isVisibility ? kVisibility : kAccess;
    menu->AppendItem(entries[0].id, GetLangString(entries[0].text), 0);
    menu->AppendSeparator();
    for (int value = 1; value <= 3; ++value) {
        if (isVisibility && value == 2 && data->IsFile())
            continue;
        const Entry& e = entries[value];
        // A cap of 2 leaves 1 and 2 usable and greys 3; a cap of 0 greys all three values. Default
        // is appended above without flags, so no cap greys it.
        const unsigned flags = cap < value ? (MF_GRAYED | MF_DISABLED) : 0u;
        menu->AppendItem(e.id, GetLangString(e.text), LoadIconResource(e.icon), flags);
    }
    const uint8_t ownValue = isVisibility ? own.m_visibility : own.m_access;
    // An own value above 3 has no entry and marks Default instead.
    menu->SetDefaultByID(entries[ownValue <= 3 ? ownValue : 0].id);
}
