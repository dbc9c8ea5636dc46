// The plain holders: user list, trusted lists, filter rows.
#include "model/AttrItemData.h"
#include "model/FilterList.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"

#include "platform/MemWinFs.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

namespace {

// Builds the holders in memory, drives them through their public calls and compares the users,
// rows and values that come out. The two fixtures aliased to this class turn on token mode for the
// length of a test, so a text resource reads as its number in angle brackets and the expectations
// hold in any language; the switch outlives the object, so TearDown turns it off again. The filter
// tests fill rows from attribute text, default pair first and then user:access,visibility, and
// check that text and the effective access after per-user calls.
class TokenTexts : public ::testing::Test {
protected:
    void SetUp() override { SetTextTokenMode(true); }
    void TearDown() override { SetTextTokenMode(false); }
};

using UserListTest = TokenTexts;

TEST_F(UserListTest, DefaultEntryComesFirstAndSurvivesReset)
{
    UserList users;
    // A new list already holds the entry for id 0, so appended users start at index 1.
    ASSERT_EQ(users.GetUserCount(), 1);
    EXPECT_EQ(users.GetUser(0)->m_name, QStringLiteral("Default"));
    EXPECT_EQ(users.GetUser(0)->m_id, 0);
    // The stored name is the fixed word, while the text shown comes from text resource 40107, here
    // in token form.
    EXPECT_EQ(users.GetEntryText(0), QStringLiteral("<40107>"));
    EXPECT_EQ(users.AppendUser(1, QStringLiteral("alice")), 1);
    EXPECT_EQ(users.GetEntryText(1), QStringLiteral("alice"));
    users.SetCurrentUser(1);
    EXPECT_EQ(users.GetCurrentUserName(), QStringLiteral("alice"));
    EXPECT_FALSE(users.RemoveUser(0));
    // The reset has to move the current user back to 0 as well, because index 1 no longer exists.
    // For the default entry the current user name is empty, not "Default".
    users.ResetUserList();
    EXPECT_EQ(users.GetUserCount(), 1);
    EXPECT_EQ(users.GetCurrentUser(), 0);
    EXPECT_TRUE(users.GetCurrentUserName().isEmpty());
    EXPECT_EQ(users.GetUser(1), nullptr);
}

TEST_F(UserListTest, GetUserNameById)
{
    UserList users;
    users.AppendUser(1, QStringLiteral("alice"));
    users.AppendUser(2, QStringLiteral("bartholomew"));
    // With the default entry this makes four users, so the id limit is 4. Id 7 is refused although
    // its record exists, and id 3 passes the limit but matches no record.
    users.AppendUser(7, QStringLiteral("late"));
    struct Case {
        uint16_t id;
        // Counts one place for a terminator: capacity 5 leaves four characters of "bartholomew",
        // and 0 has no room at all, so the call fails.
        int capacity;
        bool ok;
        const char* name;
    } cases[] = {
        {0, 260, true, "<40107>"},    {1, 260, true, "alice"}, {2, 5, true, "bart"}, // cut to capacity - 1
        {3, 260, false, "unchanged"},                                                // below the count but no such id
        {7, 260, false, "unchanged"},                                                // not below the count
        {1, 0, false, "unchanged"},
    };
    for (const Case& c : cases) {
        // Preset so that a failing call shows it left the output untouched.
        QString out = QStringLiteral("unchanged");
        EXPECT_EQ(users.GetUserNameById(c.id, out, c.capacity), c.ok) << c.id;
        EXPECT_EQ(out, QString::fromLatin1(c.name)) << c.id;
    }
}

TEST_F(UserListTest, FindUserTakesTheFirstEntryOfAnId)
{
    UserList users;
    UserRecord* first = users.GetUser(users.AppendUser(3, QStringLiteral("a")));
    users.AppendUser(3, QStringLiteral("b"));
    EXPECT_EQ(users.FindUser(3), first);
    EXPECT_EQ(users.FindUser(0)->m_name, QStringLiteral("Default"));
    EXPECT_EQ(users.FindUser(0xFFFF), nullptr);
    // A record keeps its address while others are removed.
    UserRecord* kept = users.GetUser(users.AppendUser(4, QStringLiteral("c")));
    // RemoveUser takes an index, not an id. The second entry with id 3 moves to index 1 and "c"
    // from index 3 to 2, still at the address taken before.
    EXPECT_TRUE(users.RemoveUser(1));
    EXPECT_EQ(users.GetUser(2), kept);
}

using TrustedListsTest = TokenTexts;

TEST_F(TrustedListsTest, IsTrustedUserIgnoresCaseAndNeverDefault)
{
    TrustedLists lists;
    EXPECT_FALSE(lists.m_users.isEmpty());
    lists.m_users = {QStringLiteral("Carol"), QStringLiteral("<40107>")};
    EXPECT_TRUE(lists.IsTrustedUser(QStringLiteral("carol")));
    EXPECT_TRUE(lists.IsTrustedUser(QStringLiteral("CAROL")));
    EXPECT_FALSE(lists.IsTrustedUser(QStringLiteral("caro")));
    EXPECT_FALSE(lists.IsTrustedUser(QString()));
    // The default entry's shown name is refused even though the list contains it.
    EXPECT_FALSE(lists.IsTrustedUser(QStringLiteral("<40107>")));
    lists.ResetTrustedUsers();
    EXPECT_EQ(lists.m_users, GetDefaultTrustedUsersList());
}

TEST(TrustedPrograms, DefaultsKeptOnlyWhenTheyExistInTableOrder)
{
    // Of the 18 table paths, 16 become files in lower case, lsm.exe is left out and sdclt.exe
    // exists as a folder. The reset must therefore yield 16 paths, spelled as in the table.
    MemWinFs fs;
    fs.CreateStandardLayout();
    const QStringList all = GetDefaultTrustedProgramsList();
    ASSERT_EQ(all.size(), 18);
    for (const QString& path : all)
        if (!path.endsWith(QStringLiteral("lsm.exe")) && !path.endsWith(QStringLiteral("sdclt.exe")))
            fs.AddFile(path.toLower());                               // found without regard to case
    fs.AddFolder(QStringLiteral("C:\\Windows\\System32\\sdclt.exe")); // a folder is no program

    TrustedLists lists;
    lists.m_programs = {QStringLiteral("C:\\old.exe")};
    lists.m_trustedNotListed = 1;
    lists.ResetTrustedProgramsToDefaults(fs);
    QStringList want = all;
    want.removeAll(QStringLiteral("C:\\Windows\\System32\\lsm.exe"));
    want.removeAll(QStringLiteral("C:\\Windows\\System32\\sdclt.exe"));
    EXPECT_EQ(lists.m_programs, want); // fixed text, table order
    EXPECT_EQ(lists.m_trustedNotListed, 0);

    // Without any files no default passes the existence check, so the old entry "x" goes and
    // nothing replaces it.
    MemWinFs bare;
    QStringList list{QStringLiteral("x")};
    ResetTrustedProgramsToDefaults(list, bare);
    EXPECT_TRUE(list.isEmpty());
}

FilterTexts Named(const char* name)
{
    FilterTexts t;
    t[FC_Name] = QString::fromLatin1(name);
    return t;
}

QStringList Names(const FilterList& list)
{
    QStringList out;
    for (int i = 0; i < list.GetRowCount(); ++i)
        out << list.GetRowTexts(i)->at(FC_Name);
    return out;
}

TEST(FilterListTest, PutRowInsertsOverwritesAndClamps)
{
    FilterList list;
    // When inserting, -1 appends, an index inside the list pushes later rows down, and one past
    // the end is clamped: 99 with three rows gives 3.
    EXPECT_EQ(list.PutRow(true, -1, nullptr, Named("a")), 0);
    EXPECT_EQ(list.PutRow(true, -1, nullptr, Named("c")), 1);
    EXPECT_EQ(list.PutRow(true, 1, nullptr, Named("b")), 1);
    EXPECT_EQ(list.PutRow(true, 99, nullptr, Named("d")), 3);
    EXPECT_EQ(Names(list), (QStringList{"a", "b", "c", "d"}));
    ASSERT_NE(list.GetRowItemData(0), nullptr); // a row always has item data

    FilterItemData* kept = list.GetRowItemData(2);
    // Overwriting with null item data replaces the texts and keeps the row's existing data object.
    EXPECT_EQ(list.PutRow(false, 2, nullptr, Named("C")), 2);
    EXPECT_EQ(list.GetRowItemData(2), kept);
    // Overwriting needs an existing row; neither the row count nor -1 is taken as an append here.
    EXPECT_EQ(list.PutRow(false, 4, nullptr, Named("x")), -1);
    EXPECT_EQ(list.PutRow(false, -1, nullptr, Named("x")), -1);

    // A marker pointer that is not dereferenced; the successful GetRow must replace it with the
    // row's real data.
    FilterItemData* data = reinterpret_cast<FilterItemData*>(1);
    FilterTexts texts = Named("unchanged");
    EXPECT_FALSE(list.GetRow(4, data, texts));
    EXPECT_EQ(texts[FC_Name], QStringLiteral("unchanged"));
    ASSERT_TRUE(list.GetRow(2, data, texts));
    EXPECT_EQ(data, kept);
    EXPECT_EQ(texts[FC_Name], QStringLiteral("C"));

    EXPECT_TRUE(list.DeleteRow(0));
    EXPECT_FALSE(list.DeleteRow(3));
    EXPECT_EQ(Names(list), (QStringList{"b", "C", "d"}));
}

TEST(FilterListTest, MoveKeepsEveryValueOfTheRow)
{
    FilterList list;
    for (const char* n : {"a", "b", "c"})
        list.AppendRow(nullptr, Named(n));
    list.GetRowItemData(0)->SetUserAttr(0, 2, 0);
    list.GetRowItemData(0)->SetUserAttr(5, 3, 0);
    list.GetRowItemData(0)->SetReserved(QByteArray("legacy"));

    EXPECT_FALSE(list.CanMove(0, false));
    EXPECT_FALSE(list.CanMove(2, true));
    EXPECT_EQ(list.MoveRow(0, false), -1);
    // MoveRow returns the row's new index, which the next call uses: "a" goes from 0 to 1 to 2.
    EXPECT_EQ(list.MoveRow(0, true), 1);
    EXPECT_EQ(list.MoveRow(1, true), 2);
    EXPECT_EQ(Names(list), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(list.GetRowItemData(2)->FormatAttrText(), QStringLiteral("2,0;5:3,0"));
    EXPECT_EQ(list.GetRowItemData(2)->GetReserved(), QByteArray("legacy"));
}

TEST(FilterListTest, PerUserOperations)
{
    FilterList list;
    for (const char* attr : {"1,0;2:3,0;4:1,0", "0,0;4:2,0", "3,0"}) {
        auto data = std::make_unique<FilterItemData>();
        ASSERT_TRUE(data->ParseAttrText(QString::fromLatin1(attr)));
        list.AppendRow(std::move(data), Named("f"));
    }
    auto attrs = [&] {
        QStringList out;
        for (int i = 0; i < list.GetRowCount(); ++i)
            out << list.GetRowItemData(i)->FormatAttrText();
        return out;
    };

    UserList users;
    users.AppendUser(1, QStringLiteral("u1"));
    users.AppendUser(2, QStringLiteral("u2"));
    users.AppendUser(4, QStringLiteral("u4")); // id 4 is not below the count
    // Slots are indexed by user id. Slot 2 is filled because a row has a pair for user 2; slot 1
    // stays null because the leading "1,0" is a default pair, not one for user 1.
    std::vector<const UserRecord*> found(4, nullptr);
    list.CollectUsers(users, found);
    EXPECT_EQ(found[2], users.FindUser(2));
    EXPECT_EQ(found[1], nullptr);
    EXPECT_EQ(found.size(), 4u);

    // Rows with a pair for user 4 gain the same pair for user 1 at the end; the third row has none
    // to copy and stays as it is.
    list.CopyUserAttributes(4, 1);
    EXPECT_EQ(attrs(), (QStringList{"1,0;2:3,0;4:1,0;1:1,0", "0,0;4:2,0;1:2,0", "3,0"}));
    list.ReplaceUserId(2, 9);
    EXPECT_EQ(attrs()[0], QStringLiteral("1,0;9:3,0;4:1,0;1:1,0"));
    EXPECT_EQ(list.RemoveUserAttributes(4), 2);
    EXPECT_EQ(list.RemoveUserAttributes(4), 0);
    // The second row's default was already 0,0, so two rows count as changed.
    EXPECT_EQ(list.RemoveUserAttributes(0), 2); // the default pairs
    EXPECT_EQ(attrs(), (QStringList{"0,0;9:3,0;1:1,0", "0,0;1:2,0", "0,0"}));
}

TEST(FilterListTest, RefreshAllRowsStoresTheShownAccess)
{
    FilterList list;
    for (const char* attr : {"2,0;3:3,0", "2,0", "0,0"}) {
        auto data = std::make_unique<FilterItemData>();
        ASSERT_TRUE(data->ParseAttrText(QString::fromLatin1(attr)));
        list.AppendRow(std::move(data), Named("f"));
    }
    list.GetRowItemData(0)->SetCaps(2, 0); // caps are set only by hand
    list.RefreshAllRows(3);
    EXPECT_EQ(list.GetRowItemData(0)->GetEffectiveAccess(), 2); // 3 lowered to the cap
    EXPECT_EQ(list.GetRowItemData(1)->GetEffectiveAccess(), 2); // the filter's default
    EXPECT_EQ(list.GetRowItemData(2)->GetEffectiveAccess(), 0);
}

// Counts the change notices of the rows.
struct RowNotices : FilterListObserver {
    void RowsChanged(int first, int last) override { changes << QStringLiteral("%1-%2").arg(first).arg(last); }
    QStringList changes;
};

TEST(FilterListTest, RefreshesFollowTheUserTheyAreFor)
{
    UserList users;
    users.AppendUser(1, QStringLiteral("u1"));
    users.AppendUser(2, QStringLiteral("u2"));
    users.SetCurrentUser(2);
    FilterList list;
    list.SetUserList(&users);
    for (const char* attr : {"1,0;1:3,0", "2,0"}) {
        auto data = std::make_unique<FilterItemData>();
        ASSERT_TRUE(data->ParseAttrText(QString::fromLatin1(attr)));
        list.AppendRow(std::move(data), Named("f"));
    }
    RowNotices notices;
    // Added after the rows, so their insertion is not among the recorded changes.
    list.AddObserver(&notices);
    auto shown = [&] {
        return QStringList{QString::number(list.GetRowItemData(0)->GetEffectiveAccess()),
                           QString::number(list.GetRowItemData(1)->GetEffectiveAccess())};
    };

    // One row, for the user asked for, told as that row alone.
    list.RefreshRow(0, 1);
    // Row 5 does not exist, so this must send no notice.
    list.RefreshRow(5, 1);
    EXPECT_EQ(shown(), (QStringList{"3", "0"}));
    EXPECT_EQ(notices.changes, QStringList{"0-0"});

    // A copy to the current user shows the rows for it at once; a copy to
    // another user leaves what is shown.
    list.CopyUserAttributes(1, 2);
    // The first row now has 3 for user 2. The second has no pair to copy but is refreshed too, and
    // shows its default 2.
    EXPECT_EQ(shown(), (QStringList{"3", "2"}));
    list.CopyUserAttributes(0, 1);
    EXPECT_EQ(list.GetRowItemData(1)->FormatAttrText(), QStringLiteral("2,0;1:2,0"));
    EXPECT_EQ(shown(), (QStringList{"3", "2"}));

    // Removing with a refresh shows the rows for that user again; without
    // one the rows stay as they were shown.
    list.RefreshAllRows(2);
    EXPECT_EQ(shown(), (QStringList{"3", "2"}));
    EXPECT_EQ(list.RemoveUserAttributes(2, false), 1);
    EXPECT_EQ(shown(), (QStringList{"3", "2"}));
    // Gives user 2 a pair again, so that the next removal has something to take away. After it the
    // first row falls back to its default 1.
    list.GetRowItemData(0)->SetUserAttr(2, 3, 0);
    EXPECT_EQ(list.RemoveUserAttributes(2, true), 1);
    EXPECT_EQ(shown(), (QStringList{"1", "2"}));
    // The list was declared first and outlives the observer, so the pointer is taken out before
    // the observer is destroyed.
    list.RemoveObserver(&notices);
}

} // namespace
