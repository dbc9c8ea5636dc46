// Matching stored items onto levels with many children (the lookup used
// above 16 children), and the attribute text written into a re-used buffer.
#include "TestEnv.h"
#include "model/AttrItemData.h"
#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "model/FoldersSection.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "platform/AppOpts.h"
#include "platform/HostWinFs.h"
#include "platform/MemWinFs.h"
#include "support/FakeDocHost.h"
#include "support/FolderTreeTestAccess.h"
#include "support/ScriptedMissingItems.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kChildren = 30;

QString Child(int i)
{
    return QStringLiteral("Folder %1").arg(i, 2, 10, QLatin1Char('0'));
}

class FoldersMatchTest : public ::testing::Test {
protected:
    FoldersMatchTest()
    {
        m_fs.AddDrive(u'C');
        for (int i = 0; i < kChildren; ++i)
            m_fs.AddFolder(QStringLiteral("C:\\Big\\") + Child(i));
        m_tree.ResetTree(nullptr);
    }

    void Load(const QString& items)
    {
        QVTree in;
        const QString text = QStringLiteral("<Quorvanta><Folders><Item Name=\"C:\" Flags=\"3\" Attr=\"0,0\">"
                                            "<Item Name=\"Big\" Flags=\"0\" Attr=\"0,0\">%1</Item></Item>"
                                            "</Folders></Quorvanta>")
                                 .arg(items);
        ASSERT_TRUE(ReadTreeFromBuffer(in, text.toUtf8()));
        FoldersSection section(m_tree, m_key, m_fs, m_options, &m_missing, &m_host);
        section.LoadFolders(in);
        m_indexBuilds = section.IndexBuilds();
    }

    static QString Stored(const QString& name, const QString& attr)
    {
        return QStringLiteral("<Item Name=\"%1\" Flags=\"0\" Attr=\"%2\"/>").arg(name, attr);
    }

    FolderNode* Item(const QString& path) { return m_tree.FindItemByPath(path, false); }

    MemWinFs m_fs;
    FakeDocHost m_host;
    FolderTree m_tree{m_fs, &m_host};
    KPWD m_key;
    AppOpts m_options{QStringLiteral("HKCU\\Software\\Test\\FoldersMatch")};
    ScriptedMissingItems m_missing;
    int m_indexBuilds = 0;
};

TEST_F(FoldersMatchTest, StoredItemsInAnyOrderAndCaseFindTheirChild)
{
    // Backwards, every other name in upper case, user ids following the index.
    QString items;
    for (int i = kChildren - 1; i >= 0; --i) {
        const QString name = i % 2 ? Child(i).toUpper() : Child(i);
        items += Stored(name, QStringLiteral("%1,%2;%3:1,2").arg(1 + i % 3).arg(1 + (i / 3) % 3).arg(i + 1));
    }
    Load(items);
    EXPECT_TRUE(m_missing.m_questions.empty());
    FolderNode* big = Item("C:\\Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->ChildCount(), kChildren);
    for (int i = 0; i < kChildren; ++i) {
        FolderNode* c = Item(QStringLiteral("C:\\Big\\") + Child(i));
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->Data().GetName(), Child(i)); // the disk's spelling stays
        EXPECT_EQ(c->Data().FormatAttrText(),
                  QStringLiteral("%1,%2;%3:1,2").arg(1 + i % 3).arg(1 + (i / 3) % 3).arg(i + 1));
    }
}

// Stored items in the children's own order (as a save writes them) find
// their children without a table; one out of order makes it once, and every
// item still finds its own child.
TEST_F(FoldersMatchTest, ItemsInTheLevelsOwnOrderNeedNoTable)
{
    // Each row stores every step-th child (the others carry nothing), those
    // in order first in that order, then the rest in the level's order.
    const struct {
        const char* what;
        std::vector<int> order;
        int step;
        int builds;
    } rows[] = {
        {"in order", {}, 1, 0},
        {"two swapped in the middle", {0, 1, 2, 4, 3}, 1, 1},
        {"the last first", {kChildren - 1, 0, 1}, 1, 1},
        {"every third in order", {}, 3, 0},
        {"every third, one early", {6, 0, 3}, 3, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        m_tree.ResetTree(nullptr);
        std::vector<int> order = r.order;
        for (int i = 0; i < kChildren; i += r.step)
            if (std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
        QString items;
        for (int i : order)
            items +=
                Stored(i % 3 ? Child(i) : Child(i).toLower(), QStringLiteral("%1,1;%2:2,2").arg(1 + i % 3).arg(i + 1));
        Load(items);
        EXPECT_EQ(m_indexBuilds, r.builds);
        EXPECT_TRUE(m_missing.m_questions.empty());
        FolderNode* big = Item("C:\\Big");
        ASSERT_NE(big, nullptr);
        ASSERT_EQ(big->ChildCount(), kChildren);
        for (int i = 0; i < kChildren; ++i)
            EXPECT_EQ(big->Child(i)->Data().FormatAttrText(),
                      i % r.step ? QStringLiteral("0,0") : QStringLiteral("%1,1;%2:2,2").arg(1 + i % 3).arg(i + 1))
                << i;
    }
}

TEST_F(FoldersMatchTest, InsertedMissingItemIsFoundByALaterEntry)
{
    // "Gone" does not exist: kept and appended; the level has grown, and the
    // later entries (one of them "GONE" again) still find their children.
    QString items = Stored(Child(0), "1,1") + Stored("Gone", "2,2") + Stored(Child(1), "3,3") +
                    Stored("GONE", "2,2;4:3,3") + Stored(Child(kChildren - 1), "1,2");
    Load(items);
    ASSERT_EQ(m_missing.m_questions.size(), 1u);
    EXPECT_EQ(m_missing.m_questions[0].path, "C:\\Big\\Gone");
    FolderNode* big = Item("C:\\Big");
    ASSERT_EQ(big->ChildCount(), kChildren + 1);
    FolderNode* gone = big->Child(kChildren);
    EXPECT_EQ(gone->Data().GetName(), "Gone");
    EXPECT_EQ(gone->Data().FormatAttrText(), "2,2;4:3,3");
    EXPECT_EQ(Item(QStringLiteral("C:\\Big\\") + Child(0))->Data().FormatAttrText(), "1,1");
    EXPECT_EQ(Item(QStringLiteral("C:\\Big\\") + Child(1))->Data().FormatAttrText(), "3,3");
    EXPECT_EQ(Item(QStringLiteral("C:\\Big\\") + Child(kChildren - 1))->Data().FormatAttrText(), "1,2");
    EXPECT_EQ(Item(QStringLiteral("C:\\Big\\") + Child(2))->Data().FormatAttrText(), "0,0");
}

TEST_F(FoldersMatchTest, ManyKeptMissingItemsJoinTheLevelsTableWithoutRebuildingIt)
{
    // Every present child, each followed by missing ones that are kept and
    // appended, then every missing one again in upper case: each must find
    // the item kept for it, while the level's table is made only once.
    constexpr int kMissing = 300;
    auto gone = [](int i) { return QStringLiteral("Gone %1").arg(i, 3, 10, QLatin1Char('0')); };
    QString items;
    for (int i = 0; i < kMissing; ++i) {
        if (i < kChildren)
            items += Stored(Child(i), "1,1");
        items += Stored(gone(i), "2,2");
    }
    for (int i = 0; i < kMissing; ++i)
        items += Stored(gone(i).toUpper(), QStringLiteral("2,2;%1:3,3").arg(i + 1));
    Load(items);

    EXPECT_EQ(m_indexBuilds, 1);
    EXPECT_EQ(int(m_missing.m_questions.size()), kMissing);
    FolderNode* big = Item("C:\\Big");
    ASSERT_EQ(big->ChildCount(), kChildren + kMissing);
    for (int i = 0; i < kMissing; ++i) {
        const FolderNode* c = big->Child(kChildren + i);
        EXPECT_EQ(c->Data().GetName(), gone(i));
        EXPECT_EQ(c->Data().FormatAttrText(), QStringLiteral("2,2;%1:3,3").arg(i + 1)) << i;
    }
    EXPECT_EQ(Item(QStringLiteral("C:\\Big\\") + Child(kChildren - 1))->Data().FormatAttrText(), "1,1");
}

// On the host disk a stored name is found in any spelling the disk finds it
// in, also where the level's own table (letters A to Z only) does not match
// it, and for files and links, which the tree does not list: only the
// names the disk does not hold (or holds as the other kind) are asked
// about. The level is large, so the load answers from one held listing of
// it; the table crosses what the level's table finds (letters A to Z, files
// and folders alike) with what only the disk does.
// Reads the Folders section of text into a tree of its own over the disk.
struct HostDiskLoad {
    HostDiskLoad(const WinFs& fs, const QString& text) : tree(fs, &host)
    {
        QVTree in;
        EXPECT_TRUE(ReadTreeFromBuffer(in, text.toUtf8()));
        FoldersSection section(tree, key, fs, options, &missing, &host);
        section.LoadFolders(in);
    }
    FakeDocHost host;
    FolderTree tree;
    KPWD key{};
    AppOpts options{QStringLiteral("HKCU\\Software\\Test\\FoldersOnHost")};
    ScriptedMissingItems missing;
};

TEST(FoldersLoadOnHostDisk, OnlyNamesTheDiskLacksAreAskedAbout)
{
    testenv::KeptTempDir dir;
    const QString big = dir.file(QStringLiteral("Big"));
    ASSERT_TRUE(QDir().mkpath(big));
    for (int i = 0; i < kChildren; ++i)
        ASSERT_TRUE(QDir().mkpath(big + u'/' + Child(i)));
    for (const QString& n :
         {QStringLiteral("\u00C9b\u00E8ne"), QStringLiteral("\u0131ce"), QStringLiteral("\u03A9mega")})
        ASSERT_TRUE(QDir().mkpath(big + u'/' + n));
    for (const QString& n :
         {QStringLiteral("Notes.txt"), QStringLiteral("Other.txt"), QStringLiteral("\u00C9t\u00E9.doc")}) {
        QFile f(big + u'/' + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::symlink(QFile::encodeName(big + u'/' + Child(0)).constData(),
                        QFile::encodeName(big + QStringLiteral("/Link")).constData()),
              0);
    HostMapping mapping;
    mapping.drives[2] = {DRIVE_FIXED, dir.path(), {}};
    const HostWinFs fs(mapping);

    const struct {
        QString stored;
        bool file;
        bool asked;
    } cases[] = {
        {Child(3), false, false},
        {Child(4).toUpper(), false, false},
        {QStringLiteral("\u00C9B\u00C8NE"), false, false}, // only the disk matches it
        {QStringLiteral("ICE"), false, false},
        {QStringLiteral("\u00C9BENE"), false, true},
        {QStringLiteral("notes.TXT"), true, false},
        {QStringLiteral("\u00C9T\u00C9.DOC"), true, false},
        {QStringLiteral("OTHER.TXT"), false, true}, // a file, stored as a folder
        {QStringLiteral("\u03C9MEGA"), true, true}, // a folder, stored as a file
        {QStringLiteral("LINK"), false, true},      // a link is no folder of the tree
        {QStringLiteral("Gone"), false, true},
        {QStringLiteral("gone.txt"), true, true},
    };
    QString items;
    for (const auto& c : cases)
        items += QStringLiteral("<Item Name=\"%1\" Flags=\"%2\" Attr=\"1,1\"/>")
                     .arg(c.stored)
                     .arg(c.file ? FOLDER_CLASS_FILE : 0);
    const QString text = QStringLiteral("<Quorvanta><Folders><Item Name=\"C:\" Flags=\"3\" Attr=\"0,0\">"
                                        "<Item Name=\"Big\" Flags=\"0\" Attr=\"0,0\">%1</Item></Item>"
                                        "</Folders></Quorvanta>")
                             .arg(items);
    HostDiskLoad load(fs, text);
    FolderTree& tree = load.tree;
    const ScriptedMissingItems& missing = load.missing;

    std::vector<QString> asked;
    for (const auto& q : missing.m_questions)
        asked.push_back(q.path);
    std::vector<QString> expected;
    for (const auto& c : cases)
        if (c.asked)
            expected.push_back(QStringLiteral("C:\\Big\\") + c.stored);
    EXPECT_EQ(asked, expected);
    // Kept or found, each with its values.
    const FolderNode* level = tree.FindItemByPath(QStringLiteral("C:\\Big"), false);
    ASSERT_NE(level, nullptr);
    for (const auto& c : cases) {
        const auto& children = level->Children();
        EXPECT_TRUE(std::any_of(children.begin(), children.end(), [&](const FolderNode* item) {
            return item->Data().GetName().compare(c.stored, Qt::CaseInsensitive) == 0 &&
                   item->Data().FormatAttrText() == "1,1";
        })) << c.stored.toStdString();
    }
}

// A disk that tells case apart may hold names that differ only in it: every
// stored item of such a name goes to the first of them, also when the items
// come one after another in the order of a level too large to search.
TEST(FoldersLoadOnHostDisk, NamesThatDifferOnlyInCaseAllFindTheFirstOfThem)
{
    testenv::KeptTempDir dir;
    const QString level = dir.file(QStringLiteral("Level"));
    for (const char* name : {"Alpha", "SAME", "Same", "same", "Zulu"})
        ASSERT_TRUE(QDir().mkpath(level + u'/' + QString::fromUtf8(name)));
    for (int i = 0; i < kChildren; ++i)
        ASSERT_TRUE(QDir().mkpath(level + u'/' + Child(i)));
    HostMapping mapping;
    mapping.drives[2] = {DRIVE_FIXED, dir.path(), {}};
    const HostWinFs fs(mapping);
    const QString text = QStringLiteral("<Quorvanta><Folders><Item Name=\"C:\" Flags=\"3\" Attr=\"0,0\">"
                                        "<Item Name=\"Level\" Flags=\"0\" Attr=\"0,0\">"
                                        "<Item Name=\"Alpha\" Flags=\"0\" Attr=\"3,3\"/>"
                                        "<Item Name=\"Same\" Flags=\"0\" Attr=\"1,1\"/>"
                                        "<Item Name=\"same\" Flags=\"0\" Attr=\"2,2\"/>"
                                        "<Item Name=\"Zulu\" Flags=\"0\" Attr=\"1,2\"/>"
                                        "</Item></Item></Folders></Quorvanta>");
    HostDiskLoad load(fs, text);
    FolderTree& tree = load.tree;
    const ScriptedMissingItems& missing = load.missing;

    EXPECT_TRUE(missing.m_questions.empty());
    const FolderNode* parent = tree.FindItemByPath(QStringLiteral("C:\\Level"), false);
    ASSERT_NE(parent, nullptr);
    QStringList seen;
    for (const FolderNode* child : parent->Children())
        if (!child->Data().IsEmpty())
            seen << child->Data().GetName();
    EXPECT_EQ(seen, QStringList({"Alpha", "SAME", "Zulu"}));
    for (const auto& [name, values] : {std::pair{"Alpha", "3,3"}, {"SAME", "2,2"}, {"Zulu", "1,2"}})
        EXPECT_EQ(tree.FindItemByPath(QStringLiteral("C:\\Level\\") + QString::fromUtf8(name), false)
                      ->Data()
                      .FormatAttrText(),
                  QString::fromUtf8(values))
            << name;
}

TEST_F(FoldersMatchTest, SaveWritesEveryItemWithItsOwnText)
{
    for (int i = 0; i < kChildren; ++i) {
        FolderNode* c = m_tree.FindItemByPath(QStringLiteral("C:\\Big\\") + Child(i), true);
        ASSERT_NE(c, nullptr);
        EditData(c).SetUserAttr(0, uint8_t(1 + i % 3), uint8_t(1 + i % 2));
        // Longer texts before shorter ones: the re-used buffer must not
        // leave a tail behind.
        for (int u = 0; u < (kChildren - i) % 4; ++u)
            EditData(c).SetUserAttr(uint16_t(1000 * u + i + 1), 3, 2);
    }
    FoldersSection section(m_tree, m_key, m_fs, m_options);
    QVTree out;
    AddRootSection(out);
    section.SaveFolders(out);
    const XmlTree& drive = *FindFoldersSection(*FindRootSection(out))->At(0)->SubTree();
    const XmlTree& big = *drive.At(0)->SubTree();
    ASSERT_EQ(big.Count(), kChildren);
    for (int i = 0; i < kChildren; ++i) {
        const XmlTreeItem& e = *big.At(i);
        EXPECT_EQ(e.GetAttr("Name"), Child(i));
        EXPECT_EQ(e.GetAttr("Flags"), "0");
        EXPECT_EQ(e.GetAttr("Attr"), Item(QStringLiteral("C:\\Big\\") + Child(i))->Data().FormatAttrText()) << i;
    }
}

TEST(AttrTextTest, AppendKeepsWhatIsThereAndWritesEveryDigit)
{
    AttrItemData d;
    const QByteArray raw("\x0C\xFF\xFF\xFF\x64\x0A\x0A\x00\x00\x09\x00\x00", 12);
    ASSERT_EQ(d.SetData(raw), 12u);
    QString out = QStringLiteral("x=");
    d.AppendAttrText(out);
    EXPECT_EQ(out, "x=12,255;65535:100,10;10:0,9");
    EXPECT_EQ(d.FormatAttrText(), "12,255;65535:100,10;10:0,9");

    AttrItemData empty;
    out.resize(0);
    empty.AppendAttrText(out);
    EXPECT_EQ(out, "0,0");
}

TEST(AttrTextTest, ParseWithManyUsersKeepsOrderAndDropsClearedEntries)
{
    QString text = "1,2";
    for (int u = 1; u <= 40; ++u)
        text += QStringLiteral(";%1:%2,%3").arg(u).arg(u % 4).arg((u / 4) % 4);
    AttrItemData d;
    ASSERT_TRUE(d.ParseAttrText(text));
    QString expected = "1,2";
    for (int u = 1; u <= 40; ++u)
        if (u % 4 != 0 || (u / 4) % 4 != 0)
            expected += QStringLiteral(";%1:%2,%3").arg(u).arg(u % 4).arg((u / 4) % 4);
    EXPECT_EQ(d.FormatAttrText(), expected);

    // Entries that all clear leave no entry list behind.
    AttrItemData cleared;
    ASSERT_TRUE(cleared.ParseAttrText(u"0,0;1:0,0;2:0,0"));
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_FALSE(cleared.HasUserEntries());
    AttrItemData broken;
    EXPECT_FALSE(broken.ParseAttrText(u"0,0;1:0,0;x"));
    EXPECT_TRUE(broken.IsEmpty());
}

} // namespace
