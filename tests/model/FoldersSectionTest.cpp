// The "Folders" section: writing the tree's items with their passwords,
// matching stored items onto the tree, stored items that no longer exist,
// malformed sections, and the branch refresh.
#include "model/FoldersSection.h"
#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "model/UserList.h"
#include "platform/AppOpts.h"
#include "platform/HostWinFs.h"
#include "platform/MemWinFs.h"
#include "platform/WinPath.h"
#include "support/FakeDocHost.h"
#include "support/FolderTreeTestAccess.h"
#include "support/ScriptedMissingItems.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>

namespace {

// A "%1" inside the fragment survives this call, because arg does not scan the text it inserts.
// Two tests below rely on that: they pass a fragment with its own "%1" and fill it with a second
// arg on the result.
QString Xml(const char* folders)
{
    return QStringLiteral("<Quorvanta><Folders>%1</Folders></Quorvanta>").arg(QString::fromUtf8(folders));
}

// Every name below the first level is one plain component; the first level
// holds drives and network shares only.
void ExpectWellFormedNames(const FolderNode* node, int level = 0)
{
    // Call this with the root item, so that its children are checked at level 0. A share such as
    // \\srv\pub is a single first-level name that contains backslashes, which is why the check
    // starts one level further down.
    for (const FolderNode* c : node->Children()) {
        const QString& name = c->Data().GetName();
        if (level > 0) {
            // EXPECT, not ASSERT, so that one bad name does not end the walk and the items after
            // it are reported too.
            EXPECT_FALSE(name.contains(u'\\') || name.contains(u'/') || name == "." || name == ".." || name.isEmpty())
                << name.toStdString();
        }
        ExpectWellFormedNames(c, level + 1);
    }
}

class FoldersSectionTest : public ::testing::Test {
protected:
    FoldersSectionTest()
    {
        m_fs.AddDrive(u'C');
        for (const char* p :
             {"C:\\Data\\A\\Deep", "C:\\Data\\B", "C:\\Data\\Locked", "C:\\Windows", "C:\\Other", "C:\\Moved\\Sub"})
            m_fs.AddFolder(QString::fromUtf8(p));
        m_fs.AddFile(QStringLiteral("C:\\Data\\report.txt"), "r");
        m_fs.AddFile(QStringLiteral("C:\\Other\\report.txt"), "r");
        m_fs.AddShare(QStringLiteral("\\\\srv\\pub"));
        m_fs.AddFolder(QStringLiteral("\\\\srv\\pub\\Docs"));
        // The key has to be filled before anything is saved: with a default KPWD, whose bytes
        // 32-63 are zero, password texts are left out of the saved section and the round trip
        // could not give them back.
        MakeKpwd(m_key.data());
        m_tree.ResetTree(nullptr);
    }

    // Gives nullptr for a path that has no item, which the tests use to check that something was
    // not loaded.
    FolderNode* Item(const QString& path) { return m_tree.FindItemByPath(path, false); }
    // The creating form of the lookup. It still gives nullptr for malformed network paths such as
    // \\srv, so its result is only used directly for paths known to be good.
    FolderNode* Make(const QString& path) { return m_tree.FindItemByPath(path, true); }

    // The Folders section of tree as XML text.
    QByteArray Saved(FolderTree& tree, const KPWD& key)
    {
        // Tree and key are parameters so that a test can save a second tree, or the same one under
        // another key, and compare the bytes. Saving asks no questions and shows no progress, so
        // the section gets neither m_missing nor m_host.
        FoldersSection section(tree, key, m_fs, m_options);
        QVTree out;
        // The root section has to be in place before SaveFolders, which writes its items into a
        // tree that already has one.
        AddRootSection(out);
        section.SaveFolders(out);
        return WriteTreeToBuffer(out);
    }

    // Reads text into the fixture's tree.
    void Load(const QString& text)
    {
        QVTree in;
        // A failed ASSERT returns from Load only, and the calling test goes on. Exceptions thrown
        // by LoadFolders are not caught here, since some tests expect them to come out of Load.
        ASSERT_TRUE(ReadTreeFromBuffer(in, text.toUtf8()));
        FoldersSection section(m_tree, m_key, m_fs, m_options, &m_missing, &m_host);
        section.LoadFolders(in);
    }

    void Load(const QByteArray& text) { Load(QString::fromUtf8(text)); }

    MemWinFs m_fs;
    FakeDocHost m_host;
    // The tree is given the file system and the host, so both are declared above it: members are
    // constructed in this order and destroyed in reverse, and both therefore outlive the tree.
    FolderTree m_tree{m_fs, &m_host};
    KPWD m_key;
    AppOpts m_options{QStringLiteral("HKCU\\Software\\Test\\FoldersSection")};
    ScriptedMissingItems m_missing;
};

// A tree with nested folders, a file item, a folder with four passwords,
// a legacy lock, a network location and per-user values.
void FillRichTree(FolderTree& tree)
{
    auto make = [&tree](const char* p) { return tree.FindItemByPath(QString::fromUtf8(p), true); };
    // The first argument selects the user entry, the other two are its access and visibility. This
    // call reads back as GetUserAttr(0) == {2, 1} and corresponds to Attr="2,1" in the stored
    // text.
    EditData(make("C:\\Data")).SetUserAttr(0, 2, 1);
    FolderNode* deep = make("C:\\Data\\A\\Deep");
    EditData(deep).SetUserAttr(3, 3, 3);
    EditData(deep).SetUserAttr(1, 1, 2);
    // File items have to be inserted by hand, because filling the tree from the disk lists folders
    // only.
    FolderNode* file = tree.InsertFileItem(make("C:\\Data"), FolderInsertPos::AtLast(), "report.txt");
    EditData(file).SetUserAttr(0, 3, 1);

    FolderNode* locked = make("C:\\Data\\Locked");
    // Four passwords are the most that the reader accepts; the table of malformed sections below
    // shows a fifth one being refused.
    FolderPwList& set = EditData(locked).EnsurePwList();
    // Each value names a kind of user, so none is 0, which the reader refuses as password flags.
    // The extra bits differ between the entries, so that swapped or lost flags would show after
    // the round trip.
    const uint32_t flags[] = {FOLDER_PW_ANY_LOCAL_USER, FOLDER_PW_ANY_NETWORK_USER | FOLDER_PW_READ_ONLY,
                              FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_NO_NOTIFY | FOLDER_PW_LOCK_ON_SCREEN_LOCK,
                              FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_CLEAR_HISTORY};
    // The long text and the one with letters outside ASCII check that neither length nor encoding
    // is lost when the texts are enciphered and read back.
    const QString texts[] = {"first", "second pass", QString(64, u'x'), QString::fromUtf8("vierte \u00e4\u20ac")};
    for (uint32_t n = 0; n < 4; ++n)
        set.SetPassword(n, texts[n], flags[n]);
    // Set on the folder that has passwords, since the lock is stored with them: a lock on an item
    // without a password set is not written at all.
    EditData(locked).SetLegacyLock(0x1234);

    // The share is added explicitly here. ConfigurationWithANetworkLocationLoadsAgain covers the
    // other way, where looking up a path below the share brings it in.
    tree.AddNetworkRoot("\\\\srv\\pub");
    EditData(make("\\\\srv\\pub\\Docs")).SetUserAttr(0, 2, 2);
}

// Saves, loads into a second tree and saves that one again. Comparing the two texts byte by byte
// covers all that is stored at once, and it holds only while the same text and key encipher to the
// same bytes. The checks after it look at values that a writer and reader wrong in the same way
// could still lose.
TEST_F(FoldersSectionTest, RoundTripGivesTheSameTreeAndPasswords)
{
    FillRichTree(m_tree);
    const QByteArray first = Saved(m_tree, m_key);

    // The second tree stands on the same disk, so every stored item has something to match.
    FolderTree fresh(m_fs, &m_host);
    fresh.ResetTree(nullptr);
    {
        // The inner block ends the parsed XML and the section before the checks, so what is
        // compared afterwards has to be held by the tree itself.
        QVTree in;
        ASSERT_TRUE(ReadTreeFromBuffer(in, first));
        FoldersSection section(fresh, m_key, m_fs, m_options, &m_missing, &m_host);
        section.LoadFolders(in);
    }
    // Any question here would mean that a stored name did not find its folder or file again.
    EXPECT_TRUE(m_missing.m_questions.empty());
    EXPECT_EQ(Saved(fresh, m_key), first);

    const FolderPwList* set = fresh.FindItemByPath("C:\\Data\\Locked", false)->Data().GetPwList();
    const FolderPwList* orig = Item("C:\\Data\\Locked")->Data().GetPwList();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 4u);
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(set->GetEntry(n)->GetText(), orig->GetEntry(n)->GetText()) << n;
        EXPECT_EQ(set->GetEntry(n)->GetFlags(), orig->GetEntry(n)->GetFlags()) << n;
        // The digest is stored apart from the text, so a correct text does not prove that the
        // digest came back as well.
        EXPECT_EQ(set->GetEntry(n)->GetHash(), orig->GetEntry(n)->GetHash()) << n;
    }
    EXPECT_EQ(fresh.FindItemByPath("C:\\Data\\Locked", false)->Data().GetLegacyLock(), 0x1234u);
    FolderNode* file = fresh.FindItemByPath("C:\\Data\\report.txt", false);
    ASSERT_NE(file, nullptr);
    // A path match alone would not tell a file item from a folder named report.txt.
    EXPECT_TRUE(file->Data().IsFile());
    EXPECT_EQ(fresh.FindItemByPath("\\\\srv\\pub\\Docs", false)->Data().GetUserAttr(0), (AttrPair{2, 2}));
    // Texts are stored enciphered, never in the clear.
    EXPECT_FALSE(first.contains("second pass"));
}

// Lookups of malformed network paths on the way must leave nothing in the
// tree that the reader refuses: the saved configuration loads again, with
// its network location and the values below it.
TEST_F(FoldersSectionTest, ConfigurationWithANetworkLocationLoadsAgain)
{
    EditData(Make("C:\\Data")).SetUserAttr(0, 2, 1);
    EditData(Make("\\\\srv\\pub\\Docs")).SetUserAttr(2, 3, 1);
    // The paths are tried on the tree that is about to be saved. A null result does not show
    // whether a lookup left an item behind, so the text is loaded again below and the first-level
    // names are compared.
    for (const char* p : {"\\\\srv", "\\\\srv\\", "\\\\", "\\\\\\pub", "\\\\?\\C:\\Data", "\\\\.\\pipe"})
        EXPECT_EQ(Make(QString::fromUtf8(p)), nullptr) << p;
    const QByteArray text = Saved(m_tree, m_key);

    FolderTree fresh(m_fs, &m_host);
    fresh.ResetTree(nullptr);
    QVTree in;
    ASSERT_TRUE(ReadTreeFromBuffer(in, text));
    FoldersSection section(fresh, m_key, m_fs, m_options, &m_missing, &m_host);
    // The reader throws on a name it refuses, so this is the step that would fail if the saved
    // section held a first-level item other than a drive or a full share.
    ASSERT_NO_THROW(section.LoadFolders(in)) << text.constData();
    EXPECT_TRUE(m_missing.m_questions.empty());
    QStringList top;
    for (const FolderNode* c : fresh.GetRootItem()->Children())
        top.append(c->Data().GetName());
    // The order counts too: the drive comes first, then the share as one name instead of a server
    // with a share below it.
    EXPECT_EQ(top, QStringList({"C:", "\\\\srv\\pub"}));
    FolderNode* docs = fresh.FindItemByPath("\\\\srv\\pub\\Docs", false);
    ASSERT_NE(docs, nullptr);
    EXPECT_EQ(docs->Data().GetUserAttr(2), (AttrPair{3, 1}));
    EXPECT_EQ(fresh.FindItemByPath("C:\\Data", false)->Data().GetUserAttr(0), (AttrPair{2, 1}));
    EXPECT_EQ(Saved(fresh, m_key), text);
}

// With such a key the flags and digests are still stored while the texts are not. The loaded set
// therefore has all four entries with matching digests and empty texts.
TEST_F(FoldersSectionTest, TextsAreNotStoredWithoutAMasterPassword)
{
    FillRichTree(m_tree);
    KPWD noKey; // bytes 32-63 zero
    const QByteArray text = Saved(m_tree, noKey);
    // An enciphered text is stored in Data children of its Password element, so their absence
    // shows that no text was written in any form.
    EXPECT_FALSE(text.contains("<Data>")) << text.constData();

    FolderTree fresh(m_fs);
    fresh.ResetTree(nullptr);
    QVTree in;
    ASSERT_TRUE(ReadTreeFromBuffer(in, text));
    // The question handler and the host are optional arguments. They can be left out here because
    // all stored items exist on the disk and nothing has to be asked.
    FoldersSection(fresh, noKey, m_fs, m_options).LoadFolders(in);
    const FolderPwList* set = fresh.FindItemByPath("C:\\Data\\Locked", false)->Data().GetPwList();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 4u);
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_TRUE(set->GetEntry(n)->GetText().isEmpty());
        EXPECT_EQ(set->GetEntry(n)->GetHash(), Item("C:\\Data\\Locked")->Data().GetPwList()->GetEntry(n)->GetHash());
    }
}

TEST_F(FoldersSectionTest, WriterLeavesOutWhatCarriesNothing)
{
    // A legacy lock without a password set, and an empty folder: the first
    // is written without a Password element, the second not at all.
    EditData(Make("C:\\Data\\A")).SetLegacyLock(7);
    // This pair gives A something to save. It makes the check for "Legacy" look at an item that
    // really is in the text, not at one that was left out altogether.
    EditData(Make("C:\\Data\\A")).SetUserAttr(0, 1, 3);
    Make("C:\\Data\\B");
    // A password without a text has no Data children and keeps its digest.
    FolderPwList& set = EditData(Make("C:\\Data\\Locked")).EnsurePwList();
    // SetEntry takes a ready digest and an empty text, the state in which a password is known by
    // its digest only. SetPassword, as used in FillRichTree, starts from the text.
    set.SetEntry(0, FOLDER_PW_ANY_LOCAL_USER, CalcFolderPWHash("pw"), QStringView());
    const QByteArray text = Saved(m_tree, m_key);
    EXPECT_FALSE(text.contains("Legacy")) << text.constData();
    // The quotes belong to the search: they make it match the whole name B and not a longer name
    // that begins with B.
    EXPECT_FALSE(text.contains("Name=\"B\"")) << text.constData();
    EXPECT_TRUE(text.contains("Hash=\"")) << text.constData();
    EXPECT_FALSE(text.contains("<Data>")) << text.constData();
}

TEST_F(FoldersSectionTest, ItemsWithoutSettingsAreWrittenOnlyAboveItemsWithSettings)
{
    // Settings deep in one branch and at the end of another; plain folders
    // before, between and after them, and a plain branch with children.
    m_fs.AddFolder(QStringLiteral("C:\\Data\\B\\Plain"));
    Make("C:\\Data\\B\\Plain");
    // The two items with settings sit in different branches, so the writer has to keep a chain of
    // plain parents twice and drop their plain siblings in between.
    EditData(Make("C:\\Data\\A\\Deep")).SetUserAttr(0, 2, 1);
    Make("C:\\Data\\Locked");
    Make("C:\\Windows");
    Make("C:\\Other");
    EditData(Make("C:\\Moved\\Sub")).SetUserAttr(0, 3, 3);
    const QByteArray text = Saved(m_tree, m_key);

    QStringList names;
    // Collects the names in the order they are written, parents before children. The 6 added below
    // is the length of Name=" and the name runs to the next quote: in Name="Deep" the four
    // characters after that offset are taken.
    for (qsizetype at = text.indexOf("Name=\""); at >= 0; at = text.indexOf("Name=\"", at + 1)) {
        const qsizetype from = at + 6;
        names.append(QString::fromUtf8(text.mid(from, text.indexOf('"', from) - from)));
    }
    // C:, Data, A and Moved carry nothing themselves and are there only to hold Deep and Sub. B is
    // gone although it has a child, because Plain carries nothing either.
    EXPECT_EQ(names, QStringList({"C:", "Data", "A", "Deep", "Moved", "Sub"})) << text.constData();

    FolderTree fresh(m_fs);
    fresh.ResetTree(nullptr);
    QVTree in;
    ASSERT_TRUE(ReadTreeFromBuffer(in, text));
    FoldersSection(fresh, m_key, m_fs, m_options).LoadFolders(in);
    EXPECT_EQ(fresh.FindItemByPath("C:\\Data\\A\\Deep", false)->Data().GetUserAttr(0), (AttrPair{2, 1}));
    EXPECT_EQ(fresh.FindItemByPath("C:\\Moved\\Sub", false)->Data().GetUserAttr(0), (AttrPair{3, 3}));
    EXPECT_EQ(Saved(fresh, m_key), text);
}

TEST_F(FoldersSectionTest, NamesMatchIgnoringTheCaseOfAsciiLettersOnly)
{
    m_fs.AddFolder(QString::fromUtf8("C:\\Data\\\u00c4rger"));
    Make(QString::fromUtf8("C:\\Data\\\u00c4rger"));
    // The names c:, dATA and a differ from the tree in the case of ASCII letters only. The
    // reference &#xE4; is the small form of the capital letter on the tree, so that name must not
    // find its folder, and the pair 1,3 must not end up there.
    Load(Xml(R"(<Item Name="c:" Flags="3" Attr="0,0"><Item Name="dATA" Flags="0" Attr="2,1">
                  <Item Name="a" Flags="0" Attr="3,3"/>
                  <Item Name="&#xE4;rger" Flags="0" Attr="1,3"/></Item></Item>)"));
    EXPECT_EQ(Item("C:\\Data")->Data().GetUserAttr(0), (AttrPair{2, 1}));
    EXPECT_EQ(Item("C:\\Data\\A")->Data().GetUserAttr(0), (AttrPair{3, 3}));
    // Other letters are not folded: the item on the tree does not match.
    EXPECT_TRUE(Item(QString::fromUtf8("C:\\Data\\\u00c4rger"))->Data().IsEmpty());
}

TEST_F(FoldersSectionTest, MalformedSectionsFailWithoutPlacingItemsElsewhere)
{
    const QString hash(64, u'A');
    // One row of the table: a label for failure messages, the content of the Folders element, and
    // whether reading it has to throw.
    struct Case {
        const char* what;
        QString folders;
        bool fails;
    };
    // Puts a fragment below C:\Data, which exists on the disk, so that only the fragment itself
    // can be the reason for a failure.
    auto under = [](const QString& inner) {
        return QStringLiteral("<Item Name=\"C:\" Flags=\"3\" Attr=\"0,0\"><Item Name=\"Data\" Flags=\"0\" "
                              "Attr=\"0,0\">%1</Item></Item>")
            .arg(inner);
    };
    // The item carries the pair 1,3 as a marker. If the name "..\Windows" were followed as a path,
    // C:\Windows would receive that pair and the IsEmpty check at the end of the loop would fail.
    auto child = [&](const char* name) {
        return under(QStringLiteral("<Item Name=\"%1\" Flags=\"0\" Attr=\"1,3\"/>").arg(QString::fromUtf8(name)));
    };
    // The same item directly below Folders, where only a drive such as C: or a complete share such
    // as \\srv\pub is accepted.
    auto top = [](const char* name) {
        return QStringLiteral("<Item Name=\"%1\" Flags=\"0\" Attr=\"1,3\"/>").arg(QString::fromUtf8(name));
    };
    // Repeats one Password element count times. The attributes are inserted as raw markup, which
    // one row uses to get two elements out of a count of 1: Legacy="5"/><Password Flags="1"
    // becomes a legacy entry followed by one without a digest.
    auto passwords = [&](int count, const QString& attrs) {
        QString p;
        for (int i = 0; i < count; ++i)
            p += QStringLiteral("<Password %1/>").arg(attrs);
        return under(QStringLiteral("<Item Name=\"Locked\" Flags=\"0\" Attr=\"0,0\">%1</Item>").arg(p));
    };
    const QString good = QStringLiteral("Flags=\"1\" Hash=\"%1\"").arg(hash);
    // The rows that must load mark where the rules end: four passwords pass and five do not, a
    // digest may be absent after a legacy lock but not otherwise, damaged Data does not stop the
    // read, a share may be written with slashes, and an unknown element is passed over even with
    // ".." as its name.
    const Case cases[] = {
        {"parent step", child("..\\Windows"), true},
        {"dot dot", child(".."), true},
        {"dot", child("."), true},
        {"empty name", child(""), true},
        {"slash", child("A/Deep"), true},
        {"backslash", child("A\\Deep"), true},
        {"top-level plain name", top("Data"), true},
        {"top-level drive with separator", top("C:\\"), true},
        {"top-level device path", top("\\\\?\\C:"), true},
        {"top-level dot server", top("\\\\.\\C:"), true},
        {"top-level server only", top("\\\\srv"), true},
        {"top-level share with path", top("\\\\srv\\pub\\Docs"), true},
        {"top-level bare prefix", top("\\\\"), true},
        {"top-level empty server", top("\\\\\\pub"), true},
        {"top-level empty share", top("\\\\srv\\"), true},
        {"top-level dot share", top("\\\\srv\\.."), true},
        {"five passwords", passwords(5, good), true},
        {"password flags 0", passwords(1, QStringLiteral("Flags=\"0\" Hash=\"%1\"").arg(hash)), true},
        {"hash 63 digits", passwords(1, QStringLiteral("Flags=\"1\" Hash=\"%1\"").arg(QString(63, u'A'))), true},
        {"hash not hex", passwords(1, QStringLiteral("Flags=\"1\" Hash=\"%1\"").arg(QString(64, u'G'))), true},
        {"no hash without legacy lock", passwords(1, QStringLiteral("Flags=\"1\"")), true},
        {"item without Attr", under(QStringLiteral("<Item Name=\"A\" Flags=\"0\"/>")), true},
        {"item with bad Attr", under(QStringLiteral("<Item Name=\"A\" Flags=\"0\" Attr=\"9,9\"/>")), true},
        {"four passwords", passwords(4, good), false},
        {"no hash after a legacy lock", passwords(1, QStringLiteral("Legacy=\"5\"/><Password Flags=\"1\"")), false},
        {"damaged Data",
         under(QStringLiteral("<Item Name=\"Locked\" Flags=\"0\" Attr=\"0,0\"><Password %1>"
                              "<Data>12</Data></Password></Item>")
                   .arg(good)),
         false},
        {"top-level share", top("\\\\srv\\pub"), false},
        {"top-level share with slashes", top("//srv/pub"), false},
        {"unknown elements", under(QStringLiteral("<Other Name=\"..\"/>")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own tree, because a read that throws may already have placed some
        // items.
        FolderTree tree(m_fs);
        tree.ResetTree(nullptr);
        QVTree in;
        // Every row is well-formed XML and has to parse. A failure therefore comes from reading
        // the section and not from the XML reader.
        ASSERT_TRUE(ReadTreeFromBuffer(in, Xml(c.folders.toUtf8().constData()).toUtf8()));
        FoldersSection section(tree, m_key, m_fs, m_options);
        bool failed = false;
        // A try block instead of EXPECT_THROW, since the table mixes both outcomes and the cause
        // of the exception is checked as well. An exception of another type is not caught here and
        // fails the test.
        try {
            section.LoadFolders(in);
        } catch (const CArchiveException& e) {
            failed = true;
            EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        }
        EXPECT_EQ(failed, c.fails);
        // Checked for failed reads too: what was placed before the exception has to be well formed
        // as well.
        ExpectWellFormedNames(tree.GetRootItem());
        EXPECT_TRUE(tree.FindItemByPath("C:\\Windows", false)->Data().IsEmpty());
    }
}

// Stored items C:\Data\Gone (with a child Sub) and C:\Data\Gone2 no longer
// exist: what the questions and the option bits make of them.
TEST_F(FoldersSectionTest, MissingItemsAreKeptSkippedOrRelocated)
{
    using S = ScriptedMissingItems;
    // Three stored items have no folder on the disk: Gone, Sub below it, and Gone2. Their pairs
    // all differ, so a value that lands on the wrong item can be told apart.
    const QString text = Xml(R"(<Item Name="C:" Flags="3" Attr="0,0"><Item Name="Data" Flags="0" Attr="0,0">
        <Item Name="Gone" Flags="0" Attr="2,1"><Item Name="Sub" Flags="0" Attr="3,3"/></Item>
        <Item Name="Gone2" Flags="0" Attr="1,3"/></Item></Item>)");
    // bits and answers are the input, the remaining fields the expected result: how many questions
    // were asked, which of the three items are in the tree, whether the load reported a change,
    // and the option bits afterwards.
    struct Case {
        const char* what;
        uint32_t bits;
        std::vector<FindFolderAnswer> answers;
        size_t questions;
        bool gone, sub, gone2, modified;
        uint32_t bitsAfter;
    };
    const uint32_t keepBit = AO_ALWAYS_KEEP_MISSING;
    const uint32_t skipBit = AO_ALWAYS_SKIP_MISSING;
    // Skipping Gone drops Sub without a question, hence 2 questions in that row. An answer for all
    // ends the asking after the first question, and its "always" form also sets the option bit.
    // One bit set beforehand asks nothing, while both together settle nothing and every item is
    // asked about. In the last row C:\Nowhere does not exist, so Gone is asked about again before
    // C:\Moved is accepted.
    const Case cases[] = {
        {"keep each", 0, {S::Keep(), S::Keep(), S::Keep()}, 3, true, true, true, false, 0},
        {"skip with children", 0, {S::Skip(), S::Keep()}, 2, false, false, true, true, 0},
        {"keep all", 0, {S::KeepAll()}, 1, true, true, true, false, 0},
        {"skip all", 0, {S::SkipAll()}, 1, false, false, false, true, 0},
        {"always keep all", 0, {S::AlwaysKeepAll()}, 1, true, true, true, false, keepBit},
        {"always skip all", 0, {S::AlwaysSkipAll()}, 1, false, false, false, true, skipBit},
        {"bit 512", keepBit, {}, 0, true, true, true, false, keepBit},
        {"bit 1024", skipBit, {}, 0, false, false, false, true, skipBit},
        {"both bits ask",
         keepBit | skipBit,
         {S::Keep(), S::Skip(), S::Skip()},
         3,
         true,
         false,
         false,
         true,
         keepBit | skipBit},
        {"relocate",
         0,
         {S::Relocate("C:\\Nowhere"), S::Relocate("C:\\Moved"), S::Keep()},
         3,
         false,
         false,
         true,
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_tree.ResetTree(nullptr);
        m_options.AdminOptions().SetValue(c.bits);
        m_missing.m_answers.assign(c.answers.begin(), c.answers.end());
        m_missing.m_questions.clear();
        // Cleared for each row, so that a change reported by the row before is not taken for one
        // of this row.
        m_host.m_markModifiedOnLoad = false;
        Load(text);
        EXPECT_EQ(m_missing.m_questions.size(), c.questions);
        EXPECT_EQ(Item("C:\\Data\\Gone") != nullptr, c.gone);
        EXPECT_EQ(Item("C:\\Data\\Gone\\Sub") != nullptr, c.sub);
        EXPECT_EQ(Item("C:\\Data\\Gone2") != nullptr, c.gone2);
        // Keeping items leaves the configuration as it was stored. Skipping or relocating even one
        // makes the tree differ from the stored text, and the load has to report that.
        EXPECT_EQ(m_host.m_markModifiedOnLoad, c.modified);
        EXPECT_EQ(m_options.AdminOptions().Value(), c.bitsAfter);
        if (c.gone) {
            EXPECT_EQ(Item("C:\\Data\\Gone")->Data().GetUserAttr(0), (AttrPair{2, 1}));
        }
        EXPECT_FALSE(m_host.m_progressOpen);
    }
    // The relocated folder took the stored values, and its stored child was
    // matched below the new place.
    EXPECT_EQ(Item("C:\\Moved")->Data().GetUserAttr(0), (AttrPair{2, 1}));
    // These checks read what the last row of the table left in the tree and in the question list,
    // so the relocate row has to stay last. C:\Moved\Sub exists on the disk, which is why Sub
    // needed no question of its own.
    EXPECT_EQ(Item("C:\\Moved\\Sub")->Data().GetUserAttr(0), (AttrPair{3, 3}));
    // The same path twice: the refused target C:\Nowhere makes the section ask about the same item
    // again instead of going on to the next.
    EXPECT_EQ(m_missing.m_questions[0].path, "C:\\Data\\Gone");
    EXPECT_EQ(m_missing.m_questions[1].path, "C:\\Data\\Gone");

    // Below a kept missing folder every item is missing too, asked about by
    // its full path.
    m_tree.ResetTree(nullptr);
    m_options.AdminOptions().SetValue(0);
    m_missing.m_answers.clear();
    m_missing.m_questions.clear();
    Load(text);
    std::vector<QString> paths;
    for (const auto& q : m_missing.m_questions)
        paths.push_back(q.path);
    EXPECT_EQ(paths, (std::vector<QString>{"C:\\Data\\Gone", "C:\\Data\\Gone\\Sub", "C:\\Data\\Gone2"}));
    EXPECT_EQ(Item("C:\\Data\\Gone\\Sub")->Data().GetUserAttr(0), (AttrPair{3, 3}));
}

// A chain stored deeper than a path may go: the levels the disk holds are
// matched without a question, the first level past the longest path is asked
// about once (kept with the rest), and every kept level is expanded with
// nothing below it to fill, taking the pair passed down from the top.
TEST_F(FoldersSectionTest, AChainPastTheLongestPathKeepsTheLevelsBeyondItAsMissing)
{
    QString path = QStringLiteral("C:\\Chain");
    int onDisk = 1;
    // Adds levels of three characters while the path stays within 259. C:\Chain has 8 characters
    // and 83 levels fit, which gives 8 + 83 * 3 = 257; one more would make 260. onDisk ends at 84,
    // counting Chain itself.
    while (path.size() + 3 <= MAX_PATH - 1) {
        path += QStringLiteral("\\ab");
        ++onDisk;
    }
    m_fs.AddFolder(path);
    m_tree.ResetTree(nullptr);
    // Six levels more than the disk can hold, 90 in all.
    const int stored = onDisk + 6;
    // Only Chain has a pair of its own. The levels below are stored with 0,0 and have to take 2,1
    // from it, however deep they are.
    QString items = QStringLiteral(R"(<Item Name="Chain" Flags="0" Attr="2,1">)");
    for (int level = 1; level < stored; ++level)
        items += QStringLiteral(R"(<Item Name="ab" Flags="0" Attr="0,0">)");
    // One closing tag for each opened level, Chain included.
    for (int level = 0; level < stored; ++level)
        items += QStringLiteral("</Item>");
    // One answer for the whole load: if the levels after the first missing one were asked about
    // too, the count of questions below would not be 1.
    m_missing.m_answers = {ScriptedMissingItems::KeepAll()};
    Load(Xml(R"(<Item Name="C:" Flags="3" Attr="0,0">%1</Item>)").arg(items));

    ASSERT_EQ(m_missing.m_questions.size(), 1u);
    EXPECT_TRUE(m_missing.m_questions[0].path.startsWith(path + QStringLiteral("\\ab")));
    FolderNode* level = Item(QStringLiteral("C:\\Chain"));
    ASSERT_NE(level, nullptr);
    // Goes down child by child instead of looking up paths, because the last levels lie beyond the
    // longest path. The assertion on the count comes before Child(0), so a chain that breaks off
    // ends the test there.
    for (int depth = 1; depth < stored; ++depth) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(level->ChildCount(), 1);
        level = level->Child(0);
        EXPECT_EQ(level->Data().GetName(), QStringLiteral("ab"));
        EXPECT_TRUE(level->IsExpandedOnce());
        EXPECT_EQ(level->Data().GetEffectiveAccess(), 2);
        EXPECT_EQ(level->Data().GetEffectiveVisibility(), 1);
    }
    EXPECT_EQ(level->ChildCount(), 0);
    // The last level has to be marked as having no children, in addition to having none in the
    // list.
    EXPECT_EQ(level->HasChildrenFlag(), 0);
    // The deepest folder on the disk is found by its path, with the first
    // missing level below it.
    FolderNode* lastOnDisk = Item(path);
    ASSERT_NE(lastOnDisk, nullptr);
    EXPECT_EQ(lastOnDisk->ChildCount(), 1);
}

// As the document reads a configuration: its fills compute nothing, and the
// values passed down are there once the read ends, also when a damaged item
// stops it half way.
TEST_F(FoldersSectionTest, AQuietReadComputesTheWholeTreeAtItsEndAlsoWhenADamagedItemStopsIt)
{
    // A sets its own pair and Deep sets none, so a correct result needs the values passed down
    // inside the branch as well as those from Data.
    const QString good =
        QStringLiteral(R"(<Item Name="A" Flags="0" Attr="3,3"><Item Name="Deep" Flags="0" Attr="0,0"/></Item>)");
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        m_tree.ResetTree(nullptr);
        // The guard lives until the end of the loop body, past the checks below. The values they
        // find were therefore computed when the read ended and not when the guard was released.
        FolderTree::QuietFills quiet(m_tree);
        // The damaged item comes after the good one, so that A and Deep are already in the tree
        // when the pair 9,9 stops the read.
        const QString items = good + (damaged ? QStringLiteral(R"(<Item Name="B" Flags="0" Attr="9,9"/>)") : QString());
        const QString text =
            Xml(R"(<Item Name="C:" Flags="3" Attr="0,0"><Item Name="Data" Flags="0" Attr="2,1">%1</Item></Item>)")
                .arg(items);
        // EXPECT_THROW takes the exception in, so the same checks run after the stopped read as
        // after the complete one.
        if (damaged)
            EXPECT_THROW(Load(text), CArchiveException);
        else
            Load(text);
        // Data and A show their own pairs, Deep takes 3,3 from A, and B takes 2,1 from Data. B has
        // the same values in both rounds, since its stored pair is either absent or refused.
        const struct {
            const char* path;
            uint8_t access;
            uint8_t visibility;
        } expected[] = {{"C:\\Data", 2, 1}, {"C:\\Data\\A", 3, 3}, {"C:\\Data\\A\\Deep", 3, 3}, {"C:\\Data\\B", 2, 1}};
        for (const auto& e : expected) {
            SCOPED_TRACE(e.path);
            const FolderNode* item = Item(QString::fromUtf8(e.path));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Data().GetEffectiveAccess(), e.access);
            EXPECT_EQ(item->Data().GetEffectiveVisibility(), e.visibility);
        }
    }
}

// The read keeps each item's effective pair as it goes. Afterwards every
// pair is what computing the whole tree gives: for the current user's own
// values, where "empty" passes down as hidden, where one folder is read
// twice (names that differ in case) after its children came in, for a kept
// missing item with items below it, and for one relocated to a folder whose
// parents were not listed yet.
TEST_F(FoldersSectionTest, TheReadLeavesEveryEffectivePairAsComputingTheWholeTreeGivesIt)
{
    // B gets a child, and Deeper gives the relocation a target two levels below C:\Moved, whose
    // parents the tree has not listed when the answer names it.
    m_fs.AddFolder(QStringLiteral("C:\\Data\\B\\Below"));
    m_fs.AddFolder(QStringLiteral("C:\\Moved\\Sub\\Deeper"));
    // The list is declared before the tree that holds a pointer to it, so it outlives the tree.
    UserList users;
    users.AppendUser(1, QStringLiteral("alice"));
    users.AppendUser(2, QStringLiteral("bob"));
    // alice becomes the current user. In the stored pairs "0,0;1:2,0" means 0,0 for entry 0 and
    // 2,0 for user 1, so pairs marked 1: are hers, while those marked 2: belong to bob and must
    // not show in her effective values.
    users.SetCurrentUser(1);
    FolderTree tree(m_fs, &m_host, &users);
    const char* const texts[] = {
        R"(<Item Name="C:" Flags="3" Attr="0,0;1:2,0"><Item Name="Data" Flags="0" Attr="0,2">
             <Item Name="A" Flags="0" Attr="0,0"><Item Name="Deep" Flags="0" Attr="0,0;1:3,1"/></Item>
             <Item Name="B" Flags="0" Attr="1,0;2:3,3"/></Item></Item>)",
        R"(<Item Name="C:" Flags="3" Attr="0,0"><Item Name="Data" Flags="0" Attr="2,1">
             <Item Name="A" Flags="0" Attr="0,0;1:0,3"/></Item>
           <Item Name="DATA" Flags="0" Attr="3,2;1:1,0"><Item Name="B" Flags="0" Attr="0,0"/></Item></Item>)",
        R"(<Item Name="C:" Flags="3" Attr="1,2"><Item Name="Data" Flags="0" Attr="0,0">
             <Item Name="Gone" Flags="0" Attr="2,0;1:0,3"><Item Name="Sub" Flags="0" Attr="0,0"/></Item>
             <Item Name="Away" Flags="0" Attr="3,3"><Item Name="Inner" Flags="0" Attr="0,1"/></Item></Item></Item>)",
    };
    for (const char* folders : texts) {
        // Each text is read with and without the guard, because the pairs come about at different
        // times: during the read in one case, at its end in the other. Both have to give the same
        // result.
        for (const bool quietly : {true, false}) {
            SCOPED_TRACE(testing::Message() << folders << (quietly ? " quietly" : ""));
            ASSERT_TRUE(tree.ResetTree(nullptr));
            // An optional lets the guard exist in the quiet rounds only and still last to the end
            // of the loop body, which a guard declared inside the if would not.
            std::optional<FolderTree::QuietFills> quiet;
            if (quietly)
                quiet.emplace(tree);
            // The answers are for Gone, Gone\Sub and Away, in the order in which the third text
            // raises them. The first two texts name existing folders only and use none, so the
            // script is set afresh for every round.
            m_missing.m_answers = {ScriptedMissingItems::Keep(), ScriptedMissingItems::Keep(),
                                   ScriptedMissingItems::Relocate("C:\\Moved\\Sub\\Deeper")};
            QVTree in;
            ASSERT_TRUE(ReadTreeFromBuffer(in, Xml(folders).toUtf8()));
            FoldersSection section(tree, m_key, m_fs, m_options, &m_missing, &m_host);
            section.LoadFolders(in);

            std::map<QString, std::pair<int, int>> read;
            // A std::function, because the walk calls itself and a plain lambda has no name to do
            // that with. It files each pair under the item's full path, so the two passes are
            // compared item by item.
            std::function<void(const FolderNode*)> gather = [&](const FolderNode* node) {
                read[tree.BuildItemFullPath(node)] = {node->Data().GetEffectiveAccess(),
                                                      node->Data().GetEffectiveVisibility()};
                for (const FolderNode* c : node->Children())
                    gather(c);
            };
            gather(tree.GetRootItem());
            // Without a lower bound, two nearly empty maps would be equal and the comparison would
            // prove nothing.
            ASSERT_GE(read.size(), 8u);
            // The copy has to be taken before the recomputation, which overwrites the pairs in the
            // tree.
            const auto asRead = read;
            read.clear();
            // Computes every pair again from the top for the same user. The maps agree only if the
            // read left no item with an outdated pair.
            tree.ComputeEffectiveAttributes(nullptr, users.GetCurrentUser(), 1, 1);
            gather(tree.GetRootItem());
            EXPECT_EQ(asRead, read);
        }
    }
}

// A stored path through a link (a host symbolic link, a junction) names
// nothing the tree shows: it is a missing item, asked about by its path,
// kept as missing or skipped as the answer says, and never a place to
// relocate to.
TEST_F(FoldersSectionTest, PathsThroughLinksAreMissingItems)
{
    using S = ScriptedMissingItems;
    // The host file system needs a real directory with a real symbolic link; the temporary one is
    // removed when the test ends.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString sandbox = home.filePath(QStringLiteral("C"));
    const QString outside = home.filePath(QStringLiteral("outside"));
    // The link's target gets two folders, etc with a child and shown. Both serve further down to
    // tell whether a fill went through the link.
    ASSERT_TRUE(QDir().mkpath(sandbox + QStringLiteral("/Data")) &&
                QDir().mkpath(outside + QStringLiteral("/etc/passwd.d")) &&
                QDir().mkpath(outside + QStringLiteral("/shown")));
    ASSERT_TRUE(QFile::link(outside, sandbox + QStringLiteral("/rootlink")));
    HostMapping mapping;
    // Index 2 is drive C, counting from A as 0. It is mapped to the sandbox directory, and the
    // link inside it leads out of that directory.
    mapping.drives[2] = {DRIVE_FIXED, sandbox, {}};
    HostWinFs host(mapping);
    MemWinFs mem;
    mem.AddDrive(u'C');
    mem.AddFolder(QStringLiteral("C:\\Data"));
    // The in-memory counterpart of the symbolic link: a folder with the reparse point attribute.
    // The folders added below it are what a lookup would find if it followed the link.
    mem.AddFolder(QStringLiteral("C:\\rootlink"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    mem.AddFolder(QStringLiteral("C:\\rootlink\\etc\\passwd.d"));
    mem.AddFolder(QStringLiteral("C:\\rootlink\\shown"));

    const QString text = Xml(R"(<Item Name="C:" Flags="3" Attr="0,0"><Item Name="rootlink" Flags="0" Attr="2,1">
        <Item Name="etc" Flags="0" Attr="3,3"/></Item><Item Name="Data" Flags="0" Attr="0,0">
        <Item Name="Gone" Flags="0" Attr="1,1"/></Item></Item>)");
    struct Case {
        const char* what;
        std::vector<FindFolderAnswer> answers;
        std::vector<QString> asked;
        bool kept;
    };
    // Skipping rootlink also drops etc without a question. In the last row both relocation targets
    // lie on or below the link and are refused, so each item is asked about a second time and then
    // skipped, which makes four questions.
    const Case cases[] = {
        {"kept as missing",
         {S::Keep(), S::Keep(), S::Keep()},
         {"C:\\rootlink", "C:\\rootlink\\etc", "C:\\Data\\Gone"},
         true},
        {"skipped", {S::Skip(), S::Skip()}, {"C:\\rootlink", "C:\\Data\\Gone"}, false},
        {"no relocation through the link",
         {S::Relocate("C:\\rootlink\\etc"), S::Skip(), S::Relocate("C:\\rootlink"), S::Skip()},
         {"C:\\rootlink", "C:\\rootlink", "C:\\Data\\Gone", "C:\\Data\\Gone"},
         false},
    };
    // Both file systems run the same rows and have to behave alike. The casts give the list one
    // common pointer type.
    for (WinFs* fs : {static_cast<WinFs*>(&host), static_cast<WinFs*>(&mem)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(fs == &host ? "host: " : "memory: ") + c.what);
            FolderTree tree(*fs, &m_host);
            tree.ResetTree(nullptr);
            // Earlier answers or options must not settle the questions in advance: with one of the
            // two bits set, nothing would be asked.
            m_options.AdminOptions().SetValue(0);
            m_missing.m_answers.assign(c.answers.begin(), c.answers.end());
            m_missing.m_questions.clear();
            QVTree in;
            ASSERT_TRUE(ReadTreeFromBuffer(in, text.toUtf8()));
            FoldersSection(tree, m_key, *fs, m_options, &m_missing, &m_host).LoadFolders(in);
            std::vector<QString> asked;
            for (const auto& q : m_missing.m_questions)
                asked.push_back(q.path);
            EXPECT_EQ(asked, c.asked);
            FolderNode* etc = tree.FindItemByPath(QStringLiteral("C:\\rootlink\\etc"), false);
            EXPECT_EQ(etc != nullptr, c.kept);
            // A kept item is never filled from what the link leads to.
            if (FolderNode* link = tree.FindItemByPath(QStringLiteral("C:\\rootlink"), false)) {
                EXPECT_EQ(link->ChildCount(), 1);
                // Tries to fill both items explicitly. Following the link would add shown next to
                // etc and put passwd.d below etc, so unchanged counts of 1 and 0 show that neither
                // was read from the target.
                tree.PopulateItemOnce(etc);
                tree.PopulateItemOnce(link);
                EXPECT_EQ(link->ChildCount(), 1);
                EXPECT_EQ(etc->ChildCount(), 0);
            }
            EXPECT_NE(tree.FindItemByPath(QStringLiteral("C:\\Data"), false), nullptr);
        }
    }
}

TEST_F(FoldersSectionTest, StoredFileItemsComeBackWhenTheFileExists)
{
    // Never listed by the tree's own filling; inserted again even while
    // missing items are skipped.
    m_options.AdminOptions().SetValue(AO_ALWAYS_SKIP_MISSING);
    // Flags="128" marks a stored file item. report.txt exists and comes back with its pair, while
    // gone.txt does not exist and is dropped by the skip option.
    Load(Xml(R"(<Item Name="C:" Flags="3" Attr="0,0"><Item Name="Data" Flags="0" Attr="0,0">
        <Item Name="report.txt" Flags="128" Attr="3,1"/><Item Name="gone.txt" Flags="128" Attr="3,1"/></Item></Item>)"));
    FolderNode* file = Item("C:\\Data\\report.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Data().IsFile());
    EXPECT_EQ(file->Data().GetUserAttr(0), (AttrPair{3, 1}));
    EXPECT_EQ(Item("C:\\Data\\gone.txt"), nullptr);
    EXPECT_TRUE(m_missing.m_questions.empty());
}

// An item's attributes may come in any order, with others among them; the
// flags count only as plain decimal digits, and a name is cut at 259
// characters.
TEST_F(FoldersSectionTest, ItemAttributesAreReadInAnyOrder)
{
    // 259 characters, exactly the length at which a stored name is cut. The text below appends
    // "tail" to it, which must not come through.
    const QString longName = QString(259, u'L');
    // gone.txt and gone2.txt are both absent from the disk and differ in how the flags are
    // written: 128 makes a file item, while +128 is not made of digits alone and leaves the item a
    // folder in spite of its name.
    Load(Xml(
        QStringLiteral(R"(<Item Attr="0,0" Note="x" Flags="3" Name="C:"><Item Flags="0" Name="Data" Attr="2,1" Extra="">
        <Item Attr="3,1" Name="gone.txt" Flags="128"/><Item Flags="+128" Name="gone2.txt" Attr="1,3"/>
        <Item Name="%1tail" Attr="3,3" Flags="0"/></Item></Item>)")
            .arg(longName)
            .toUtf8()
            .constData()));
    EXPECT_EQ(Item("C:\\Data")->Data().GetUserAttr(0), (AttrPair{2, 1}));
    FolderNode* file = Item("C:\\Data\\gone.txt");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Data().IsFile());
    EXPECT_EQ(file->Data().GetUserAttr(0), (AttrPair{3, 1}));
    FolderNode* notFile = Item("C:\\Data\\gone2.txt");
    ASSERT_NE(notFile, nullptr);
    EXPECT_FALSE(notFile->Data().IsFile());
    // No answers are scripted, so each absent item is kept and recorded. The questions come in
    // stored order: the file, the item with the unreadable flags, and the long name.
    ASSERT_EQ(m_missing.m_questions.size(), 3u);
    EXPECT_TRUE(m_missing.m_questions[0].isFile);
    EXPECT_FALSE(m_missing.m_questions[1].isFile);
    EXPECT_EQ(m_missing.m_questions[2].path, "C:\\Data\\" + longName);
}

TEST_F(FoldersSectionTest, RelocatedFilesGoToTheNewFolderUnlessListedThere)
{
    const char* stored = R"(<Item Name="C:" Flags="3" Attr="0,0"><Item Name="Data" Flags="0" Attr="0,0">
        <Item Name="lost.txt" Flags="128" Attr="3,1"/></Item></Item>)";
    // Already listed: nothing is applied, yet the document counts as changed.
    FolderNode* listed = m_tree.InsertFileItem(Make("C:\\Other"), FolderInsertPos::AtLast(), "report.txt");
    m_missing.m_answers = {ScriptedMissingItems::Relocate("C:\\Other\\report.txt")};
    Load(Xml(stored));
    EXPECT_TRUE(listed->Data().IsEmpty());
    // Still one child: the relocation must not insert a second item with the same name.
    EXPECT_EQ(Make("C:\\Other")->ChildCount(), 1);
    EXPECT_TRUE(m_host.m_markModifiedOnLoad);

    // Not listed: a file item in name order among the folder's files.
    m_tree.ResetTree(nullptr);
    m_fs.AddFile("C:\\Other\\a.txt");
    m_tree.InsertFileItem(Make("C:\\Other"), FolderInsertPos::AtLast(), "a.txt");
    // Two neighbours on either side of report.txt in name order. Without them a new item would
    // have the same row wherever it was inserted.
    m_tree.InsertFileItem(Make("C:\\Other"), FolderInsertPos::AtLast(), "z.txt");
    m_missing.m_answers = {ScriptedMissingItems::Relocate("C:\\Other\\report.txt")};
    Load(Xml(stored));
    FolderNode* moved = Item("C:\\Other\\report.txt");
    ASSERT_NE(moved, nullptr);
    // Rows count from 0 and C:\Other has no subfolders, so a.txt is at 0, report.txt at 1 and
    // z.txt at 2.
    EXPECT_EQ(moved->Row(), 1);
    EXPECT_EQ(moved->Data().GetUserAttr(0), (AttrPair{3, 1}));
}

TEST_F(FoldersSectionTest, BranchRefreshRefillsFromDiskAndKeepsSettings)
{
    // Settings on the refreshed item itself, on a folder two levels below it, on a folder that is
    // about to vanish, and on a file item. The refresh has to carry each kind over in its own way.
    EditData(Make("C:\\Data")).SetUserAttr(0, 2, 1);
    EditData(Make("C:\\Data\\A\\Deep")).SetUserAttr(4, 3, 3);
    EditData(Make("C:\\Data\\B")).SetUserAttr(0, 1, 3);
    EditData(m_tree.InsertFileItem(Make("C:\\Data"), FolderInsertPos::AtLast(), "report.txt")).SetUserAttr(0, 3, 1);
    // The disk changes only after the tree has been filled, so the tree is out of date when the
    // refresh starts.
    m_fs.AddFolder("C:\\Data\\New");
    m_fs.RemoveFolder("C:\\Data\\B");
    FolderNode* data = Item("C:\\Data");

    bool modified = false;
    FoldersSection section(m_tree, m_key, m_fs, m_options, &m_missing, &m_host);
    section.SetModifiedCallback([&](bool m) { modified = m; });
    // One answer, for the one stored item the refresh cannot find again, C:\Data\B.
    m_missing.m_answers = {ScriptedMissingItems::Skip()};
    // The host observes the tree only during the refresh, so the setup before it and the lookups
    // after it add no notifications to the log compared at the end.
    m_tree.AddObserver(&m_host);
    section.OnRefreshBranch(data);
    m_tree.RemoveObserver(&m_host);

    EXPECT_EQ(Item("C:\\Data"), data) << "the item itself stays";
    EXPECT_NE(Item("C:\\Data\\New"), nullptr);
    EXPECT_EQ(Item("C:\\Data\\B"), nullptr);
    EXPECT_EQ(Item("C:\\Data\\A\\Deep")->Data().GetUserAttr(4), (AttrPair{3, 3}));
    EXPECT_EQ(Item("C:\\Data\\report.txt")->Data().GetUserAttr(0), (AttrPair{3, 1}));
    EXPECT_EQ(data->Data().GetUserAttr(0), (AttrPair{2, 1}));
    // New has no pair of its own. The value 2 comes from C:\Data, so the refresh also has to
    // compute effective values for folders it has just found.
    EXPECT_EQ(Item("C:\\Data\\New")->Data().GetEffectiveAccess(), 2);
    ASSERT_EQ(m_missing.m_questions.size(), 1u);
    EXPECT_EQ(m_missing.m_questions[0].path, "C:\\Data\\B");
    // B was skipped together with its pair, so the refreshed tree no longer matches the stored
    // settings and the callback has to be given true.
    EXPECT_TRUE(modified);
    EXPECT_FALSE(m_host.m_progressOpen);
    // Building is suspended around the whole refresh, and the two notifications about the item
    // nest inside it. Each begin needs its end in this order.
    EXPECT_EQ(m_host.m_log, (std::vector<QString>{"SetBuildSuspended(1)", "BeginRefresh(item)", "EndRefresh(item)",
                                                  "SetBuildSuspended(0)"}));
}

TEST_F(FoldersSectionTest, LoadClosesOnlyTheProgressWindowItOpened)
{
    // Even an empty section opens a progress window and closes it again.
    Load(Xml(""));
    EXPECT_EQ(m_host.m_progressCreated, 1);
    EXPECT_EQ(m_host.m_progressLines[0], kConnectingText);
    EXPECT_FALSE(m_host.m_progressOpen);

    m_host.m_progressOpen = true; // the caller's window
    // The item has no Attr, so the read throws. The window has to be treated correctly on that way
    // out too.
    EXPECT_THROW(Load(Xml(R"(<Item Name="C:" Flags="3"/>)")), CArchiveException);
    // The count stays at 1 from the first load: with a window already open, the section uses it
    // and creates none.
    EXPECT_EQ(m_host.m_progressCreated, 1);
    EXPECT_TRUE(m_host.m_progressOpen);
}

} // namespace
