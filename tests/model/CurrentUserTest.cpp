// The one owner of the current user: switching it moves the tree's effective
// pairs, the filter rows and the list rows together, with one notice each.
#include "model/AdminSettings.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/UserList.h"
#include "platform/MemWinFs.h"
#include "support/FolderTreeTestAccess.h"
#include "support/RecordingFolderList.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString kProgramFolder = QStringLiteral("C:\\Program Files\\Quorvanta");

struct TreeNotices : FolderTreeObserver {
    void SubtreeChanged(FolderNode* item) override { m_subtrees.push_back(item); }
    void ItemChanged(FolderNode*) override { ++m_items; }
    std::vector<FolderNode*> m_subtrees;
    int m_items = 0;
};

struct FilterNotices : FilterListObserver {
    void RowsChanged(int first, int last) override { m_changes.push_back({first, last}); }
    std::vector<std::pair<int, int>> m_changes;
};

struct UserNotices : UserListObserver {
    void CurrentUserChanged(uint16_t id) override { m_current.push_back(id); }
    std::vector<uint16_t> m_current;
};

// The pair a list row shows for item; none when the item is not a row.
std::optional<AttrPair> RowPair(const std::vector<FolderListRow>& rows, const FolderNode* item)
{
    for (const FolderListRow& r : rows)
        if (r.m_item == item)
            return AttrPair{r.m_access, r.m_visibility};
    return std::nullopt;
}

class CurrentUserTest : public ::testing::Test {
protected:
    CurrentUserTest()
    {
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        m_fs.AddFolder(kProgramFolder);
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Secret\\Inner"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Shared"));
        m_s.m_users.AppendUser(1, QStringLiteral("alice"));
        m_s.m_users.AppendUser(2, QStringLiteral("bob"));
        m_s.m_tree.ResetTree(&m_s.m_trusted);
        m_secret = m_s.m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Secret"), true);
        m_inner = m_s.m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Secret\\Inner"), true);
        m_shared = m_s.m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Shared"), true);
        m_s.m_tree.SetUserAttr(m_secret, 1, 3, 3); // alice: no access, hidden
        m_s.m_tree.SetUserAttr(m_shared, 2, 2, 1); // bob: read-only
        auto data = std::make_unique<FilterItemData>();
        data->SetUserAttr(1, 2, 0);
        FilterTexts texts;
        texts[FC_Name] = QStringLiteral("Temp");
        texts[FC_ApplyToFiles] = QStringLiteral("*.tmp");
        m_s.m_filters.AppendRow(std::move(data), texts);
        m_s.SetCurrentUser(0);
        m_s.m_tree.AddObserver(&m_tree);
        m_s.m_filters.AddObserver(&m_filters);
        m_s.m_users.AddObserver(&m_users);
    }
    ~CurrentUserTest() override
    {
        m_s.m_tree.RemoveObserver(&m_tree);
        m_s.m_filters.RemoveObserver(&m_filters);
        m_s.m_users.RemoveObserver(&m_users);
    }

    static AttrPair Effective(const FolderNode* n)
    {
        return {n->Data().GetEffectiveAccess(), n->Data().GetEffectiveVisibility()};
    }

    MemWinFs m_fs;
    AdminSettings m_s{m_fs, nullptr, kProgramFolder};
    FolderNode* m_secret = nullptr;
    FolderNode* m_inner = nullptr;
    FolderNode* m_shared = nullptr;
    TreeNotices m_tree;
    FilterNotices m_filters;
    UserNotices m_users;
};

TEST_F(CurrentUserTest, OneChangeMovesTreeFiltersAndListsWithOneNotice)
{
    EXPECT_EQ(Effective(m_secret), (AttrPair{1, 1}));
    EXPECT_EQ(m_s.m_filters.GetRowItemData(0)->GetEffectiveAccess(), 0);
    // Items with any user's entries are rows; each shows the pair of the
    // user the list is for.
    EXPECT_EQ(RowPair(m_s.m_tree.CollectListRows(false, 0xFFFF), m_secret), (AttrPair{1, 1}));

    m_s.SetCurrentUser(1);

    EXPECT_EQ(m_s.m_users.GetCurrentUser(), 1);
    EXPECT_EQ(m_s.m_tree.ComputedUser(), 1);
    EXPECT_EQ(Effective(m_secret), (AttrPair{3, 3}));
    EXPECT_EQ(Effective(m_inner), (AttrPair{3, 3}));
    EXPECT_EQ(m_s.m_filters.GetRowItemData(0)->GetEffectiveAccess(), 2);
    const std::vector<FolderListRow> alice = m_s.m_tree.CollectListRows(false, 0xFFFF);
    EXPECT_EQ(RowPair(alice, m_secret), (AttrPair{3, 3}));
    EXPECT_EQ(RowPair(alice, m_shared), (AttrPair{1, 1}));
    // One notice from each holder.
    EXPECT_EQ(m_users.m_current, std::vector<uint16_t>{1});
    EXPECT_EQ(m_tree.m_subtrees, std::vector<FolderNode*>{m_s.m_tree.GetRootItem()});
    EXPECT_EQ(m_tree.m_items, 0);
    EXPECT_EQ(m_filters.m_changes, (std::vector<std::pair<int, int>>{{0, 0}}));

    // Another user's rows are that user's, and asking for them changes
    // nothing that is cached.
    const std::vector<FolderListRow> bob = m_s.m_tree.CollectListRows(false, 2);
    EXPECT_EQ(RowPair(bob, m_shared), (AttrPair{2, 1}));
    EXPECT_EQ(RowPair(bob, m_secret), (AttrPair{1, 1}));
    EXPECT_EQ(m_s.m_tree.ComputedUser(), 1);
    EXPECT_EQ(Effective(m_secret), (AttrPair{3, 3}));

    // The same user again tells nobody anything.
    m_s.SetCurrentUser(1);
    EXPECT_EQ(m_users.m_current.size(), 1u);
    EXPECT_EQ(m_tree.m_subtrees.size(), 1u);
    EXPECT_EQ(m_filters.m_changes.size(), 1u);
}

TEST_F(CurrentUserTest, ExpandingComputesForTheComputedUser)
{
    m_s.SetCurrentUser(1);
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Secret\\Inner\\Deep"));
    m_s.m_tree.PopulateItemOnce(m_inner);
    FolderNode* deep = m_s.m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Secret\\Inner\\Deep"), false);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(Effective(deep), (AttrPair{3, 3}));
}

} // namespace

TEST_F(CurrentUserTest, RowsOfTheComputedUserIgnoreASubtreeComputedForAnother)
{
    m_s.SetCurrentUser(1);
    EXPECT_EQ(RowPair(m_s.m_tree.CollectListRows(false, 1), m_secret), (AttrPair{3, 3}));
    // A part of the tree recomputed for bob holds bob's pairs now; alice's
    // rows are still alice's.
    m_s.m_tree.RecomputeFromParent(m_secret, 2);
    EXPECT_EQ(Effective(m_secret), (AttrPair{1, 1}));
    EXPECT_EQ(RowPair(m_s.m_tree.CollectListRows(false, 1), m_secret), (AttrPair{3, 3}));
    // A whole-tree computation makes the pairs one user's again.
    m_s.m_tree.ComputeEffectiveAttributes(nullptr, 1, 0, 0);
    EXPECT_EQ(RowPair(m_s.m_tree.CollectListRows(false, 1), m_secret), (AttrPair{3, 3}));
}

namespace {

// Every item's effective pair in tree order.
void CollectPairs(const FolderNode* item, std::vector<AttrPair>& out)
{
    out.push_back({item->Data().GetEffectiveAccess(), item->Data().GetEffectiveVisibility()});
    for (const FolderNode* c : item->Children())
        CollectPairs(c, out);
}

std::vector<AttrPair> AllPairs(const FolderTree& tree)
{
    std::vector<AttrPair> out;
    CollectPairs(tree.GetRootItem(), out);
    return out;
}

TEST_F(CurrentUserTest, SelectingAUserRefillsTheShownListFromTheSameWalk)
{
    // A locked folder with values of both users; a cap below a parent that
    // passes more down for alice; an empty folder that hides what lies below
    // it for bob.
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Vault\\Deep"));
    FolderNode* vault = m_s.m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Vault"), true);
    FolderNode* deep = m_s.m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Vault\\Deep"), true);
    ASSERT_TRUE(vault && deep);
    EditData(m_inner).SetCaps(2, 0);
    EditData(vault).EnsurePwList();
    EditData(vault).SetUserAttr(1, 2, 0);
    EditData(vault).SetUserAttr(2, 0, 2);
    EditData(deep).SetUserAttr(0, 1, 0);
    RecordingFolderList locked(LockedView);
    RecordingFolderList restricted(RestrictedView);

    struct Case {
        uint16_t user;
        ViewMode viewMode;
    } cases[] = {{2, RestrictedView}, {0, RestrictedView}, {2, LockedView},
                 {1, LockedView},     {2, RestrictedView}, {1, RestrictedView}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "user " << c.user << " view " << c.viewMode);
        // The tree holds another user's pairs before the change.
        m_s.m_tree.ComputeEffectiveAttributes(nullptr, uint16_t((c.user + 1) % 3), 0, 0);
        const std::vector<FolderListRow> expectedRows = m_s.m_tree.CollectListRows(c.viewMode == LockedView, c.user);
        m_tree.m_subtrees.clear();

        m_s.SelectUser(c.user, c.viewMode);

        RecordingFolderList& shown = c.viewMode == LockedView ? locked : restricted;
        RecordingFolderList& hidden = c.viewMode == LockedView ? restricted : locked;
        EXPECT_TRUE(hidden.m_rows.empty());
        EXPECT_TRUE(shown.m_summary);
        ASSERT_EQ(shown.m_rows.size(), expectedRows.size());
        for (size_t i = 0; i < expectedRows.size(); ++i) {
            EXPECT_EQ(shown.m_rows[i].m_item, expectedRows[i].m_item) << i;
            EXPECT_EQ(shown.m_rows[i].m_path, expectedRows[i].m_path) << i;
            EXPECT_EQ(shown.m_pairs[i], (AttrPair{expectedRows[i].m_access, expectedRows[i].m_visibility})) << i;
        }
        EXPECT_EQ(m_s.m_users.GetCurrentUser(), c.user);
        EXPECT_EQ(m_s.m_tree.ComputedUser(), c.user);
        EXPECT_EQ(m_tree.m_subtrees, std::vector<FolderNode*>{m_s.m_tree.GetRootItem()});
        // The pairs left in the tree are the whole-tree computation's.
        const std::vector<AttrPair> pairs = AllPairs(m_s.m_tree);
        m_s.m_tree.ComputeEffectiveAttributes(nullptr, c.user, 0, 0);
        EXPECT_EQ(pairs, AllPairs(m_s.m_tree));
    }
    // Alice's values the cases rest on.
    EXPECT_EQ(Effective(m_inner), (AttrPair{2, 3}));
    EXPECT_EQ(restricted.Paths(), QStringList({"C:\\Data\\Secret", "C:\\Data\\Shared", "C:\\Data\\Vault\\Deep"}));
    EXPECT_EQ(restricted.m_pairs[0], (AttrPair{3, 3}));

    // Another view keeps the lists as they are: showing one refills it.
    const size_t rows = restricted.m_rows.size();
    const int clears = restricted.m_clears;
    m_s.SelectUser(1, FolderTreeView);
    EXPECT_EQ(restricted.m_rows.size(), rows);
    EXPECT_EQ(restricted.m_clears, clears);
    EXPECT_EQ(Effective(m_secret), (AttrPair{3, 3}));
}

} // namespace
