// The user manager's result over the holders, the name checks, and the two
// per-user commands (remove all of a user, copy all to another user).
#include "model/UserListEdit.h"
#include "model/AttrItemData.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "support/FolderTreeTestAccess.h"

#include "platform/MemWinFs.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string_view>

namespace {

// Writes the per-user values as text, sorted so that the stored order does not matter. User 1 with
// access 2 and visibility 0 becomes "1:20". The Default pair does not show up here, so tests that
// care about it read it with GetUserAttr(0).
QString Entries(const AttrItemData& d)
{
    std::vector<AttrUserEntry> v = d.GetUserEntries();
    std::sort(v.begin(), v.end(), [](const AttrUserEntry& a, const AttrUserEntry& b) {
        return std::tie(a.m_userId, a.m_access, a.m_visibility) < std::tie(b.m_userId, b.m_access, b.m_visibility);
    });
    QStringList parts;
    for (const AttrUserEntry& e : v)
        parts.append(QStringLiteral("%1:%2%3").arg(e.m_userId).arg(e.m_access).arg(e.m_visibility));
    return parts.join(u' ');
}

// alice 1, bob 2, carol 3 with values on a folder, a locked folder and a
// filter; the Default pair is set too and must never move.
struct Fixture {
    // The tree is constructed from fs, so fs has to be declared before it.
    MemWinFs fs;
    FolderTree tree{fs};
    FilterList filters;
    UserList users;
    FolderNode* folder = nullptr;
    FolderNode* locked = nullptr;

    Fixture()
    {
        // The reset comes first because the folders below are inserted under the root item. No
        // drive is added: F and L exist in the tree only, with L inside F.
        tree.ResetTree(nullptr);
        folder = tree.InsertFolderItem(tree.GetRootItem(), FolderInsertPos::AtLast(), QStringLiteral("F"));
        locked = tree.InsertFolderItem(folder, FolderInsertPos::AtLast(), QStringLiteral("L"));
        EditData(locked).EnsurePwList().SetPassword(0, u"pw", 1);
        users.AppendUser(1, QStringLiteral("alice"));
        users.AppendUser(2, QStringLiteral("bob"));
        users.AppendUser(3, QStringLiteral("carol"));
        // The arguments are user id, access and visibility. Read back through Entries, the folder
        // gives "1:20 2:33 3:12", the locked folder "1:30 3:22" and the filter "1:20 3:30"; the
        // expected texts of the tests below all start from these.
        EditData(folder).SetUserAttr(0, 1, 1);
        EditData(folder).SetUserAttr(1, 2, 0);
        EditData(folder).SetUserAttr(2, 3, 3);
        EditData(folder).SetUserAttr(3, 1, 2);
        EditData(locked).SetUserAttr(3, 2, 2);
        EditData(locked).SetUserAttr(1, 3, 0);
        auto data = std::make_unique<FilterItemData>();
        data->SetUserAttr(1, 2, 0);
        data->SetUserAttr(3, 3, 0);
        FilterTexts texts;
        texts[FC_Name] = QStringLiteral("f");
        filters.AppendRow(std::move(data), texts);
    }
    QString Names() const
    {
        QStringList out;
        // Starts at 1 because entry 0 is the Default user, which an edit neither renames nor
        // moves.
        for (int i = 1; i < users.GetUserCount(); ++i)
            out.append(QStringLiteral("%1=%2").arg(users.GetUser(i)->m_name).arg(users.GetUser(i)->m_id));
        return out.join(u' ');
    }
};

// The key is the user's index in the list before the edit, not the id. The two are equal in the
// plain fixture but part once an id is repeated: there index 4 carries id 1.
UserEditItem Kept(int key, const char* name)
{
    return {QString::fromUtf8(name), key};
}
// Without a key there is no earlier user to take values or options from.
UserEditItem New(const char* name)
{
    return {QString::fromUtf8(name), std::nullopt};
}

TEST(ModifyUserListTest, EditSequences)
{
    // The place in items decides the new id: the first item becomes 1, the second 2. In the
    // reorder case carol goes from 3 to 1, alice from 1 to 2 and bob from 2 to 3, so the folder's
    // "1:20 2:33 3:12" turns into "1:12 2:20 3:33". Values of users left out of items disappear.
    struct Case {
        const char* what;
        std::vector<UserEditItem> items;
        uint16_t current;
        const char* names;
        // A kept current user is followed to the new id, as bob from 2 to 3 in the reorder case.
        // If the current user is removed, the number stays as long as someone carries it: 2 then
        // means carol, who has moved up. If nobody does, as with 3 when two users are left, it
        // falls back to 0.
        uint16_t newCurrent;
        const char* folder;
        const char* locked;
        const char* filter;
    } cases[] = {
        {"unchanged",
         {Kept(1, "alice"), Kept(2, "bob"), Kept(3, "carol")},
         2,
         "alice=1 bob=2 carol=3",
         2,
         "1:20 2:33 3:12",
         "1:30 3:22",
         "1:20 3:30"},
        {"rename keeps id and values",
         {Kept(1, "alice"), Kept(2, "robert"), Kept(3, "carol")},
         2,
         "alice=1 robert=2 carol=3",
         2,
         "1:20 2:33 3:12",
         "1:30 3:22",
         "1:20 3:30"},
        {"reorder moves values",
         {Kept(3, "carol"), Kept(1, "alice"), Kept(2, "bob")},
         2,
         "carol=1 alice=2 bob=3",
         3,
         "1:12 2:20 3:33",
         "1:22 2:30",
         "1:30 2:20"},
        // The removed user's values go everywhere, the locked folder too;
        // nobody inherits id 3.
        {"remove the last", {Kept(1, "alice"), Kept(2, "bob")}, 1, "alice=1 bob=2", 1, "1:20 2:33", "1:30", "1:20"},
        {"remove the first", {Kept(2, "bob"), Kept(3, "carol")}, 3, "bob=1 carol=2", 2, "1:33 2:12", "2:22", "2:30"},
        {"removed current user: its id now carried by the next",
         {Kept(1, "alice"), Kept(3, "carol")},
         2,
         "alice=1 carol=2",
         2,
         "1:20 2:12",
         "1:30 2:22",
         "1:20 2:30"},
        {"removed current user gives Default",
         {Kept(1, "alice"), Kept(2, "bob")},
         3,
         "alice=1 bob=2",
         0,
         "1:20 2:33",
         "1:30",
         "1:20"},
        {"new user starts without values",
         {New("dave"), Kept(1, "alice"), Kept(2, "bob"), Kept(3, "carol")},
         1,
         "dave=1 alice=2 bob=3 carol=4",
         2,
         "2:20 3:33 4:12",
         "2:30 4:22",
         "2:20 4:30"},
        {"combined",
         {Kept(3, "caroline"), New("dave"), Kept(1, "alice")},
         0,
         "caroline=1 dave=2 alice=3",
         0,
         "1:12 3:20",
         "1:22 3:30",
         "1:30 3:20"},
        {"all removed", {}, 2, "", 0, "", "", ""},
        {"bad and repeated keys are new users",
         {Kept(9, "x"), Kept(2, "bob"), Kept(2, "bob2")},
         0,
         "x=1 bob=2 bob2=3",
         0,
         "2:33",
         "",
         ""},
    };
    for (const Case& c : cases) {
        // The expectations do not stop the loop, so the trace tells which case a failure belongs
        // to.
        SCOPED_TRACE(c.what);
        // Each case needs its own fixture, because ModifyUserList rewrites users, tree and filters
        // in place.
        Fixture f;
        f.users.SetCurrentUser(c.current);
        ModifyUserList(f.users, f.tree, f.filters, c.items);
        EXPECT_EQ(f.Names(), QString::fromUtf8(c.names));
        EXPECT_EQ(f.users.GetCurrentUser(), c.newCurrent);
        EXPECT_EQ(Entries(f.folder->Data()), QString::fromUtf8(c.folder));
        EXPECT_EQ(Entries(f.locked->Data()), QString::fromUtf8(c.locked));
        EXPECT_EQ(Entries(*f.filters.GetRowItemData(0)), QString::fromUtf8(c.filter));
        // Entries leaves the Default pair out, so it is checked here: no edit may change it, not
        // even the one that removes all users.
        EXPECT_EQ(f.folder->Data().GetUserAttr(0), (AttrPair{1, 1}));
        EXPECT_EQ(f.users.GetUser(0)->m_id, 0);
    }
}

TEST(ModifyUserListTest, KeptRecordKeepsItsOptions)
{
    Fixture f;
    // The mark is set on bob at index 2. After the edit bob stands at index 1 and eve at 2, so 77
    // at index 1 and 0 at index 2 show that options travel with the record and are not left at the
    // old position.
    f.users.GetUser(2)->m_options.m_values[4] = 77;
    ModifyUserList(f.users, f.tree, f.filters, {Kept(2, "bob"), New("eve")});
    EXPECT_EQ(f.users.GetUser(1)->m_options.m_values[4], 77);
    EXPECT_EQ(f.users.GetUser(2)->m_options.m_values[4], 0);
}

TEST(ModifyUserListTest, UsersSharingAnIdBothKeepTheValues)
{
    Fixture f;
    f.users.AppendUser(1, QStringLiteral("alias")); // a load keeps repeated ids
    f.users.SetCurrentUser(1);
    // One old id has to lead to two new ones here: alias and alice both carry 1 and become 1 and
    // 3, so 1:20 is copied to both. The 3:20 in the result is alice's; carol's 3:12 went with her
    // removal.
    ModifyUserList(f.users, f.tree, f.filters, {Kept(4, "alias"), Kept(2, "bob"), Kept(1, "alice")});
    EXPECT_EQ(f.Names(), QStringLiteral("alias=1 bob=2 alice=3"));
    EXPECT_EQ(f.users.GetCurrentUser(), 1); // the first that carried the id
    EXPECT_EQ(Entries(f.folder->Data()), QStringLiteral("1:20 2:33 3:20"));
    EXPECT_EQ(Entries(f.locked->Data()), QStringLiteral("1:30 3:30"));
    EXPECT_EQ(Entries(*f.filters.GetRowItemData(0)), QStringLiteral("1:20 3:20"));
}

// The original's two passes (temporary ids above every kept id, then 1..n)
// over one fixture, the one walk over another: without removals, where the
// passes are sound, both give the same values.
void TwoPasses(Fixture& f, const std::vector<UserEditItem>& items)
{
    std::vector<uint16_t> oldIds;
    // The temporary ids must lie above the kept ids and above the final ones, which run up to the
    // number of items. With ids 1 to 3 and four items, top is 4 and the temporary ids are 5, 6 and
    // 7.
    int top = 1;
    for (const UserEditItem& it : items)
        if (it.m_key)
            top = std::max(top, int(f.users.GetUser(*it.m_key)->Id()));
    top = std::max(top, int(items.size()));
    uint16_t tmp = uint16_t(top + 1);
    std::vector<uint16_t> temps;
    for (const UserEditItem& it : items) {
        if (!it.m_key) {
            // The 0 keeps temps in step with items and marks a new user, for whom the second pass
            // has nothing to replace. A real temporary id is at least 2.
            temps.push_back(0);
            continue;
        }
        const uint16_t old = f.users.GetUser(*it.m_key)->Id();
        // Going straight to the final ids would mix users: carol's 3 replaced by 1 would join
        // alice's values before alice had left that id. The user list itself stays untouched, so
        // the keys remain valid throughout.
        f.tree.ReplaceUserId(nullptr, old, tmp);
        f.filters.ReplaceUserId(old, tmp);
        temps.push_back(tmp++);
    }
    for (size_t i = 0; i < items.size(); ++i)
        if (temps[i]) {
            // For the order new, carol, alice, bob the temporary ids 5, 6 and 7 become 2, 3 and 4;
            // nobody has values under 1.
            f.tree.ReplaceUserId(nullptr, temps[i], uint16_t(i + 1));
            f.filters.ReplaceUserId(temps[i], uint16_t(i + 1));
        }
}

TEST(ModifyUserListTest, OneWalkEqualsTheTwoPasses)
{
    // The fixed seed repeats the same orders on each run, so a failing round can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 10; ++round) {
        std::vector<UserEditItem> items = {Kept(1, "alice"), Kept(2, "bob"), Kept(3, "carol")};
        std::shuffle(items.begin(), items.end(), rng);
        // The remainder is 0 to 3, which covers each place among the three kept users, including
        // the end. Nobody is removed, as the comparison requires.
        items.insert(items.begin() + int(rng() % 4), New("new"));
        // Both fixtures start with equal values, so a difference afterwards can only come from the
        // way the ids were replaced.
        Fixture a, b;
        ModifyUserList(a.users, a.tree, a.filters, items);
        TwoPasses(b, items);
        EXPECT_EQ(Entries(a.folder->Data()), Entries(b.folder->Data()));
        EXPECT_EQ(Entries(a.locked->Data()), Entries(b.locked->Data()));
        EXPECT_EQ(Entries(*a.filters.GetRowItemData(0)), Entries(*b.filters.GetRowItemData(0)));
    }
}

class NameCheckTest : public ::testing::Test {
protected:
    // In token mode a text is given as its number in angle brackets, which lets the table write
    // the Default entry's text as <40107> in any language. TearDown switches the mode off so that
    // it does not reach tests outside this class.
    void SetUp() override { SetTextTokenMode(true); }
    void TearDown() override { SetTextTokenMode(false); }
};

TEST_F(NameCheckTest, Table)
{
    struct Case {
        QStringList names;
        // True adds the checks on rule-file names. NUL, or DOM\x next to DOM.x, is refused with
        // true and accepted with false; the other checks apply to both lists.
        bool forUsers;
        int textId;
        // Position of the name at fault, or -1 together with text id 0 when the list is accepted.
        // For a clash it is the later name: alice and ALICE differ only in case and give 1.
        int index;
    } cases[] = {
        {{"alice", "bob"}, true, 0, -1},
        {{"alice", ""}, true, IDS_USER_NAME_EMPTY, 1},
        {{"  "}, false, IDS_USER_NAME_EMPTY, 0},
        {{"alice", "ALICE"}, false, IDS_USER_NAME_TWICE, 1},
        {{"default"}, false, IDS_USER_NAME_DEFAULT, 0},
        {{"<40107>"}, false, IDS_USER_NAME_DEFAULT, 0}, // the Default entry's text
        // No account may hold these, whichever list it is for.
        {{"a:b"}, true, IDS_USER_NAME_BAD_CHARS, 0},
        {{"alice", "a:b"}, false, IDS_USER_NAME_BAD_CHARS, 1},
        {{"a<b>&\"c"}, false, IDS_USER_NAME_BAD_CHARS, 0},
        {{"x;y"}, true, IDS_USER_NAME_BAD_CHARS, 0},
        {{"tab\tin"}, false, IDS_USER_NAME_BAD_CHARS, 0},
        {{"..."}, false, IDS_USER_NAME_BAD_CHARS, 0},
        {{"A\\B\\C"}, false, IDS_USER_NAME_BAD_CHARS, 0},
        {{"\\bob"}, false, IDS_USER_NAME_BAD_CHARS, 0},
        {{"OFFICE\\jo.doe", "mary-ann@home", "Tom & Jerry"}, false, 0, -1},
        {{"NUL"}, true, IDS_USER_NAME_NO_FILE, 0},
        {{"NUL"}, false, 0, -1},                                 // trusted users name no rule file
        {{"DOM\\x", "DOM.x"}, true, IDS_USER_NAME_SAME_FILE, 1}, // the backslash becomes a point
        {{"DOM\\x", "DOM.x"}, false, 0, -1},
    };
    for (const Case& c : cases) {
        const UserNameProblem p = CheckUserNames(c.names, c.forUsers);
        EXPECT_EQ(p.m_textId, c.textId) << c.names.join(u'|').toStdString();
        EXPECT_EQ(p.m_index, c.index) << c.names.join(u'|').toStdString();
    }
}

TEST(UserCommandsTest, RemoveAllRestrictionsCountsRowsAndFilters)
{
    Fixture f;
    FolderNode* deep = f.tree.InsertFolderItem(f.folder, FolderInsertPos::AtLast(), QStringLiteral("D"));
    EditData(deep).SetUserAttr(2, 0, 3);
    f.tree.ComputeEffectiveAttributes(nullptr, 2, 0, 0);
    // The folder and D are rows for bob; the locked folder has no value of his.
    EXPECT_EQ(RemoveAllRestrictionsForUser(f.tree, f.filters, 2), 2);
    EXPECT_EQ(Entries(f.folder->Data()), QStringLiteral("1:20 3:12"));
    EXPECT_EQ(Entries(deep->Data()), QString());
    // With bob's 3 gone, D shows 1, the visibility of the Default pair on the folder above it.
    EXPECT_EQ(deep->Data().GetEffectiveVisibility(), 1); // recomputed
    // A second call finds nothing left to remove, so the count is of real changes and not of
    // places visited.
    EXPECT_EQ(RemoveAllRestrictionsForUser(f.tree, f.filters, 2), 0);

    // Carol: the folder and the filter change; the locked folder keeps hers.
    f.tree.ComputeEffectiveAttributes(nullptr, 3, 0, 0);
    // Here the locked folder is left out, unlike in ModifyUserList, which clears a removed user's
    // values from it as well.
    EXPECT_EQ(RemoveAllRestrictionsForUser(f.tree, f.filters, 3), 2);
    EXPECT_EQ(Entries(f.locked->Data()), QStringLiteral("1:30 3:22"));
    EXPECT_EQ(Entries(*f.filters.GetRowItemData(0)), QStringLiteral("1:20"));

    // Default: its pair on the folder.
    f.tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    // Only the folder has a Default pair, so the count is 1. Id 0 is accepted like any other
    // user's, and the pair returns to its empty value.
    EXPECT_EQ(RemoveAllRestrictionsForUser(f.tree, f.filters, 0), 1);
    EXPECT_EQ(f.folder->Data().GetUserAttr(0), AttrPair{});
}

TEST(UserCommandsTest, CopyAllRestrictions)
{
    Fixture f;
    // Copies from user 3 to user 2. On the folder bob's 33 is replaced by carol's 12, not merged
    // with it. On the locked folder and the filter he had no value and gains one, so the copy does
    // reach a locked folder, while carol keeps her own values throughout.
    CopyAllRestrictions(f.tree, f.filters, 3, 2);
    EXPECT_EQ(Entries(f.folder->Data()), QStringLiteral("1:20 2:12 3:12"));
    EXPECT_EQ(Entries(f.locked->Data()), QStringLiteral("1:30 2:22 3:22"));
    EXPECT_EQ(Entries(*f.filters.GetRowItemData(0)), QStringLiteral("1:20 2:30 3:30"));
}

TEST(IsFilterListSeparatorTest, Characters)
{
    // The cast prints a failing character as its code, such as 9 for the tab, which would be
    // unreadable as text.
    for (char16_t c : std::u16string_view(u"\t\n\r ,;"))
        EXPECT_TRUE(IsFilterListSeparator(QChar(c))) << int(c);
    // These characters occur inside paths and patterns, so splitting at them would cut an entry
    // such as C:\a-b\*.txt into pieces.
    for (char16_t c : std::u16string_view(u"a:\\\"*.|-"))
        EXPECT_FALSE(IsFilterListSeparator(QChar(c))) << int(c);
}

} // namespace
