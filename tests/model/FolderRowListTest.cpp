/*
 * Checks how the locked and restricted lists register themselves and how a refresh fills them from
 * the tree. A list takes the place of its mode when it is made and gives it up when destroyed, and
 * RefreshListViews finds its targets through these places. A refresh for one of the two modes
 * empties both lists, then adds rows and a summary to the one shown. The lists are local to the
 * tests, so the places are free again for the next one.
 */
#include "model/FolderRowList.h"
#include "model/FolderTree.h"
#include "platform/MemWinFs.h"
#include "support/FolderTreeTestAccess.h"
#include "support/RecordingFolderList.h"

#include <gtest/gtest.h>

namespace {

class TestHost : public FolderTreeHost {
public:
    QString GetHomeDir() const override { return QStringLiteral("C:\\Program Files\\Quorvanta"); }
    QString GetWorkingFolder() const override { return QStringLiteral("C:\\ProgramData\\Quorvanta"); }
};

using RecordingList = RecordingFolderList;

class FolderRowListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        m_fs.AddFolder(QStringLiteral("C:\\Program Files\\Quorvanta"));
        m_fs.AddFolder(QStringLiteral("C:\\ProgramData\\Quorvanta"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Reports"));
        m_fs.AddFolder(QStringLiteral("C:\\Vault"));
        // The folders are added to the file system before the tree is built and the paths are
        // looked up.
        ASSERT_TRUE(m_tree.ResetTree(nullptr));
        m_data = m_tree.FindItemByPath(QStringLiteral("C:\\Data"), true);
        m_vault = m_tree.FindItemByPath(QStringLiteral("C:\\Vault"), true);
        // One folder for each list: own values 2,3 make C:\Data a restricted row, and a password
        // set makes C:\Vault a locked one. The effective values are computed after both changes.
        EditData(m_data).SetUserAttr(0, 2, 3);
        EditData(m_vault).EnsurePwList();
        m_tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    }

    // The order of these members matters: the tree is given the file system and the host, so it
    // must be constructed after them and is destroyed before them.
    MemWinFs m_fs;
    TestHost m_host;
    FolderTree m_tree{m_fs, &m_host};
    FolderNode* m_data = nullptr;
    FolderNode* m_vault = nullptr;
};

TEST_F(FolderRowListTest, EachListTakesThePlaceOfItsModeAndFreesItOnDestruction)
{
    EXPECT_EQ(FolderRowList::LockedList(), nullptr);
    {
        RecordingList locked(LockedView);
        RecordingList restricted(RestrictedView);
        // The third list still knows its own mode, but the first one made stays registered, so
        // LockedList() does not change.
        RecordingList third(LockedView); // its place is taken
        EXPECT_EQ(FolderRowList::LockedList(), &locked);
        EXPECT_EQ(FolderRowList::RestrictedList(), &restricted);
        EXPECT_TRUE(third.IsLockedList());
    }
    EXPECT_EQ(FolderRowList::LockedList(), nullptr);
    EXPECT_EQ(FolderRowList::RestrictedList(), nullptr);
}

// Whatever the order the lists are made in, and however often, each is the
// list of its own mode and is filled as that list.
TEST_F(FolderRowListTest, ListsMadeInEitherOrderOrAgainKeepTheirModes)
{
    // The lists of the first round are destroyed at the end of the loop body, so the second round
    // registers anew in places that were used before.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RecordingList restricted(RestrictedView);
        RecordingList locked(LockedView);
        EXPECT_EQ(FolderRowList::LockedList(), &locked);
        EXPECT_EQ(FolderRowList::RestrictedList(), &restricted);
        EXPECT_TRUE(locked.IsLockedList());
        EXPECT_FALSE(restricted.IsLockedList());
        EXPECT_EQ(restricted.Mode(), RestrictedView);

        RefreshListViews(m_tree, LockedView, 0);
        EXPECT_EQ(locked.Paths(), QStringList{QStringLiteral("C:\\Vault")});
        // The empty list matters as much as the filled one: rows landing here would mean that the
        // modes had been mixed up.
        EXPECT_TRUE(restricted.m_rows.empty());
        RefreshListViews(m_tree, RestrictedView, 0);
        EXPECT_EQ(restricted.Paths(), QStringList{QStringLiteral("C:\\Data")});
        EXPECT_TRUE(locked.m_rows.empty());
    }
    EXPECT_EQ(FolderRowList::LockedList(), nullptr);
}

TEST_F(FolderRowListTest, RefreshFillsOnlyTheShownListAndEndsWithItsSummary)
{
    RecordingList locked(LockedView);
    RecordingList restricted(RestrictedView);

    RefreshListViews(m_tree, RestrictedView, 0);
    // The list that is not shown is cleared once as well, but gets no summary.
    EXPECT_EQ(locked.m_clears, 1);
    EXPECT_TRUE(locked.m_rows.empty());
    EXPECT_FALSE(locked.m_summary);
    // The presets of the program's own folders are not restrictions.
    EXPECT_EQ(restricted.Paths(), QStringList{QStringLiteral("C:\\Data")});
    EXPECT_EQ(restricted.m_rows[0].m_item, m_data);
    // The row carries the folder's own pair, 2,3, as stored in SetUp.
    EXPECT_EQ(restricted.m_pairs[0], (AttrPair{2, 3}));
    EXPECT_TRUE(restricted.m_summary);

    RefreshListViews(m_tree, LockedView, 0);
    EXPECT_TRUE(restricted.m_rows.empty());
    EXPECT_EQ(locked.Paths(), QStringList{QStringLiteral("C:\\Vault")});
    EXPECT_TRUE(locked.m_summary);
}

TEST_F(FolderRowListTest, TreeAndFilterViewsLeaveTheListsAlone)
{
    RecordingList locked(LockedView);
    RecordingList restricted(RestrictedView);
    RefreshListViews(m_tree, RestrictedView, 0);
    RefreshListViews(m_tree, FolderTreeView, 0);
    RefreshListViews(m_tree, FiltersView, 0);
    // The single clear comes from the first refresh. The two later calls neither clear nor fill,
    // so the row for C:\Data is still there.
    EXPECT_EQ(restricted.m_clears, 1);
    EXPECT_EQ(restricted.m_rows.size(), 1u);
}

TEST_F(FolderRowListTest, EmptyTreeOnlyEmptiesTheLists)
{
    RecordingList locked(LockedView);
    RecordingList restricted(RestrictedView);
    ASSERT_TRUE(m_tree.DeleteAllItems());
    RefreshListViews(m_tree, RestrictedView, 0);
    // The shown list is still cleared, so no stale rows remain, but the refresh stops before the
    // summary.
    EXPECT_EQ(restricted.m_clears, 1);
    EXPECT_FALSE(restricted.m_summary);
}

} // namespace
