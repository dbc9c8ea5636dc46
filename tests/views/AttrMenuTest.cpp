/*
 * Builds the attribute menu for one item, one user id and one half of the access/visibility pair,
 * then checks the resulting rows against written-out lists. SnapshotMenu reads the finished menu,
 * Items cuts each row down to four fields, and ExpectItems compares them by position, so a changed
 * order fails too. One test takes a capped folder, the other a file.
 */
#include "views/AttrMenu.h"
#include "controls/IconMenu.h"
#include "controls/MenuService.h"
#include "model/FolderItemData.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeMenuService.h"

#include <gtest/gtest.h>

#include <QMenu>

namespace {

struct Item {
    int id;
    bool enabled;
    bool hasIcon;
    bool isDefault;
};

std::vector<Item> Items(const IconMenu& menu)
{
    std::vector<Item> out;
    // A separator becomes id -1, so its place in the menu is checked like that of a command.
    for (const MenuItemState& s : SnapshotMenu(*menu.GetMenu()))
        out.push_back({s.separator ? -1 : s.id, s.enabled, s.hasIcon, s.isDefault});
    return out;
}

void ExpectItems(const IconMenu& menu, const std::vector<Item>& expected)
{
    const std::vector<Item> got = Items(menu);
    // Stops before the loop can index past the shorter list; it leaves only this helper, and the
    // calling test goes on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, expected[i].id) << i;
        EXPECT_EQ(got[i].enabled, expected[i].enabled) << i;
        EXPECT_EQ(got[i].hasIcon, expected[i].hasIcon) << i;
        EXPECT_EQ(got[i].isDefault, expected[i].isDefault) << i;
    }
}

TEST(AttrMenu, VisibilityOfAFolderWithACapAndAnOwnValue)
{
    FolderItemData folder(QStringLiteral("Data"));
    folder.SetCaps(0, 2);
    folder.SetUserAttr(3, 0, 3); // stored as the cap: empty
    EXPECT_EQ(folder.GetUserAttr(3).m_visibility, 2);
    IconMenu menu;
    BuildAttrMenu(&folder, 3, &menu, AttrHalf::Visibility);
    // The stored 2 puts the default mark on "empty", and the cap of 2 greys "hidden", which stands
    // for 3.
    ExpectItems(menu, {{ID_VISIBILITY_DEFAULT, true, false, false},
                       {-1, true, false, false},
                       {ID_VISIBILITY_VISIBLE, true, true, false},
                       {ID_VISIBILITY_EMPTY, true, true, true},
                       {ID_VISIBILITY_HIDDEN, false, true, false}});
    EXPECT_EQ(SnapshotMenu(*menu.GetMenu())[0].text, GetLangString(IDL_VALUE_DEFAULT));
    EXPECT_EQ(SnapshotMenu(*menu.GetMenu())[4].text, GetLangString(IDL_VALUE_HIDDEN));
}

TEST(AttrMenu, AFileHasNoEmptyAndAccessFollowsItsOwnValue)
{
    FolderItemData file(QStringLiteral("a.txt"));
    file.SetClassBits(FOLDER_CLASS_FILE);
    // Access 2 with visibility 0: the first menu marks its default row, the second marks
    // read-only.
    file.SetUserAttr(0, 2, 0);
    IconMenu vis;
    BuildAttrMenu(&file, 0, &vis, AttrHalf::Visibility);
    ExpectItems(vis, {{ID_VISIBILITY_DEFAULT, true, false, true},
                      {-1, true, false, false},
                      {ID_VISIBILITY_VISIBLE, true, true, false},
                      {ID_VISIBILITY_HIDDEN, true, true, false}});
    IconMenu acc;
    BuildAttrMenu(&file, 0, &acc, AttrHalf::Access);
    ExpectItems(acc, {{ID_ACCESS_DEFAULT, true, false, false},
                      {-1, true, false, false},
                      {ID_ACCESS_FULL, true, true, false},
                      {ID_ACCESS_READ_ONLY, true, true, true},
                      {ID_ACCESS_NONE, true, true, false}});
    EXPECT_EQ(acc.GetCount(), 5);
}

} // namespace
