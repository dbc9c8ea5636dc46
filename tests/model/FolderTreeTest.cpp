/*
 * Exercises the folder tree over an in-memory disk: building and filling it, finding items by
 * path, sibling order, inherited attributes, password sets and the lists drawn from them. A test
 * first lays out folders on the disk and then calls ResetTree, which turns them into nodes; later
 * lookups and expansions read more of the disk on demand. Settings written straight into a node's
 * data reach the effective values only when these are computed again. An observer counts the
 * change notices, and a stand-alone group compares the name orderings without any tree.
 */
#include "model/FolderTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/MemWinFs.h"
#include "platform/WinPath.h"
#include "support/FolderTreeTestAccess.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>

namespace {

// Plays the application around the tree: it supplies two folder paths and keeps what the tree
// reports, so that tests can check the calls afterwards.
class TestHost : public FolderTreeHost {
public:
    void SetStatusText(const QString& text) override { m_status.append(text); }
    // Stores each value in call order, so a test can check the number of calls as well as the flag
    // passed.
    void SetMarkModifiedOnLoad(bool on) override { m_markModified.push_back(on); }
    QString GetHomeDir() const override { return m_home; }
    QString GetWorkingFolder() const override { return m_working; }

    QStringList m_status;
    std::vector<bool> m_markModified;
    // Has to be filled before the tree is reset, because the reset gives the home and working
    // folders their presets.
    QString m_home;
    QString m_working;
};

// Counts notifications, checks that they come in pairs, and may run a hook
// while rows are being inserted.
class RecordingObserver : public FolderTreeObserver {
public:
    // m_open rises with a begin and falls with an end, so a test that finds it at 0 knows that as
    // many ends as begins arrived.
    void BeginReset() override { ++m_resets, ++m_open; }
    void EndReset() override { --m_open; }
    void BeginInsertItems(FolderNode* parent, int first, int last) override
    {
        // Counted before the hook runs, so nested notices caused by the hook would find this one
        // still open.
        ++m_inserts, ++m_open;
        // The hook runs between the begin and end notices, while the tree is in the middle of an
        // insert. That is the moment at which deleting or refilling must be refused.
        if (m_onInsert)
            m_onInsert(parent, first, last);
    }
    void EndInsertItems() override { --m_open; }
    void BeginRemoveItems(FolderNode*, int, int) override { ++m_removes, ++m_open; }
    void EndRemoveItems() override { --m_open; }
    void BeginReorderChildren(FolderNode*) override { ++m_reorders, ++m_open; }
    void EndReorderChildren(FolderNode*) override { --m_open; }
    // A single notice without an end, so it leaves m_open alone.
    void SubtreeChanged(FolderNode*) override { ++m_subtreeChanges; }

    int m_resets = 0, m_inserts = 0, m_removes = 0, m_reorders = 0, m_subtreeChanges = 0, m_open = 0;
    std::function<void(FolderNode*, int, int)> m_onInsert;
};

QStringList ChildNames(const FolderNode* item)
{
    QStringList names;
    for (const FolderNode* c : item->Children())
        names.append(c->Data().GetName());
    return names;
}

// Every node's parent and row agree with where it stands.
void ExpectConsistent(const FolderNode* item)
{
    // An ASSERT leaves just the current call of this recursive function, so a wrong child ends the
    // check of its own level while the callers go on.
    for (int i = 0; i < item->ChildCount(); ++i) {
        const FolderNode* c = item->Child(i);
        // Compares addresses: the parent pointer must lead to this very node, not to an equal one.
        ASSERT_EQ(c->Parent(), item);
        ASSERT_EQ(c->Row(), i);
        ExpectConsistent(c);
    }
}

class FolderTreeTest : public ::testing::Test {
protected:
    // Prepares the disk and the observer but does not reset the tree. Tests add their own drives
    // and folders first and then call ResetTree themselves.
    void SetUp() override
    {
        m_host.m_home = QStringLiteral("C:\\Program Files\\Quorvanta");
        m_host.m_working = QStringLiteral("C:\\ProgramData\\Quorvanta");
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        // Both folders must exist on the disk, as a path lookup gives null for a missing one and
        // there would be no item to carry the preset.
        m_fs.AddFolder(m_host.m_home);
        m_fs.AddFolder(m_host.m_working);
        // Registered before the first reset, so that the reset itself is counted.
        m_tree.AddObserver(&m_observer);
    }

    // Looks without creating: the result is null when the item has not been filled in yet, even if
    // the folder is on the disk. Tests use this to see what the tree already holds.
    FolderNode* Path(const QString& p) { return m_tree.FindItemByPath(p, false); }
    // Reads stored results and computes nothing. After a direct change of an item's data, the
    // attributes must be recomputed first or this shows the former pair.
    AttrPair Effective(const FolderNode* n)
    {
        return {n->Data().GetEffectiveAccess(), n->Data().GetEffectiveVisibility()};
    }

    MemWinFs m_fs;
    TestHost m_host;
    UserList m_users;
    // Gets the disk, the host and the user list at construction, which is why those three are
    // declared above it.
    FolderTree m_tree{m_fs, &m_host, &m_users};
    RecordingObserver m_observer;
};

TEST_F(FolderTreeTest, FreshResetBuildsRootDrivesFirstLevelAndPresets)
{
    // A drive with a folder that is not a fixed drive: it shows that the reset lists it and probes
    // it for sub-folders without filling it.
    m_fs.AddDrive(u'D', DRIVE_CDROM);
    m_fs.AddFolder(QStringLiteral("D:\\Setup"));
    TrustedLists trusted;
    // Starts at a value other than 0, so that the later check for 0 proves that the reset wrote
    // it.
    trusted.m_trustedNotListed = 1;
    ASSERT_TRUE(m_tree.ResetTree(&trusted));

    FolderNode* root = m_tree.GetRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Data().GetClassBits(), FOLDER_CLASS_ROOT);
    EXPECT_EQ(m_tree.GetItemPath(root), "");
    EXPECT_EQ(FolderTree::GetItemStateImage(root), 0);
    EXPECT_EQ(FolderTree::GetItemIconIndex(root->Data()), ICON_ROOT);
    EXPECT_EQ(Effective(root), (AttrPair{1, 1}));
    EXPECT_EQ(ChildNames(root), QStringList({"C:", "D:"}));

    FolderNode* c = root->Child(0);
    EXPECT_EQ(c->Data().GetKind(), unsigned(DRIVE_FIXED));
    EXPECT_TRUE(c->IsExpandedOnce());
    EXPECT_TRUE(ChildNames(c).contains("Windows"));
    EXPECT_TRUE(ChildNames(c).contains("Program Files (x86)"));
    FolderNode* d = root->Child(1);
    EXPECT_EQ(d->Data().GetKind(), unsigned(DRIVE_CDROM));
    EXPECT_EQ(d->ChildCount(), 0); // only fixed drives are filled
    // Setup is on the disk but has no item yet. The flag promises children that a later expansion
    // will bring in.
    EXPECT_EQ(d->HasChildrenFlag(), 1);

    // Each pair is access, then visibility. The home and working folders get (2,1), while the
    // folders above them get (1,1).
    const struct {
        const char* path;
        AttrPair preset;
    } presets[] = {
        {"C:\\Windows", {1, 1}},
        {"C:\\Windows\\System32", {1, 1}},
        {"C:\\Program Files\\Quorvanta", {2, 1}},
        {"C:\\ProgramData\\Quorvanta", {2, 1}},
        {"C:\\ProgramData", {1, 1}},
        {"C:\\Users\\Admin\\AppData\\Roaming", {1, 1}},
        {"C:\\Program Files", {1, 1}},
        {"C:\\Program Files (x86)", {1, 1}},
        {"C:\\Users\\Public\\Desktop", {1, 1}},
        {"C:\\Users\\Admin", {1, 1}},
        {"C:\\Users", {1, 1}},
    };
    for (const auto& p : presets) {
        FolderNode* item = Path(QString::fromLatin1(p.path));
        ASSERT_NE(item, nullptr) << p.path;
        EXPECT_EQ(item->Data().GetPresetAttr(), p.preset) << p.path;
        // The preset is also stored as the entry of user 0, the Default values. A later change
        // shows up as a difference between the two.
        EXPECT_EQ(item->Data().GetUserAttr(0), p.preset) << p.path;
    }
    EXPECT_NE(Path(QStringLiteral("C:\\Users\\Admin\\AppData")), nullptr); // on the way
    // AppData exists only because the lookup of Roaming had to pass through it, and passing
    // through gives no preset.
    EXPECT_FALSE(Path(QStringLiteral("C:\\Users\\Admin\\AppData"))->Data().HasPresetAttr());

    EXPECT_EQ(trusted.m_trustedNotListed, 0);
    // Exactly one call, with false.
    EXPECT_EQ(m_host.m_markModified, std::vector<bool>{false});
    EXPECT_EQ(m_host.m_status, QStringList{QString()});
    // One reset for the whole job, no row notices inside it.
    EXPECT_EQ(m_observer.m_resets, 1);
    EXPECT_EQ(m_observer.m_inserts, 0);
    EXPECT_EQ(m_observer.m_open, 0);
    // The presets inserted items at several depths, so the whole tree is checked and not just the
    // first level.
    ExpectConsistent(root);
}

TEST_F(FolderTreeTest, FindItemByPathCases)
{
    m_fs.AddShare(QStringLiteral("\\\\server\\share"));
    m_fs.AddFolder(QStringLiteral("\\\\server\\share\\docs"));
    m_fs.AddFolder(QStringLiteral("\\\\server\\share\\misc"));
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    // Forget the presets' work: a tree with the drives and C:'s first level.
    ASSERT_TRUE(m_tree.DeleteItem(Path(QStringLiteral("C:\\Windows"))));
    // Deleting the item took Windows out of the tree but not off the disk, so a lookup that may
    // create can bring it back. The extra folder gives System32 something below it.
    m_fs.AddFolder(QStringLiteral("C:\\Windows\\System32\\drivers"));

    EXPECT_EQ(Path(QStringLiteral("C:\\Windows\\System32")), nullptr);
    // The case differs from the disk's. The item found takes the spelling of the disk, as the next
    // path check shows.
    FolderNode* sys = m_tree.FindItemByPath(QStringLiteral("c:\\windows\\SYSTEM32"), true);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(m_tree.GetItemPath(sys), "C:\\Windows\\System32");
    // A lookup fills the parents it passes but not the item it returns: Windows has been expanded
    // once, System32 has not.
    EXPECT_TRUE(sys->Parent()->IsExpandedOnce()); // Windows was filled
    EXPECT_FALSE(sys->IsExpandedOnce());
    EXPECT_EQ(sys->Parent()->Parent()->Data().GetName(), "C:");

    // Missing folders: null with and without creation.
    EXPECT_EQ(Path(QStringLiteral("C:\\Nowhere\\Deeper")), nullptr);
    EXPECT_EQ(m_tree.FindItemByPath(QStringLiteral("C:\\Nowhere\\Deeper"), true), nullptr);
    // Here the parent does exist, so the lookup gets as far as filling Windows before it fails.
    EXPECT_EQ(m_tree.FindItemByPath(QStringLiteral("C:\\Windows\\Nowhere"), true), nullptr);

    // Trailing or doubled separators and empty paths give null.
    EXPECT_EQ(m_tree.FindItemByPath(QStringLiteral("C:\\Windows\\"), true), nullptr);
    EXPECT_EQ(m_tree.FindItemByPath(QStringLiteral("C:\\\\Windows"), true), nullptr);
    EXPECT_EQ(m_tree.FindItemByPath(QString(), true), nullptr);

    // A share: the network location is added after the drives and filled.
    EXPECT_EQ(Path(QStringLiteral("\\\\server\\share\\docs")), nullptr);
    FolderNode* docs = m_tree.FindItemByPath(QStringLiteral("\\\\server\\share\\docs"), true);
    ASSERT_NE(docs, nullptr);
    FolderNode* share = docs->Parent();
    EXPECT_EQ(share->Data().GetKind(), FOLDER_KIND_NETWORK);
    EXPECT_EQ(share->Parent(), m_tree.GetRootItem());
    // The lookup of a folder inside the share was enough to add the share itself below the root.
    EXPECT_EQ(ChildNames(m_tree.GetRootItem()), QStringList({"C:", "\\\\server\\share"}));
    // Only docs was asked for, but the fill reads the whole level and brings misc along.
    EXPECT_EQ(ChildNames(share), QStringList({"docs", "misc"}));
    EXPECT_EQ(m_tree.GetItemPath(docs), "\\\\server\\share\\docs");
    EXPECT_EQ(m_tree.BuildItemFullPath(docs), "\\\\server\\share\\docs");
    // The component of a network location is its full UNC name, server and share together, so that
    // joining components gives a usable path.
    EXPECT_EQ(m_tree.GetItemPathComponent(share), "\\\\server\\share");
    EXPECT_EQ(Path(QStringLiteral("\\\\SERVER\\Share\\DOCS")), docs);

    // A root names its item with or without its separator, either way round.
    const std::pair<const char*, FolderNode*> roots[] = {
        {"C:", sys->Parent()->Parent()}, {"C:\\", sys->Parent()->Parent()}, {"c:/", sys->Parent()->Parent()},
        {"\\\\server\\share", share},    {"\\\\server\\share\\", share},
    };
    for (const auto& [p, item] : roots) {
        SCOPED_TRACE(p);
        EXPECT_EQ(Path(QString::fromUtf8(p)), item);
        // Allowing creation must not make a second item: the spelling with a separator or in
        // another case leads to the same node.
        EXPECT_EQ(m_tree.FindItemByPath(QString::fromUtf8(p), true), item);
    }
    EXPECT_EQ(m_observer.m_open, 0);
    ExpectConsistent(m_tree.GetRootItem());
}

// A UNC prefix without a server or a share, or with a device or dot name,
// names no network location: nothing may reach the root's children, since
// the configuration would store it and then refuse to read it back.
TEST_F(FolderTreeTest, MalformedNetworkPrefixesAddNothing)
{
    m_fs.AddShare(QStringLiteral("\\\\srv\\pub"));
    m_fs.AddFolder(QStringLiteral("\\\\srv\\pub\\Docs"));
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    const auto topNames = [this] { return ChildNames(m_tree.GetRootItem()).join(u'|').toStdString(); };
    const std::string before = topNames();
    // Taken besides the names, so that an item inserted and removed again within one call would be
    // noticed too.
    const int inserts = m_observer.m_inserts;

    // Each entry lacks a part or has a forbidden one. For example \\srv\\Docs has an empty share
    // between its separators, and \\\pub has an empty server. The last two use slashes, which must
    // count as separators just like backslashes.
    const char* const paths[] = {
        "\\\\",      "\\\\srv",         "\\\\srv\\",      "\\\\srv\\\\Docs", "\\\\\\pub",   "\\\\\\pub\\Docs",
        "\\\\?\\C:", "\\\\?\\C:\\Data", "\\\\.\\pipe\\x", "\\\\..\\pub",     "\\\\srv\\..", "\\\\srv\\.\\Docs",
        "//srv",     "\\/\\pub",
    };
    for (const char* p : paths) {
        const QString path = QString::fromUtf8(p);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(m_tree.FindItemByPath(path, true), nullptr);
        EXPECT_EQ(m_tree.FindItemByPath(path, false), nullptr);
        // The lookups above refuse the path on their own account; this goes to the insert
        // directly, which has to refuse it as well.
        m_tree.AddNetworkRoot(path);
        // Nor is the prefix alone a name for a network location.
        m_tree.AddNetworkRoot(UncRoot(path));
        EXPECT_EQ(topNames(), before);
    }
    // These are refused for other reasons: the first goes deeper than a share, the second lacks
    // the leading separators, the third is a drive and the last is empty.
    for (const char* name : {"\\\\srv\\pub\\Docs", "srv\\pub", "C:", ""})
        m_tree.AddNetworkRoot(QString::fromUtf8(name));
    EXPECT_EQ(topNames(), before);
    EXPECT_EQ(m_observer.m_inserts, inserts);

    // A well-formed share still comes in, with its folder.
    FolderNode* docs = m_tree.FindItemByPath(QStringLiteral("\\\\srv\\pub\\Docs"), true);
    ASSERT_NE(docs, nullptr);
    // The share is appended after the drives, so the earlier text stays as the beginning of the
    // new one.
    EXPECT_EQ(topNames(), before + "|\\\\srv\\pub");
    EXPECT_EQ(m_observer.m_open, 0);
}

TEST_F(FolderTreeTest, DriveMissingFromTheTreeIsFoundOnTheFirstLookup)
{
    // The reset comes before the drive is added, so the tree knows nothing of E: when the lookup
    // starts.
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    m_fs.AddDrive(u'E', DRIVE_REMOVABLE);
    m_fs.AddFolder(QStringLiteral("E:\\Photos\\2020"));

    // One call has to notice the new drive, add its item and fill two levels; a second try must
    // not be needed.
    FolderNode* photos = m_tree.FindItemByPath(QStringLiteral("E:\\Photos\\2020"), true);
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(m_tree.GetItemPath(photos), "E:\\Photos\\2020");
    FolderNode* e = Path(QStringLiteral("E:"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Data().GetKind(), unsigned(DRIVE_REMOVABLE));
    // E: has its own item now and stands in letter order after C:.
    EXPECT_EQ(ChildNames(m_tree.GetRootItem()), QStringList({"C:", "E:"}));
}

TEST_F(FolderTreeTest, FillSkipsReparsePointsAndPresetsSystemFolders)
{
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Junction"), FILE_ATTRIBUTE_REPARSE_POINT);
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Junction\\inner"));
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Hidden"), FILE_ATTRIBUTE_HIDDEN);
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Sys"), FILE_ATTRIBUTE_SYSTEM);
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Plain\\Sub"));
    // A junction that is the sole sub-folder: the disk has an entry here, but the tree must treat
    // the folder as having no children.
    m_fs.AddFolder(QStringLiteral("C:\\Links\\OnlyJunction"), FILE_ATTRIBUTE_REPARSE_POINT);
    ASSERT_TRUE(m_tree.ResetTree(nullptr));

    FolderNode* data = Path(QStringLiteral("C:\\Data"));
    ASSERT_NE(data, nullptr);
    m_tree.ExpandItem(data);
    // The junction is left out, while hidden and system folders are kept. The order is by name,
    // not by the order in which they were added.
    EXPECT_EQ(ChildNames(data), QStringList({"Hidden", "Plain", "Sys"}));
    const FolderItemData& sys = Path(QStringLiteral("C:\\Data\\Sys"))->Data();
    // The system attribute alone brings the preset (1,1) here, for a folder that is none of the
    // known system paths. The hidden attribute brings none.
    EXPECT_EQ(sys.GetPresetAttr(), (AttrPair{1, 1}));
    EXPECT_EQ(sys.GetUserAttr(0), (AttrPair{1, 1}));
    EXPECT_FALSE(Path(QStringLiteral("C:\\Data\\Hidden"))->Data().HasPresetAttr());
    EXPECT_EQ(Path(QStringLiteral("C:\\Data\\Plain"))->HasChildrenFlag(), 1);
    EXPECT_EQ(Path(QStringLiteral("C:\\Data\\Hidden"))->HasChildrenFlag(), 0);
    // The inner folder exists on the disk, yet a lookup that may create cannot reach it, because
    // the junction on the way gets no item.
    EXPECT_EQ(m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Junction\\inner"), true), nullptr);

    // A folder whose only sub-folder is a junction shows no expand button.
    FolderNode* links = Path(QStringLiteral("C:\\Links"));
    ASSERT_NE(links, nullptr);
    m_tree.ExpandItem(links);
    EXPECT_EQ(links->ChildCount(), 0);
    EXPECT_EQ(links->HasChildrenFlag(), 0);
}

TEST_F(FolderTreeTest, FileItemsKeepNameOrderAndRefuseDuplicates)
{
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    // Inserted into the tree without a folder on the disk; the file positions depend on the
    // siblings in the tree alone.
    FolderNode* docs =
        m_tree.InsertFolderItem(Path(QStringLiteral("C:\\Users")), FolderInsertPos::AtLast(), QStringLiteral("Docs"));
    ASSERT_NE(docs, nullptr);
    // Gives an empty optional when the name is already taken, so the position may be read only
    // after the check that follows.
    auto pos = m_tree.FindFileInsertPos(docs, QStringLiteral("b.txt"));
    ASSERT_TRUE(pos);
    EXPECT_EQ(*pos, FolderInsertPos::AtLast());
    FolderNode* b = m_tree.InsertFileItem(docs, *pos, QStringLiteral("b.txt"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Data().IsFile());
    EXPECT_EQ(b->HasChildrenFlag(), 0);

    pos = m_tree.FindFileInsertPos(docs, QStringLiteral("a.txt"));
    ASSERT_TRUE(pos);
    EXPECT_EQ(*pos, FolderInsertPos::AtFirst());
    m_tree.InsertFileItem(docs, *pos, QStringLiteral("a.txt"));
    EXPECT_EQ(ChildNames(docs), QStringList({"a.txt", "b.txt"}));
    // The comparison ignores case, so A.TXT is the a.txt already listed and there is no position
    // for it.
    EXPECT_FALSE(m_tree.FindFileInsertPos(docs, QStringLiteral("A.TXT")));

    // Folders between files do not disturb the files' order.
    m_tree.InsertFolderItem(docs, FolderInsertPos::AfterItem(b), QStringLiteral("Sub"));
    // The search has to pass over Sub, which is not a file, to find that c.txt belongs at the end.
    pos = m_tree.FindFileInsertPos(docs, QStringLiteral("c.txt"));
    ASSERT_TRUE(pos);
    m_tree.InsertFileItem(docs, *pos, QStringLiteral("c.txt"));
    // A new file goes right before the first file that sorts after it.
    pos = m_tree.FindFileInsertPos(docs, QStringLiteral("bb.txt"));
    ASSERT_TRUE(pos);
    // The children are now a.txt, b.txt, Sub and c.txt. The first file that sorts after bb.txt is
    // c.txt, and the item before it is Sub, so the place is after Sub and not directly after
    // b.txt.
    EXPECT_EQ(*pos, FolderInsertPos::AfterItem(b->NextSibling()));
    m_tree.InsertFileItem(docs, *pos, QStringLiteral("bb.txt"));
    EXPECT_EQ(ChildNames(docs), QStringList({"a.txt", "b.txt", "Sub", "bb.txt", "c.txt"}));
    ExpectConsistent(docs);

    // An insert after an item of another parent is refused.
    EXPECT_EQ(m_tree.InsertFileItem(docs, FolderInsertPos::AfterItem(docs), QStringLiteral("x")), nullptr);
}

TEST_F(FolderTreeTest, RootChildrenOrderDrivesThenNetworkLocations)
{
    m_fs.AddDrive(u'A', DRIVE_REMOVABLE);
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    // Each of these is added in an order that is wrong on purpose, so the root's children must be
    // sorted after an insert.
    m_tree.AddNetworkRoot(QStringLiteral("\\\\srv\\b"));
    m_tree.AddNetworkRoot(QStringLiteral("\\\\srv\\C"));
    m_tree.AddNetworkRoot(QStringLiteral("\\\\Srv\\a"));
    m_tree.AddNetworkRoot(QStringLiteral("\\\\SRV\\A")); // the same as \\Srv\a: nothing added
    // Drives come first. Network names compare by code unit: "S" (0x53) comes before "s" (0x73),
    // so \\Srv\a leads, and "C" (0x43) comes before "b" (0x62), so \\srv\C precedes \\srv\b.
    EXPECT_EQ(ChildNames(m_tree.GetRootItem()), QStringList({"A:", "C:", "\\\\Srv\\a", "\\\\srv\\C", "\\\\srv\\b"}));
    // Four calls but three reorders: the repeated name adds nothing and so sorts nothing.
    EXPECT_EQ(m_observer.m_reorders, 3);
    EXPECT_EQ(m_observer.m_open, 0);
    ExpectConsistent(m_tree.GetRootItem());

    // A drive that appears later still finds its sorted place.
    m_fs.AddDrive(u'B', DRIVE_FIXED);
    m_tree.FillDrives();
    // Row 1 lies between A: and C:, ahead of the network locations that were added before it.
    EXPECT_EQ(m_tree.GetRootItem()->Child(1)->Data().GetName(), "B:");
    ExpectConsistent(m_tree.GetRootItem());
}

TEST_F(FolderTreeTest, ResetShowsAnExpandButtonOnlyOnDrivesWithFolders)
{
    m_fs.AddDrive(u'D', DRIVE_FIXED); // empty
    m_fs.AddDrive(u'E', DRIVE_FIXED);
    m_fs.AddFile(QStringLiteral("E:\\only.txt"), "x");
    m_fs.AddDrive(u'F', DRIVE_REMOVABLE);
    m_fs.AddFolder(QStringLiteral("F:\\Photos"));
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    // Looks up without creating, so the question itself cannot fill a drive and change the flag.
    auto flag = [this](const char* drive) {
        return m_tree.FindItemByPath(QString::fromLatin1(drive), false)->HasChildrenFlag();
    };
    EXPECT_EQ(flag("C:"), 1);
    EXPECT_EQ(flag("D:"), 0);
    EXPECT_EQ(flag("E:"), 0);
    // F: is removable and so is not filled, but its folder on the disk still gives it the button.
    // A file alone, as on E:, does not.
    EXPECT_EQ(flag("F:"), 1);
}

TEST(FolderTreeCompareTest, CompareTreeItemNames)
{
    // The expected values are exactly -1, 0 and 1. A network name sorts after a name that is not
    // one, whichever side it stands on: "1" comes before "\\a" although the backslash is no
    // letter. Between two network names case decides, so "\\A" comes before "\\a".
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int expected;
    } cases[] = {
        {u"C:", u"\\\\srv\\x", -1}, {u"\\\\srv\\x", u"C:", 1}, {u"C:", u"D:", -1},   {u"\\\\A", u"\\\\a", -1},
        {u"\\\\a", u"\\\\a", 0},    {u"\\\\a", u"\\\\ab", -1}, {u"1", u"\\\\a", -1}, {u"z:", u"A:", 1},
    };
    for (const Case& c : cases) {
        FolderItemData a(QString::fromUtf16(c.a));
        FolderItemData b(QString::fromUtf16(c.b));
        EXPECT_EQ(FolderTree::CompareTreeItemNames(&a, &b), c.expected)
            << QString::fromUtf16(c.a).toStdString() << " " << QString::fromUtf16(c.b).toStdString();
    }
    FolderItemData a;
    // Without a second item there is nothing to order, and the result is 0 instead of a crash.
    EXPECT_EQ(FolderTree::CompareTreeItemNames(&a, nullptr), 0);
}

// Reduces a result to its sign, since the two comparisons need to agree on the order but not on
// the size of the number.
int Sign(int v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Siblings are ordered with full case folding; the quick comparison must give
// the same sign on every pair, ASCII or not.
TEST(FolderTreeCompareTest, SiblingNameOrderAgreesWithPathCompare)
{
    // The names gather the places where a shortcut goes wrong. "_" (0x5F) lies between "B" (0x42)
    // and "b" (0x62), so folding to upper or to lower case gives opposite orders. Under full
    // folding U+00DF becomes "ss", which changes the length, and U+212A becomes "k", so a unit
    // above ASCII can equal an ASCII letter.
    QStringList names = {
        u""_qs,
        u"a"_qs,
        u"A"_qs,
        u"b"_qs,
        u"B"_qs,
        u"_"_qs,
        u"a_"_qs,
        u"a_b"_qs,
        u"aB"_qs,
        u"ab"_qs,
        u"AB"_qs,
        u"a["_qs,
        u"A["_qs,
        u"a]"_qs,
        u"Z"_qs,
        u"z"_qs,
        u"["_qs,
        u"`"_qs,
        u"{"_qs,
        u"~"_qs,
        u"@"_qs,
        u"^"_qs,
        u"0"_qs,
        u"9"_qs,
        u"10"_qs,
        u"2"_qs,
        u"a1"_qs,
        u"A01"_qs,
        u"a.b"_qs,
        u"a b"_qs,
        u"a-b"_qs,
        u"a~"_qs,
        u" a"_qs,
        u"a "_qs,
        u"Project 01"_qs,
        u"project 1"_qs,
        u"Leaf 00"_qs,
        u"LEAF 00"_qs,
        u"Leaf 0"_qs,
        u"\u00DF"_qs,
        u"ss"_qs,
        u"SS"_qs,
        u"Stra\u00DFe"_qs,
        u"STRASSE"_qs,
        u"strasse"_qs,
        u"\u1E9E"_qs,
        u"\u00E9"_qs,
        u"\u00C9"_qs,
        u"e"_qs,
        u"E"_qs,
        u"f"_qs,
        u"\u00E9t\u00E9"_qs,
        u"\u00C9T\u00C9"_qs,
        u"ete"_qs,
        u"\u03A3"_qs,
        u"\u03C3"_qs,
        u"\u03C2"_qs,
        u"K"_qs,
        u"k"_qs,
        u"\u212A"_qs,
        u"\u212Aa"_qs,
        u"ka"_qs,
        u"\u017F"_qs,
        u"s"_qs,
        u"S"_qs,
        u"\u0130"_qs,
        u"\u0131"_qs,
        u"i"_qs,
        u"I"_qs,
        u"\u01C4"_qs,
        u"\u01C5"_qs,
        u"\u01C6"_qs,
        u"\u00FF"_qs,
        u"\u0178"_qs,
        u"\u007F"_qs,
        u"\u0080"_qs,
        u"a\u0080"_qs,
        u"A\u00C0"_qs,
        u"a\u00E0"_qs,
        u"\uFF21"_qs,
        u"\uFF41"_qs,
        u"\u00B5"_qs,
        u"\u03BC"_qs,
        u"\u039C"_qs,
        u"\U0001F600"_qs,
        u"\U00010400"_qs,
        u"\U00010428"_qs,
        u"a\U00010400"_qs,
        u"A\U00010428"_qs,
        u"\uFFFF"_qs,
    };
    // Longer names with runs of equal units, letters of another case or
    // units above ASCII before, at and after the unit that decides.
    for (const QString& name :
         {u"Leaf 00"_qs, u"leaf 01"_qs, u"LEAF 0"_qs, u"Leaf 00x"_qs, u"Part\u00e9 01"_qs, u"Part\u00c9 01"_qs,
          u"Parts 01"_qs, u"abcd\u00e9fgh"_qs, u"ABCD\u00c9FGH"_qs, u"abcdefgh"_qs, u"abcdefgH"_qs, u"abcdefghi"_qs,
          u"abc\u00dfdefg"_qs, u"abcssdefg"_qs, u"abcdefg\u212a"_qs, u"abcdefgk"_qs, u"ABCDEFGK"_qs,
          u"abcdefgh\u00e9"_qs, u"abcdefgh_"_qs})
        names.append(name);
    // Lone surrogates.
    names.append(QString(QChar(char16_t(0xD801))));
    // The second half of a surrogate pair without its first. Together 0xD801 and 0xDC00 would be
    // the one character U+10400, which is also in the list; apart they must still compare in a
    // stable way.
    names.append(QString(QChar(char16_t(0xDC00))));
    names.append(u"x"_qs + QChar(char16_t(0xD801)));
    names.append(QString(QChar(char16_t(0xDC00))) + u"a"_qs);
    // Every ASCII unit alone and after a letter.
    for (char16_t c = 1; c < 0x80; ++c) {
        names.append(QString(QChar(c)));
        names.append(u"m"_qs + QChar(c));
        // Upper-case M against the lower-case m of the line above makes the pair differ in case
        // before the unit that decides, and the extra x makes the lengths differ.
        names.append(u"M"_qs + QChar(c) + u"x"_qs);
    }
    // Every name meets every name, itself included, so each pair is compared in both directions.
    // The ASSERT ends the test at the first disagreement, whose names it prints.
    for (const QString& a : names)
        for (const QString& b : names)
            ASSERT_EQ(Sign(FolderTree::CompareSiblingNames(a, b)), Sign(PathCompare(a, b)))
                << a.toStdString() << " | " << b.toStdString();
    // Names of up to eleven units and the same names changed in one place:
    // each unit of the four compared at once may be the one that decides.
    const char16_t units[] = {u'a', u'A', u'b',      u'B',      u'z',      u'Z',      u'_', u'[',
                              u'0', u' ', u'\u00e9', u'\u00c9', u'\u00df', u'\u212a', u'k'};
    // The fixed seed gives the same sequence on each run, so a failing pair can be reproduced.
    std::mt19937 random(7);
    auto unit = [&] { return QChar(units[random() % std::size(units)]); };
    for (int round = 0; round < 20000; ++round) {
        QString a;
        // The length is 0 to 11 units: empty names, names shorter than one group of four, and
        // names with a remainder after two groups.
        for (int n = int(random() % 12); n > 0; --n)
            a += unit();
        QString b = a;
        // The guard for the empty name also keeps the remainder from dividing by zero. In about
        // three rounds of four one unit is replaced, perhaps by itself, so equal names occur as
        // well.
        if (!b.isEmpty() && random() % 4 != 0)
            b[int(random() % b.size())] = unit();
        // Makes b longer by one unit in about a quarter of the rounds. If nothing else was
        // changed, a is then a plain beginning of b.
        if (random() % 4 == 0)
            b += unit();
        ASSERT_EQ(Sign(FolderTree::CompareSiblingNames(a, b)), Sign(PathCompare(a, b)))
            << a.toStdString() << " | " << b.toStdString();
    }
}

// A fill inserts the sub-folders in the order the file system lists them,
// which need not be the tree's order; each still goes before the first
// sibling whose name sorts after its own.
TEST_F(FolderTreeTest, FillOrderIsTheSortedInsertOrder)
{
    const QStringList names = {
        u"a_b"_qs,         u"aB"_qs,      u"A["_qs,         u"a]"_qs, u"_x"_qs,  u"Zed"_qs,    u"zz"_qs, u"\u00DF"_qs,
        u"Stra\u00DFe"_qs, u"strasse"_qs, u"\u00C9"_qs,     u"e"_qs,  u"K"_qs,   u"\u212A"_qs, u"10"_qs, u"9"_qs,
        u"\u03C3"_qs,      u"\u03A3x"_qs, u"\U00010400"_qs, u"~"_qs,  u"a b"_qs, u"a.b"_qs};
    for (const QString& n : names)
        ASSERT_TRUE(m_fs.AddFolder(u"C:\\Order\\"_qs + n)) << n.toStdString();
    // Gives two of the folders a sub-folder, so that the check of the children flags at the end
    // meets both answers.
    ASSERT_TRUE(m_fs.AddFolder(u"C:\\Order\\zz\\inner"_qs));
    ASSERT_TRUE(m_fs.AddFolder(u"C:\\Order\\aB\\inner"_qs));
    ASSERT_TRUE(m_tree.ResetTree(nullptr));

    QStringList expected;
    // Replays the insert rule on a plain list, in the order in which the disk lists the folders,
    // to get the expected rows without using the tree.
    m_fs.ForEachSubfolder(u"C:\\Order"_qs, [&](const QString&, const WinFindData& e) {
        // Moves past each name that sorts before the new one or equal to it. With "a b" and "zz"
        // in the list, "K" passes the first, stops at the second and gets row 1. Names that
        // compare equal keep the order of the listing.
        qsizetype row = 0;
        while (row < expected.size() && PathCompare(e.cFileName, expected[row]) >= 0)
            ++row;
        expected.insert(row, e.cFileName);
        // Asks for the next folder; the count checked below confirms that the listing ran to its
        // end.
        return true;
    });
    ASSERT_EQ(expected.size(), names.size());

    FolderNode* order = Path(u"C:\\Order"_qs);
    ASSERT_NE(order, nullptr);
    // The reset filled only the first level of C:, so Order has an item but its children are read
    // here.
    m_tree.ExpandItem(order);
    EXPECT_EQ(ChildNames(order), expected);
    ExpectConsistent(order);
    for (const FolderNode* c : order->Children()) {
        const QString path = u"C:\\Order\\"_qs + c->Data().GetName();
        // Compares the flag set during the fill with a direct question to the disk for the same
        // folder.
        EXPECT_EQ(c->HasChildrenFlag() == 1, m_fs.IsFolderHasSubfolders(path)) << path.toStdString();
    }
}

// A small tree of folders under C: built without the disk.
class InheritanceTest : public FolderTreeTest {
protected:
    // The base class must run first, since it prepares the disk and the observer. The result is C:
    // with A below it; A holds B, V and f.txt, B holds BB, and V holds VV.
    void SetUp() override
    {
        FolderTreeTest::SetUp();
        ASSERT_TRUE(m_tree.ResetTree(nullptr));
        m_c = Path(QStringLiteral("C:"));
        m_a = m_tree.InsertFolderItem(m_c, FolderInsertPos::AtLast(), QStringLiteral("A"));
        m_b = m_tree.InsertFolderItem(m_a, FolderInsertPos::AtLast(), QStringLiteral("B"));
        m_bb = m_tree.InsertFolderItem(m_b, FolderInsertPos::AtLast(), QStringLiteral("BB"));
        m_v = m_tree.InsertFolderItem(m_a, FolderInsertPos::AtLast(), QStringLiteral("V"));
        m_vv = m_tree.InsertFolderItem(m_v, FolderInsertPos::AtLast(), QStringLiteral("VV"));
        m_file = m_tree.InsertFileItem(m_a, FolderInsertPos::AtLast(), QStringLiteral("f.txt"));
    }
    // Passing null computes from the root. Tests that write through EditData have to call this or
    // RecomputeFromParent before they look at effective values.
    void Compute(uint16_t user) { m_tree.ComputeEffectiveAttributes(nullptr, user, 0, 0); }

    FolderNode *m_c = nullptr, *m_a = nullptr, *m_b = nullptr, *m_bb = nullptr, *m_v = nullptr, *m_vv = nullptr,
               *m_file = nullptr;
};

TEST_F(InheritanceTest, EmptyIsPassedDownAsHidden)
{
    // The arguments are user, access and visibility, where 0 means no value of its own. A thus
    // inherits its access and is empty (2) for user 0.
    EditData(m_a).SetUserAttr(0, 0, 2);
    EditData(m_v).SetUserAttr(0, 0, 1);
    Compute(0);
    EXPECT_EQ(Effective(m_tree.GetRootItem()), (AttrPair{1, 1}));
    // Access 1 comes from the root, visibility 2 from A itself. Its children do not get the 2:
    // they receive 3, as B shows.
    EXPECT_EQ(Effective(m_a), (AttrPair{1, 2}));
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_a->Data()), ICON_FOLDER_EMPTY);
    EXPECT_EQ(Effective(m_b), (AttrPair{1, 3}));
    EXPECT_EQ(Effective(m_bb), (AttrPair{1, 3}));
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_b->Data()), ICON_FOLDER_HIDDEN);
    // V's own value 1 wins over the hidden state passed down by A, and VV then inherits from V.
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_v->Data()), ICON_FOLDER_VISIBLE);
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_vv->Data()), ICON_FOLDER_VISIBLE);
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_file->Data()), ICON_FILE_HIDDEN);
    EXPECT_EQ(FolderTree::GetItemStateImage(m_a), 1);
    // Bold marks an item with settings of its own. B is hidden as well, but only by inheritance,
    // and so is not bold.
    EXPECT_TRUE(FolderTree::IsItemBold(m_a));
    EXPECT_FALSE(FolderTree::IsItemBold(m_b));

    // Setting both values to 0 takes the entry back. The effective values still show the old state
    // until the next line recomputes them.
    EditData(m_a).SetUserAttr(0, 0, 0);
    m_tree.RecomputeFromParent(m_a, 0);
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_file->Data()), ICON_FILE_VISIBLE);
}

TEST_F(InheritanceTest, CappedChildBelowAPermissiveParent)
{
    // A caps what it passes down: B's cap lets B and everything below it be
    // read-only and empty at most, whatever A says.
    m_tree.SetUserAttr(m_a, 0, 3, 3); // no access, hidden
    m_tree.ChangeItemData(m_b, [](FolderItemData& d) { d.SetCaps(2, 2); });
    // User 4 gets an entry of its own on V, while user 0 has none there and inherits A's (3,3).
    // The loop thus tests the cap against an own value and an inherited one.
    m_tree.SetUserAttr(m_v, 4, 3, 3); // an own value does not lift a cap either
    m_tree.ChangeItemData(m_v, [](FolderItemData& d) { d.SetCaps(2, 1); });
    // B's access of 3 is cut to 2 by its cap and its visibility of 3 to 2. V's cap of (2,1) gives
    // the same pair for both users.
    for (uint16_t user : {0, 4}) {
        Compute(user);
        EXPECT_EQ(Effective(m_a), (AttrPair{3, 3})) << user;
        EXPECT_EQ(Effective(m_b), (AttrPair{2, 2})) << user;
        EXPECT_EQ(Effective(m_bb), (AttrPair{2, 3})) << user; // empty passes down as hidden
        EXPECT_EQ(Effective(m_v), (AttrPair{2, 1})) << user;
        // VV has no cap and inherits what V has after its own cut, not the (3,3) of A.
        EXPECT_EQ(Effective(m_vv), (AttrPair{2, 1})) << user;
    }
    // The restricted list sees the same pairs.
    bool listed = false;
    for (const FolderListRow& r : m_tree.CollectListRows(false, 0))
        if (r.m_item == m_v) {
            listed = true;
            EXPECT_EQ((AttrPair{r.m_access, r.m_visibility}), (AttrPair{2, 1}));
        }
    // Needed because the check above sits inside a condition: without a row for V the loop would
    // test nothing and still pass.
    EXPECT_TRUE(listed);
}

TEST_F(InheritanceTest, UserWithoutEntryGetsTheDefaultValue)
{
    EditData(m_a).SetUserAttr(0, 0, 3); // A hidden for everyone
    EditData(m_b).SetUserAttr(0, 2, 0);
    // User 5 sets only the visibility. The missing access is looked for in B's Default entry, so
    // the fallback works for each value on its own and not for the entry as a whole.
    EditData(m_b).SetUserAttr(5, 0, 3);
    Compute(5);
    EXPECT_EQ(Effective(m_b), (AttrPair{2, 3}));
    Compute(6); // no entry: B's Default access, A's visibility
    EXPECT_EQ(Effective(m_b), (AttrPair{2, 3}));
    EditData(m_a).SetUserAttr(0, 0, 0);
    Compute(6);
    // With A no longer hidden, user 6 gets the 2 from B's Default entry and the visibility 1 from
    // above.
    EXPECT_EQ(Effective(m_b), (AttrPair{2, 1}));
    EXPECT_EQ(Effective(m_bb), (AttrPair{2, 1}));
    Compute(5);
    // A hides nothing any more, so the 3 can come only from user 5's own entry on B. At the first
    // check both sources would have given the same result.
    EXPECT_EQ(Effective(m_bb), (AttrPair{2, 3}));
}

TEST_F(InheritanceTest, CapsPasswordsAndDriveIcons)
{
    // A cap of 0 sets no limit: the access of 3 is cut to 2, while the hidden state inherited from
    // C: comes through as 3.
    EditData(m_b).SetCaps(2, 0);
    EditData(m_b).SetUserAttr(0, 3, 0);
    EditData(m_v).EnsurePwList().SetPassword(0, u"pw", 1);
    EditData(m_v).SetUserAttr(0, 3, 3);
    EditData(m_c).SetUserAttr(0, 0, 3);
    Compute(0);
    EXPECT_EQ(Effective(m_b), (AttrPair{2, 3}));
    // V is hidden and has no access, but the password set decides which icon it gets.
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_v->Data()), ICON_PASSWORDS);
    EXPECT_EQ(FolderTree::GetItemStateImage(m_v), 6);
    // The icon depends on the kind of the drive as well as on its state; C: is a fixed drive.
    EXPECT_EQ(FolderTree::GetItemIconIndex(m_c->Data()), ICON_FIXED_HIDDEN);
}

TEST_F(InheritanceTest, RecomputeFromParentTouchesOnlyTheSubtree)
{
    Compute(0);
    EditData(m_b).SetUserAttr(0, 3, 0);
    EditData(m_v).SetUserAttr(0, 3, 0); // changed but not recomputed
    m_tree.RecomputeFromParent(m_b, 0);
    EXPECT_EQ(Effective(m_bb), (AttrPair{3, 1}));
    // V's data already says 3, but it lies beside B and not below it, so its stored result is
    // still the old one.
    EXPECT_EQ(Effective(m_v), (AttrPair{1, 1}));
    // Null stands for the whole tree, and the change waiting in V now reaches VV.
    m_tree.RecomputeFromParent(nullptr, 0);
    EXPECT_EQ(Effective(m_vv), (AttrPair{3, 1}));
}

TEST_F(InheritanceTest, TreeWalks)
{
    Compute(0);
    // BB has nothing below it, so the condition holds without anything to test. The root, which
    // has no ancestors, passes the next check for the same reason.
    EXPECT_TRUE(m_tree.DescendantsDefaultOrHidden(m_bb));
    EXPECT_TRUE(m_tree.NoAncestorHidden(m_tree.GetRootItem()));
    EditData(m_bb).SetUserAttr(0, 2, 0); // set, but hidden by B
    EditData(m_b).SetUserAttr(0, 0, 3);
    Compute(0);
    // B is hidden, and BB, though it has its own access, is hidden through B. Neither counts
    // against A.
    EXPECT_TRUE(m_tree.DescendantsDefaultOrHidden(m_a));
    EditData(m_vv).SetUserAttr(0, 2, 0); // set and visible
    Compute(0);
    // VV has a value of its own and can be seen, and one such item is enough to change the answer
    // for A. B's subtree is not affected.
    EXPECT_FALSE(m_tree.DescendantsDefaultOrHidden(m_a));
    EXPECT_TRUE(m_tree.DescendantsDefaultOrHidden(m_b));
    EXPECT_FALSE(m_tree.NoAncestorHidden(m_bb));
    // B is hidden itself, but the walk looks at its ancestors only.
    EXPECT_TRUE(m_tree.NoAncestorHidden(m_b));

    EXPECT_FALSE(m_tree.CanRestrict(m_tree.GetRootItem()));
    EXPECT_TRUE(m_tree.CanRestrict(m_b));
    EXPECT_FALSE(m_tree.CanLock(m_b)); // own values
    EXPECT_FALSE(m_tree.CanLock(m_a)); // restricted items below
    EditData(m_v).EnsurePwList().SetPassword(0, u"pw", 1);
    EXPECT_FALSE(m_tree.CanLock(m_v)); // VV is restricted
    // Removes the value that stood in the way; the computation after it brings the effective
    // values in line before the next questions.
    EditData(m_vv).ClearAll();
    Compute(0);
    EXPECT_TRUE(m_tree.CanLock(m_v)); // its own passwords are being edited
    EXPECT_FALSE(m_tree.CanLock(m_vv));
    // VV lies below the locked V, so it can be neither restricted nor locked; V itself can still
    // be locked but not restricted.
    EXPECT_FALSE(m_tree.CanRestrict(m_vv));
    EXPECT_FALSE(m_tree.CanRestrict(m_v));
    EXPECT_EQ(m_tree.FindLockedAncestor(m_vv), m_v);
}

TEST_F(InheritanceTest, PerUserOperations)
{
    // Three items get an entry for user 3, and V also gets a password. This is what the copy, the
    // removal and the change of id work on.
    EditData(m_a).SetUserAttr(3, 2, 2);
    EditData(m_b).SetUserAttr(3, 1, 0);
    EditData(m_v).SetUserAttr(3, 3, 3);
    EditData(m_v).EnsurePwList().SetPassword(0, u"pw", 1);

    // Null again means the whole tree. The entries of user 3 are copied to user 4 and stay where
    // they are, as the removal below relies on.
    m_tree.CopyUserAttributes(nullptr, 3, 4);
    EXPECT_EQ(m_b->Data().GetUserAttr(4), (AttrPair{1, 0}));
    EXPECT_EQ(m_v->Data().GetUserAttr(4), (AttrPair{3, 3})); // passwords included

    // Three items have an entry for user 3 but the count is 2: A and B lose theirs, and V, the one
    // with a password, is passed over.
    EXPECT_EQ(m_tree.RemoveUserAttributes(nullptr, 3, true), 2); // V keeps its values
    EXPECT_EQ(m_v->Data().GetUserAttr(3), (AttrPair{3, 3}));
    EXPECT_EQ(m_a->Data().GetUserAttr(3), (AttrPair{}));
    // Started at A, this call clears A alone and counts 1; B below it still has its entry for user
    // 4.
    EXPECT_EQ(m_tree.RemoveUserAttributes(m_a, 4, false), 1);
    EXPECT_EQ(m_b->Data().GetUserAttr(4), (AttrPair{1, 0}));

    // The entry moves from one id to the other: afterwards user 9 has the (1,0) and user 4 has
    // nothing.
    m_tree.ReplaceUserId(nullptr, 4, 9);
    EXPECT_EQ(m_b->Data().GetUserAttr(9), (AttrPair{1, 0}));
    EXPECT_EQ(m_b->Data().GetUserAttr(4), (AttrPair{}));

    // Copying onto the current user recomputes the tree.
    m_users.SetCurrentUser(7);
    // B's entry for user 3 was removed above, so it is set anew to have something to copy.
    EditData(m_b).SetUserAttr(3, 3, 0);
    m_tree.CopyUserAttributes(nullptr, 3, 7);
    // No computation is called for here. The access of 3 can have reached BB only if the copy
    // itself recomputed the tree for user 7.
    EXPECT_EQ(Effective(m_bb), (AttrPair{3, 1}));
}

TEST_F(FolderTreeTest, SubtreeHasSettings)
{
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    FolderNode* c = Path(QStringLiteral("C:"));
    FolderNode* users = Path(QStringLiteral("C:\\Users"));
    FolderNode* admin = Path(QStringLiteral("C:\\Users\\Admin"));
    FolderNode* windows = Path(QStringLiteral("C:\\Windows"));
    EXPECT_FALSE(m_tree.SubtreeHasSettings(c)); // untouched presets only

    FolderNode* documents = m_tree.FindItemByPath(QStringLiteral("C:\\Users\\Admin\\Documents"), true);
    ASSERT_NE(documents, nullptr);
    // The file item has no attributes. Its presence alone counts as a setting, for Documents and
    // for each folder above it.
    m_tree.InsertFileItem(documents, FolderInsertPos::AtLast(), QStringLiteral("x.doc"));
    for (FolderNode* n : {c, users, admin, documents})
        EXPECT_TRUE(m_tree.SubtreeHasSettings(n)) << m_tree.GetItemPath(n).toStdString();
    EXPECT_FALSE(m_tree.SubtreeHasSettings(windows));

    EditData(windows).SetUserAttr(2, 0, 3); // a per-user entry on a preset
    EXPECT_TRUE(m_tree.SubtreeHasSettings(windows));
    // Clearing both values must leave no trace, or the check after the next change could pass
    // because of the old entry.
    EditData(windows).SetUserAttr(2, 0, 0);
    EditData(windows).SetUserAttr(0, 2, 1); // the preset changed
    EXPECT_TRUE(m_tree.SubtreeHasSettings(windows));
    // Puts back the preset's own pair, (1,1). The answer turns to false again, so what counts is
    // the difference from the preset and not the fact of a write.
    EditData(windows).SetUserAttr(0, 1, 1);
    EXPECT_FALSE(m_tree.SubtreeHasSettings(windows));
    EditData(windows).SetLegacyLock(5);
    // The lock comes with a set that holds no password, and the folder still counts as having
    // settings.
    EditData(windows).EnsurePwList();
    EXPECT_TRUE(m_tree.SubtreeHasSettings(windows));

    m_fs.AddShare(QStringLiteral("\\\\nas\\data"));
    // The location has no attributes, but like a file item it counts by being in the tree.
    m_tree.AddNetworkRoot(QStringLiteral("\\\\nas\\data"));
    EXPECT_TRUE(m_tree.SubtreeHasSettings(m_tree.FindItemByPath(QStringLiteral("\\\\nas\\data"), false)));
}

TEST_F(FolderTreeTest, PasswordWalksOnASmallTree)
{
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    FolderPwExportList none;
    m_tree.ExportPasswordSets(none);
    EXPECT_TRUE(none.empty());

    FolderNode* users = Path(QStringLiteral("C:\\Users"));
    FolderNode* admin = Path(QStringLiteral("C:\\Users\\Admin"));
    FolderNode* pf = Path(QStringLiteral("C:\\Program Files"));
    FolderNode* windows = Path(QStringLiteral("C:\\Windows"));
    EditData(admin).EnsurePwList().SetPassword(0, u"one", FOLDER_PW_ANY_LOCAL_USER);
    EditData(admin).GetPwList()->SetPassword(1, u"two", FOLDER_PW_ANY_NETWORK_USER);
    // Users gets a lock without any set, Program Files a lock beside a password, and Windows a
    // lock beside an empty set. The promotion further down has to tell these three apart.
    EditData(users).SetLegacyLock(0x1234); // only a legacy lock
    EditData(pf).SetLegacyLock(0x77);
    EditData(pf).EnsurePwList().SetPassword(0, u"kept", FOLDER_PW_READ_ONLY);
    EditData(windows).SetLegacyLock(0x99);
    EditData(windows).EnsurePwList(); // an empty set

    FolderPwExportList out;
    m_tree.ExportPasswordSets(out);
    // Stops the test when the number is wrong, as the checks that follow index up to the fourth
    // element.
    ASSERT_EQ(out.size(), 4u);
    // Depth first, a folder before what lies below it, children in tree order.
    EXPECT_EQ(out[0]->m_path, "C:\\Program Files");
    EXPECT_EQ(out[1]->m_path, "C:\\Users");
    EXPECT_EQ(out[2]->m_path, "C:\\Users\\Admin");
    EXPECT_EQ(out[3]->m_path, "C:\\Windows");
    EXPECT_EQ(out[1]->m_legacyLock, 0x1234u);
    // The export carries the lock over although the folder has no password. Its set is empty, and
    // reading the first entry still gives an object, with nothing in it.
    EXPECT_EQ(out[1]->m_pwList.GetCount(), 0u);
    EXPECT_TRUE(out[1]->m_pwList.GetEntry(0)->IsZero());
    EXPECT_EQ(out[2]->m_pwList.GetCount(), 2u);
    EXPECT_EQ(out[2]->m_pwList.GetEntry(1)->GetText(), u"two");

    // Turns a lock into a password entry where no password exists. Users and Windows get one entry
    // each, and Program Files keeps its text and flags.
    m_tree.PromoteLegacyLocks();
    EXPECT_EQ(users->Data().GetPwList()->GetCount(), 1u);
    EXPECT_EQ(users->Data().GetPwList()->GetEntry(0)->GetFlags(), FOLDER_PW_ANY_LOCAL_USER);
    EXPECT_EQ(users->Data().GetPwList()->GetEntry(0)->GetHash(), FolderPwHash{});
    EXPECT_EQ(windows->Data().GetPwList()->GetCount(), 1u);
    EXPECT_EQ(pf->Data().GetPwList()->GetCount(), 1u); // unchanged
    EXPECT_EQ(pf->Data().GetPwList()->GetEntry(0)->GetText(), u"kept");
    EXPECT_EQ(pf->Data().GetPwList()->GetEntry(0)->GetFlags(), FOLDER_PW_READ_ONLY);
}

TEST_F(FolderTreeTest, ListRowsLeaveOutUntouchedHomePresetsAndPlainItems)
{
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    FolderNode* home = Path(m_host.m_home);
    FolderNode* users = Path(QStringLiteral("C:\\Users"));
    // Fills the effective values for user 0 before rows are collected, so that an item's own
    // values can be compared with what it inherits.
    m_tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    // Collects the paths of one of the two lists: true gives the locked folders, false the
    // restricted ones.
    auto paths = [&](bool locked) {
        QStringList out;
        for (const FolderListRow& r : m_tree.CollectListRows(locked, 0xFFFF))
            out.append(r.m_path);
        return out;
    };
    // Only presets: the home and working folders (2,1) are no rows, and items
    // whose own values equal what they inherit are none either.
    EXPECT_TRUE(paths(false).isEmpty());
    EXPECT_TRUE(paths(true).isEmpty());

    EditData(home).SetUserAttr(4, 0, 3); // a per-user entry of another user
    // The pair (1,1) is the same as the folder's preset, yet it makes a row, because it is an
    // entry for one user and not an untouched preset.
    EditData(users).SetUserAttr(6, 1, 1);
    EXPECT_EQ(paths(false), QStringList({"C:\\Program Files\\Quorvanta", "C:\\Users"}));

    EditData(home).EnsurePwList().SetPassword(0, u"pw", 1);
    // The password moves the home folder from one list to the other; it is not shown in both,
    // although its entry for user 4 is still there.
    EXPECT_EQ(paths(true), QStringList({"C:\\Program Files\\Quorvanta"}));
    EXPECT_EQ(paths(false), QStringList({"C:\\Users"}));
}

TEST_F(FolderTreeTest, CollectUsersWithAttributes)
{
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    UserList list;
    list.AppendUser(1, QStringLiteral("PC\\ann"));
    list.AppendUser(2, QStringLiteral("PC\\bob"));
    EditData(m_tree.GetRootItem()).SetUserAttr(2, 1, 1);
    // Id 9 has no record in the list and also lies beyond the three slots of the vector below, so
    // it must be passed over without a write.
    EditData(Path(QStringLiteral("C:\\Windows\\System32"))).SetUserAttr(9, 3, 3); // not in the list
    const UserRecord sentinel;
    // The slots start out pointing at a marker record instead of null, so a slot that was written,
    // even with null, can be told from one left alone.
    std::vector<const UserRecord*> users(3, &sentinel);
    m_tree.CollectUsersWithAttributes(list, users);
    EXPECT_EQ(users[0], &sentinel);
    // Ann is in the list but has no entry in the tree, so her slot keeps the marker.
    EXPECT_EQ(users[1], &sentinel);
    EXPECT_EQ(users[2], list.FindUser(2));
}

TEST_F(FolderTreeTest, NothingReachedDuringAFillCanDeleteItems)
{
    m_fs.AddFolder(QStringLiteral("C:\\Big\\One"));
    m_fs.AddFolder(QStringLiteral("C:\\Big\\Two"));
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    FolderNode* big = Path(QStringLiteral("C:\\Big"));
    ASSERT_NE(big, nullptr);
    int refused = 0;
    std::vector<std::pair<int, int>> notices;
    // Runs from the begin notice of the insert, while Big is being filled. Each call that is
    // turned away adds one to the count.
    m_observer.m_onInsert = [&](FolderNode* parent, int first, int last) {
        notices.emplace_back(first, last);
        refused += !m_tree.DeleteItem(parent);
        refused += !m_tree.ResetTree(nullptr);
        refused += !m_tree.DeleteAllItems();
        // The folder is already being filled, and a second fill inside the first would insert the
        // same rows twice; null is the refusal.
        refused += m_tree.FillChildren(parent) == nullptr; // no second fill of the same folder
    };
    m_tree.ExpandItem(big);
    // The hook refers to local variables of this test, while the observer belongs to the fixture
    // and outlives them.
    m_observer.m_onInsert = nullptr;
    // The folder's level comes in one notice, for both rows.
    EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{0, 1}}));
    // One notice with four calls in it gives 4. A level announced row by row would have given
    // more.
    EXPECT_EQ(refused, 4);
    EXPECT_EQ(ChildNames(big), QStringList({"One", "Two"}));
    EXPECT_EQ(Path(QStringLiteral("C:\\Big\\Two")), big->Child(1));

    // Outside a fill the same calls work, in begin/end pairs.
    EXPECT_TRUE(m_tree.DeleteItem(big));
    EXPECT_EQ(Path(QStringLiteral("C:\\Big")), nullptr);
    // Big goes together with its two children in a single notice.
    EXPECT_EQ(m_observer.m_removes, 1);
    EXPECT_EQ(m_observer.m_open, 0);
}

TEST_F(FolderTreeTest, PathsAndComponents)
{
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    FolderNode* c = Path(QStringLiteral("C:"));
    FolderNode* sys = Path(QStringLiteral("C:\\Windows\\System32"));
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(m_tree.GetItemPathComponent(m_tree.GetRootItem()), "");
    EXPECT_EQ(m_tree.GetItemPathComponent(c), "C:");
    EXPECT_EQ(m_tree.GetItemPathComponent(sys), "System32");
    EXPECT_EQ(m_tree.GetItemPath(sys), "C:\\Windows\\System32");
    EXPECT_EQ(m_tree.BuildItemFullPath(sys), "C:\\Windows\\System32");
    // Finds a direct child and ignores case; the result is the same node that System32 has as its
    // parent.
    EXPECT_EQ(m_tree.FindChildByName(c, QStringLiteral("wINDOWS")), sys->Parent());

    // Paths are cut to fit a MAX_PATH buffer.
    FolderNode* deep = sys;
    // "C:\Windows\System32" has 19 characters, and each of the 30 levels adds a separator and 9
    // letters: 19 + 300 = 319, well past the limit.
    for (int i = 0; i < 30; ++i)
        deep = m_tree.InsertFolderItem(deep, FolderInsertPos::AtLast(), QString(9, QChar(u'a' + i % 26)));
    // MAX_PATH is 260 and includes the closing null, which leaves 259 characters. Both ways of
    // building the path must cut at the same length.
    EXPECT_EQ(m_tree.GetItemPath(deep).size(), 259);
    EXPECT_EQ(m_tree.BuildItemFullPath(deep).size(), 259);
}

} // namespace
