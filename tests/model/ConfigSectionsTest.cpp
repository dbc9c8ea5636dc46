// The UserList, Filters, TrustedPrograms and TrustedUsers sections, and all
// holders together through the text form of the tree.
#include "model/ConfigSections.h"
#include "model/AttrItemData.h"
#include "model/FilterList.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"

#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "support/FakeMsgService.h"

#include <gtest/gtest.h>

namespace {

// The folder handed to the built-in filters as the program's own; SetUp creates it in the
// in-memory file system before SetBuiltInSource is given its path.
const QString kProgramFolder = QStringLiteral("C:\\Quorvanta");

// Builds filter data from the stored text form. A refused text marks the test as failed but does
// not end it, and the caller still gets a non-null object.
std::unique_ptr<FilterItemData> Attr(const QString& text)
{
    auto data = std::make_unique<FilterItemData>();
    EXPECT_TRUE(data->ParseAttrText(text));
    return data;
}

// Fills the fields from index 0 on and leaves the rest empty, so Texts({"F"}) sets FC_Name alone.
// The list must not hold more texts than FilterTexts has fields, because the index is not checked.
FilterTexts Texts(std::initializer_list<const char*> texts)
{
    FilterTexts out;
    int i = 0;
    for (const char* t : texts)
        out[size_t(i++)] = QString::fromUtf8(t);
    return out;
}

// Holds one object of each kind the sections are read into or written from. Each test gets a new
// fixture, so rows, users and flags never carry over from one test to the next.
class Sections : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fs.CreateStandardLayout();
        m_fs.AddFolder(kProgramFolder);
        m_filters.SetBuiltInSource(&m_fs, kProgramFolder);
    }

    // A tree with only the root and a Filters section to fill.
    XmlTree& FiltersSection() { return *AddFiltersSection(*AddRootSection(m_tree)); }

    // Writes the sections in the order the tests later expect under the root. The root has to come
    // first, since the section writers throw when it is missing. SaveToXml takes the filter list
    // as an argument, while the other holders come from the fixture.
    void GatherAll(QVTree& tree, FilterList& filters)
    {
        XmlTree* root = AddRootSection(tree);
        SavePasswordRecord(tree, m_record, m_working);
        SaveUserList(tree, m_users);
        AddFoldersSection(*root); // written by the folder tree
        SaveToXml(tree, filters);
        SaveTrustedPrograms(tree, m_trusted);
        SaveTrustedUsers(tree, m_trusted);
    }

    // Declared ahead of m_filters, which is given its address: members are destroyed in reverse
    // order, so the file system outlives the list that points to it.
    MemWinFs m_fs;
    QVTree m_tree;
    UserList m_users;
    FilterList m_filters;
    TrustedLists m_trusted;
    KEY_PW_DATA_EX m_record;
    KPWD m_working;
};

// A section must be written even when its holder has nothing to store, and the sections must stand
// in a fixed order.
TEST_F(Sections, EmptyConfigurationStillHasAllSixSections)
{
    // Emptied by hand, so the result does not depend on any names a new TrustedLists may start
    // with.
    m_trusted.m_users.clear();
    m_record.m_password = QStringLiteral("pw");
    MakeKpwd(m_record.m_kpwd.data());
    GatherAll(m_tree, m_filters);

    XmlTree* root = FindRootSection(m_tree);
    ASSERT_NE(root, nullptr);
    // An assert, not an expect, because the loop below indexes six children.
    ASSERT_EQ(root->Count(), 6);
    const char* order[] = {"Password", "UserList", "Folders", "Filters", "TrustedPrograms", "TrustedUsers"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(root->At(i)->Name(), QString::fromLatin1(order[i]));
    // Index 4 is TrustedPrograms. Its flag is an attribute of the section itself, so it is there
    // as "0" even with no programs. The check then accepts either no subtree or an empty one, and
    // tests for null before it counts.
    const XmlTreeItem* programs = root->At(4);
    EXPECT_EQ(programs->GetAttr(QStringLiteral("TrustedNotListed")), QStringLiteral("0"));
    EXPECT_TRUE(!programs->SubTree() || programs->SubTree()->Count() == 0);
}

// The tree is left empty here. A writer does not create the root on its own but throws.
TEST_F(Sections, WritersNeedTheRoot)
{
    EXPECT_THROW(SaveUserList(m_tree, m_users), CArchiveException);
    EXPECT_THROW(SaveTrustedUsers(m_tree, m_trusted), CArchiveException);
}

// Each holder gets a value that a reset would remove. The load fails, yet the old values are gone:
// bob is dropped and one user remains, the filter row is removed and the flag is back to 0. A
// caller can't count on the previous configuration after a failed load.
TEST_F(Sections, ReadersWithoutRootFailAfterTheirReset)
{
    m_users.AppendUser(1, QStringLiteral("bob"));
    m_filters.AppendRow(nullptr, Texts({"F"}));
    m_trusted.m_trustedNotListed = 1;
    EXPECT_THROW(LoadUserList(m_tree, m_users), CArchiveException);
    EXPECT_THROW(LoadFromXml(m_tree, m_filters), CArchiveException);
    EXPECT_THROW(LoadTrustedPrograms(m_tree, m_trusted), CArchiveException);
    EXPECT_THROW(LoadTrustedUsers(m_tree, m_trusted), CArchiveException);
    EXPECT_EQ(m_users.GetUserCount(), 1);
    EXPECT_EQ(m_filters.GetRowCount(), 0);
    EXPECT_EQ(m_trusted.m_trustedNotListed, 0);
}

// The ids 5 and 2 are stored in falling order, so the test would notice a load that sorted by id
// or numbered the users anew.
TEST_F(Sections, UsersLoadInStoredOrderWithStoredIds)
{
    XmlTree* list = AddUserListSection(*AddRootSection(m_tree));
    AddUserItem(*list, 5, QStringLiteral("alice"));
    AddUserItem(*list, 2, QStringLiteral("bob"));
    // An old user who is also the current one. After the load he must be gone and the current user
    // must be 0 again, not an id that no longer exists.
    m_users.AppendUser(1, QStringLiteral("stale"));
    m_users.SetCurrentUser(1);

    LoadUserList(m_tree, m_users);
    // Default takes index 0 with id 0 without being stored, and the two stored users follow it.
    // GetUser goes by index and FindUser by id, so GetUser(1) and FindUser(5) both give alice.
    ASSERT_EQ(m_users.GetUserCount(), 3);
    EXPECT_EQ(m_users.GetUser(0)->m_name, QStringLiteral("Default"));
    EXPECT_EQ(m_users.GetUser(0)->m_id, 0);
    EXPECT_EQ(m_users.GetUser(1)->m_id, 5);
    EXPECT_EQ(m_users.GetUser(1)->m_name, QStringLiteral("alice"));
    EXPECT_EQ(m_users.GetUser(2)->m_id, 2);
    EXPECT_EQ(m_users.GetCurrentUser(), 0);
    EXPECT_EQ(m_users.FindUser(5)->m_name, QStringLiteral("alice"));
}

// A repeated id is neither refused nor renumbered. Values are kept by id, so the users who share
// one also share what is stored for it.
TEST_F(Sections, UsersWithTheSameStoredIdAllLoadAndShareTheirValues)
{
    XmlTree* list = AddUserListSection(*AddRootSection(m_tree));
    AddUserItem(*list, 1, QStringLiteral("alice"));
    AddUserItem(*list, 1, QStringLiteral("bob"));
    AddUserItem(*list, 2, QStringLiteral("carol"));
    XmlTree* filters = AddFiltersSection(*FindRootSection(m_tree));
    // The first pair belongs to user 0; each further part is an id, a colon and a pair of access
    // and visibility. Here id 1 has access 3 and id 2 has access 2.
    AddFilterItem(*filters, {}, QStringLiteral("F"), QStringLiteral("0,0;1:3,0;2:2,0"));

    LoadUserList(m_tree, m_users);
    LoadFromXml(m_tree, m_filters);
    ASSERT_EQ(m_users.GetUserCount(), 4);
    EXPECT_EQ(m_users.GetUser(1)->m_id, 1);
    EXPECT_EQ(m_users.GetUser(2)->m_id, 1);
    EXPECT_EQ(m_users.GetUser(2)->m_name, QStringLiteral("bob"));
    EXPECT_EQ(m_users.GetUser(3)->m_id, 2);
    // Both users of id 1 still see the stored value, carol hers.
    for (int i = 1; i <= 3; ++i) {
        const uint16_t id = m_users.GetUser(i)->Id();
        // Indexes 1 and 2 both have id 1 and so read access 3; index 3 has id 2 and reads 2.
        EXPECT_EQ(m_filters.GetRowItemData(0)->GetUserAttr(id).m_access, i < 3 ? 3 : 2);
    }
    // Saving writes all three back.
    QVTree out;
    // Four users are in the list but three items are expected, because Default is not written.
    AddRootSection(out);
    SaveUserList(out, m_users);
    EXPECT_EQ(FindUserListSection(*FindRootSection(out))->Count(), 3);
}

// A missing section is not an error, unlike a missing root: the load returns normally, and its
// reset still removes bob.
TEST_F(Sections, MissingUserListLeavesOnlyDefault)
{
    AddRootSection(m_tree);
    AddPasswordSection(*FindRootSection(m_tree));
    m_users.AppendUser(1, QStringLiteral("bob"));
    LoadUserList(m_tree, m_users);
    EXPECT_EQ(m_users.GetUserCount(), 1);
}

struct StdCase {
    const char* std;
    const char* expectName; // empty: skipped
};

// Std picks a built-in filter by index. A text that gives no valid index makes the item disappear
// without failing the load, and "1x" counts as 1 because its leading digit is read.
TEST_F(Sections, StdIndexAcceptance)
{
    const StdCase cases[] = {
        {"0", "Lock applications"},
        {"6", "Stop common downloads"},
        {"00", ""}, // 0 not read from "0": no index
        {"x", ""},  // no number
        {"7", ""},  // no built-in filter of that index
        {"-1", ""},
        {"123", ""}, // longer than two characters
        {"1x", "Run only allowed applications"},
    };
    // All cases share one section, so a skipped item must not stop the ones after it: the last
    // case, "1x", still has to give a row.
    XmlTree& section = FiltersSection();
    for (const StdCase& c : cases) {
        XmlTreeItem* item = AddFilterItem(section, QString::fromLatin1(c.std), {}, QStringLiteral("3,0"));
        // Name and fields of a Std item are not read.
        item->SetAttr(QStringLiteral("Name"), QStringLiteral("ignored"));
        item->EnsureSubTree().AddItem(QStringLiteral("Comment"), QStringLiteral("ignored"));
    }
    LoadFromXml(m_tree, m_filters);
    QStringList got;
    for (int i = 0; i < m_filters.GetRowCount(); ++i)
        got << m_filters.GetRowTexts(i)->at(FC_Name);
    // Built from the same table by leaving out the skipped cases, which gives three names in item
    // order: those for "0", "6" and "1x".
    QStringList want;
    for (const StdCase& c : cases)
        if (*c.expectName)
            want << QString::fromLatin1(c.expectName);
    EXPECT_EQ(got, want);
    // Compares every text with the built-in filter, so the item's own Name and Comment must not
    // have got through. The Attr value "3,0" does come from the item and gives user 0 access 3.
    EXPECT_EQ(*m_filters.GetRowTexts(0), m_filters.BuiltInList()[0].m_texts);
    EXPECT_EQ(m_filters.GetRowItemData(0)->GetUserAttr(0).m_access, 3);
}

// An item without Std is the user's own filter: its name is an attribute, its other texts are
// child elements, and unknown elements are passed over.
TEST_F(Sections, OwnFilterFieldsAndSkippedItems)
{
    XmlTree& section = FiltersSection();
    XmlTreeItem* own = AddFilterItem(section, {}, QStringLiteral("Mine"), QStringLiteral("0,0;4:1,0"));
    XmlTree& fields = own->EnsureSubTree();
    fields.AddItem(QStringLiteral("ApplyToFiles"), QStringLiteral("*.a"));
    fields.AddItem(QStringLiteral("Unknown"), QStringLiteral("?"));
    fields.AddItem(QStringLiteral("comment"), QStringLiteral("wrong case"));
    fields.AddItem(QStringLiteral("ApplyToFiles"), QStringLiteral("*.b")); // a later one wins
    // The blanks at both ends and the line break are part of the text and must not be trimmed.
    fields.AddItem(QStringLiteral("Comment"), QStringLiteral(" two\r\nlines "));
    AddFilterItem(section, {}, {}, QStringLiteral("1,1")); // no name: skipped

    LoadFromXml(m_tree, m_filters);
    ASSERT_EQ(m_filters.GetRowCount(), 1);
    const FilterTexts& t = *m_filters.GetRowTexts(0);
    EXPECT_EQ(t[FC_Name], QStringLiteral("Mine"));
    EXPECT_EQ(t[FC_ApplyToFiles], QStringLiteral("*.b"));
    EXPECT_EQ(t[FC_Comment], QStringLiteral(" two\r\nlines "));
    // A field without an element is empty.
    EXPECT_TRUE(t[FC_ExcludeFiles].isEmpty());
    EXPECT_EQ(m_filters.GetRowItemData(0)->FormatAttrText(), QStringLiteral("0,0;4:1,0"));
}

// These errors fail the whole load, in contrast to a bad Std or a missing name, which merely drops
// the item. Attr is required and must parse even for an item that would be skipped or that names a
// built-in filter.
TEST_F(Sections, MalformedFilterItemsFailTheLoad)
{
    struct Case {
        const char* element;
        const char* std;
        const char* attr; // null: no attribute
    };
    const Case cases[] = {
        {"Filter", nullptr, "1,1"},                             // not an Item
        {"item", nullptr, "1,1"},   {"Item", nullptr, nullptr}, // no Attr
        {"Item", nullptr, ""},      {"Item", "123", ""},        // empty Attr fails even when Std is too long
        {"Item", nullptr, "5,1"},                               // Attr refused by the parser
        {"Item", "0", "1;2"},
    };
    for (const Case& c : cases) {
        QVTree tree;
        XmlTree* section = AddFiltersSection(*AddRootSection(tree));
        // Added with AddItem, so that the table can choose the element name and leave attributes
        // out.
        XmlTreeItem* item = section->AddItem(QString::fromLatin1(c.element));
        // An item without Std gets a name, so a missing name can't be why it gives no row.
        if (c.std)
            item->SetAttr(QStringLiteral("Std"), QString::fromLatin1(c.std));
        else
            item->SetAttr(QStringLiteral("Name"), QStringLiteral("N"));
        if (c.attr)
            item->SetAttr(QStringLiteral("Attr"), QString::fromLatin1(c.attr));
        FilterList filters;
        filters.SetBuiltInSource(&m_fs, kProgramFolder);
        filters.AppendRow(nullptr, Texts({"old"}));
        EXPECT_THROW(LoadFromXml(tree, filters), CArchiveException) << c.element << " " << c.attr;
        // The row "old" was removed before the error was met, so a failed load leaves an empty
        // list.
        EXPECT_EQ(filters.GetRowCount(), 0);
    }
}

// A row whose texts still equal the built-in ones is stored as an index and its values. Once a
// text differs, the row is stored in full as an own filter.
TEST_F(Sections, BuiltInRowIsStoredByIndexOnly)
{
    m_filters.ResetToBuiltIn();
    FilterItemData* data = m_filters.GetRowItemData(2);
    // Changes values but no text, so row 2 still counts as built-in.
    data->SetUserAttr(0, 3, 0);
    FilterTexts changed = *m_filters.GetRowTexts(4);
    // One added character is enough to make row 4 an own filter, although its name stays the same.
    changed[FC_Comment] += u'!';
    m_filters.PutRow(false, 4, nullptr, changed);

    AddRootSection(m_tree);
    SaveToXml(m_tree, m_filters);
    XmlTree* section = FindFiltersSection(*FindRootSection(m_tree));
    ASSERT_EQ(section->Count(), 7);
    const XmlTreeItem* std = section->At(2);
    // Exactly Std and Attr: a stored name or text would tie the row to this computer's paths.
    ASSERT_EQ(std->Attrs().size(), 2u);
    EXPECT_EQ(std->GetAttr(QStringLiteral("Std")), QStringLiteral("2"));
    EXPECT_EQ(std->GetAttr(QStringLiteral("Attr")), QStringLiteral("3,0"));
    EXPECT_TRUE(!std->SubTree() || std->SubTree()->Count() == 0);
    const XmlTreeItem* own = section->At(4);
    EXPECT_FALSE(own->HasAttr(QStringLiteral("Std")));
    EXPECT_EQ(own->GetAttr(QStringLiteral("Name")), QStringLiteral("Lock MS Office documents"));
    ASSERT_NE(own->SubTree(), nullptr);
    EXPECT_EQ(own->SubTree()->FindItem(QStringLiteral("Comment"))->Body(), changed[FC_Comment]);
    // An own filter keeps the texts as they were on this computer, with the drive already filled
    // in.
    EXPECT_EQ(own->SubTree()->FindItem(QStringLiteral("ExcludeFolders"))->Body(), QStringLiteral("C:*"));

    // On another computer the built-in row takes that computer's texts.
    MemWinFs other;
    other.CreateStandardLayout();
    other.SetWindowsDirectory(QStringLiteral("E:\\Windows"));
    FilterList there;
    there.SetBuiltInSource(&other, QStringLiteral("E:\\Apps\\Quorvanta"));
    // Clear removes the root too, so it is added again before the second save. The reset makes all
    // seven rows built-in again.
    m_tree.Clear();
    AddRootSection(m_tree);
    m_filters.ResetToBuiltIn();
    SaveToXml(m_tree, m_filters);
    LoadFromXml(m_tree, there);
    ASSERT_EQ(there.GetRowCount(), 7);
    EXPECT_TRUE(there.GetRowTexts(0)->at(FC_ExcludeFolders).startsWith(QStringLiteral("E:\\Windows*;")));
    EXPECT_TRUE(there.GetRowTexts(0)->at(FC_ExcludeFolders).contains(QStringLiteral("E:\\Apps\\Quorvanta")));
}

// A missing section and an empty one mean different things for the lists: the first keeps what is
// there, the second empties it.
TEST_F(Sections, TrustedListsMissingOrEmptySections)
{
    const QStringList programs{QStringLiteral("C:\\a.exe")};
    m_trusted.m_programs = programs;
    m_trusted.m_trustedNotListed = 1;
    const QStringList users = m_trusted.m_users;

    // Missing: the lists stay, the flag becomes 0.
    AddPasswordSection(*AddRootSection(m_tree));
    LoadTrustedPrograms(m_tree, m_trusted);
    LoadTrustedUsers(m_tree, m_trusted);
    EXPECT_EQ(m_trusted.m_programs, programs);
    EXPECT_EQ(m_trusted.m_trustedNotListed, 0);
    EXPECT_EQ(m_trusted.m_users, users);

    // Present and empty: the lists are emptied; the flag is read.
    QVTree tree;
    AddRootSection(tree);
    TrustedLists empty;
    empty.m_users.clear();
    // The flag in m_trusted is 0 by now, so the 1 expected at the end can only come from the tree.
    empty.m_trustedNotListed = 1;
    SaveTrustedPrograms(tree, empty);
    SaveTrustedUsers(tree, empty);
    QVTree reread;
    // Going through the text form shows that a section without children is still read back as
    // present, not as missing.
    ASSERT_TRUE(ReadTreeFromBuffer(reread, WriteTreeToBuffer(tree)));
    LoadTrustedPrograms(reread, m_trusted);
    LoadTrustedUsers(reread, m_trusted);
    EXPECT_TRUE(m_trusted.m_programs.isEmpty());
    EXPECT_TRUE(m_trusted.m_users.isEmpty());
    EXPECT_EQ(m_trusted.m_trustedNotListed, 1);
}

// Everything is saved, turned into text, parsed and loaded into new holders, using values that are
// easily damaged on the way: quotes, markup characters, outer blanks, tabs, line breaks and a
// control character.
TEST_F(Sections, AllHoldersRoundTripThroughTheTextForm)
{
    FakeMsgService msg;
    ScopedMsgService scope(&msg);
    m_record.m_password = QStringLiteral("master \"pw\"");
    MakeKpwd(m_record.m_kpwd.data());
    m_users.AppendUser(1, QStringLiteral("DOMAIN\\alice"));
    m_users.AppendUser(2, QStringLiteral(" bob <&> "));
    m_filters.ResetToBuiltIn();
    // A built-in row is stored by index, yet its values for each user must survive as well.
    m_filters.GetRowItemData(0)->SetUserAttr(2, 3, 0);
    m_filters.AppendRow(Attr(QStringLiteral("1,0;1:2,0")),
                        Texts({"Own\tfilter", "*.x;\r\n*.y", "", "C:\\A\\*", "", "", "p.exe", "line1\nline2 \x01"}));
    // The seven built-in rows take indexes 0 to 6, so the new row is at 7. Passing false moves it
    // up to 6, which shows that row order is kept and that own and built-in rows can be mixed.
    m_filters.MoveRow(7, false);
    m_trusted.m_programs = {QStringLiteral("C:\\Program Files\\x.exe"), QStringLiteral("C:\\y.exe")};
    m_trusted.m_trustedNotListed = 1;
    m_trusted.m_users = {QStringLiteral("SYSTEM"), QStringLiteral("carol")};
    GatherAll(m_tree, m_filters);

    QVTree back;
    QString error;
    ASSERT_TRUE(ReadTreeFromBuffer(back, WriteTreeToBuffer(m_tree), &error)) << qPrintable(error);
    UserList users;
    FilterList filters;
    filters.SetBuiltInSource(&m_fs, kProgramFolder);
    TrustedLists trusted;
    KPWD working;
    // Loads into the fixture's own record, so the later comparison of working with m_record.m_kpwd
    // uses the record as read back.
    ASSERT_TRUE(LoadPasswordRecord(back, m_record, working, nullptr));
    LoadUserList(back, users);
    LoadFromXml(back, filters);
    LoadTrustedPrograms(back, trusted);
    LoadTrustedUsers(back, trusted);

    // The password must be accepted without any message to the user.
    EXPECT_TRUE(msg.Requests().empty());
    EXPECT_EQ(working, m_record.m_kpwd);
    ASSERT_EQ(users.GetUserCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(users.GetUser(i)->m_id, m_users.GetUser(i)->m_id);
        EXPECT_EQ(users.GetUser(i)->m_name, m_users.GetUser(i)->m_name);
    }
    // The row counts must agree before the loop reads both lists by the same index.
    ASSERT_EQ(filters.GetRowCount(), m_filters.GetRowCount());
    for (int i = 0; i < filters.GetRowCount(); ++i) {
        EXPECT_EQ(*filters.GetRowTexts(i), *m_filters.GetRowTexts(i)) << "row " << i;
        EXPECT_EQ(filters.GetRowItemData(i)->FormatAttrText(), m_filters.GetRowItemData(i)->FormatAttrText());
    }
    EXPECT_EQ(filters.GetRowTexts(6)->at(FC_Name), QStringLiteral("Own\tfilter"));
    EXPECT_EQ(trusted.m_programs, m_trusted.m_programs);
    EXPECT_EQ(trusted.m_trustedNotListed, 1);
    EXPECT_EQ(trusted.m_users, m_trusted.m_users);
}

} // namespace
