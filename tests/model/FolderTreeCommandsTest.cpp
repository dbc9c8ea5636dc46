// What the folder tree's commands do to the tree and the disk: renames,
// added and removed file items, added network locations, the compact
// view's expansions and what opening an item shows.
#include "model/FolderTreeCommands.h"
#include "model/FolderTree.h"
#include "platform/MemWinFs.h"
#include "support/FolderTreeTestAccess.h"

#include <gtest/gtest.h>

namespace {

// The commands change the disk and the tree together, so the fixture holds both and the tests
// compare the two after a call.
class FolderTreeCommandsTest : public ::testing::Test {
protected:
    // Folders and files go onto the disk first and the reset comes last, because the reset is what
    // reads the disk into the tree. RenameOnDisk also calls this by hand for each row; there a
    // failed ASSERT would leave only SetUp, and the loop would go on.
    void SetUp() override
    {
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Reports"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Other"));
        m_fs.AddFile(QStringLiteral("C:\\Data\\a.txt"));
        m_fs.AddFile(QStringLiteral("C:\\Data\\b.txt"));
        ASSERT_TRUE(m_tree.ResetTree(nullptr));
    }
    // Passing true lets the lookup fill folders from the disk on its way, so a call may add items
    // to the tree. The result is null for a folder the disk does not have.
    FolderNode* Item(const QString& path) { return m_tree.FindItemByPath(path, true); }
    QStringList ChildNames(FolderNode* item)
    {
        QStringList names;
        for (FolderNode* c : item->Children())
            names << c->Data().GetName();
        return names;
    }

    // Must stay declared before the tree, which takes it as a constructor argument: members are
    // built in this order and destroyed in reverse, so the disk outlives the tree.
    MemWinFs m_fs;
    FolderTree m_tree{m_fs};
};

TEST_F(FolderTreeCommandsTest, RenameOnDisk)
{
    struct Case {
        const char* item;
        const char* typed;
        RenameResult result;
        const char* onDisk; // the entry that exists afterwards
        // Also null for the rename that changes only the case, since on Windows both spellings
        // name the same entry.
        const char* gone;   // the entry that no longer exists, or null
    };
    const QString longName(240, u'x');
    // Only the identical spelling counts as SameName; "REPORTS" is a real rename. The device rows
    // turn on the part before the first point: "lpt9.a.b" has the base name lpt9 and is refused,
    // "COM10.x" has COM10, which is longer than a device name, and passes.
    const Case cases[] = {
        {"C:\\Data\\Reports", "Reports", RenameResult::SameName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "REPORTS", RenameResult::Renamed, "C:\\Data\\REPORTS", nullptr},
        {"C:\\Data\\Reports", "Year 2025", RenameResult::Renamed, "C:\\Data\\Year 2025", "C:\\Data\\Reports"},
        {"C:\\Data\\Reports", "a?b", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        // Names Windows would not give a new entry: devices, with or without
        // an extension, and a point or blank at the end.
        {"C:\\Data\\Reports", "con", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "Nul.txt", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "COM1", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "lpt9.a.b", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "tail. ", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "tail.", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "tail ", RenameResult::InvalidName, "C:\\Data\\Reports", nullptr},
        // Only the whole base name is a device.
        {"C:\\Data\\Reports", "console", RenameResult::Renamed, "C:\\Data\\console", "C:\\Data\\Reports"},
        {"C:\\Data\\Reports", "COM10.x", RenameResult::Renamed, "C:\\Data\\COM10.x", "C:\\Data\\Reports"},
        // A sibling's name: refused, nothing replaced.
        {"C:\\Data\\Reports", "Other", RenameResult::Failed, "C:\\Data\\Reports", nullptr},
        {"C:\\Data\\Reports", "gone", RenameResult::Renamed, "C:\\Data\\gone", "C:\\Data\\Reports"},
    };
    for (const Case& c : cases) {
        // Puts Reports back after a row that renamed it and rebuilds the tree, so the item has to
        // be looked up after this call and not before the loop.
        SetUp();
        FolderNode* item = Item(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        const RenameResult r = RenameItemOnDisk(m_tree, m_fs, item, QString::fromLatin1(c.typed));
        EXPECT_EQ(r, c.result) << c.typed;
        EXPECT_TRUE(m_fs.FolderExists(QString::fromLatin1(c.onDisk))) << c.typed;
        // A null here would turn into an empty path, so rows without a vanished entry skip the
        // check.
        if (c.gone) {
            EXPECT_FALSE(m_fs.Exists(QString::fromLatin1(c.gone))) << c.typed;
        }
        // SameName belongs with Renamed because the typed text then equals the name the item
        // already has; in both cases the item must show what was typed.
        const bool renamed = r == RenameResult::Renamed || r == RenameResult::SameName;
        // The node fetched before the command is read again afterwards: a rename changes the name
        // in place, and a refused one leaves "Reports".
        EXPECT_EQ(item->Data().GetName(), renamed ? QString::fromLatin1(c.typed) : QStringLiteral("Reports"))
            << c.typed;
    }
    // The sibling kept its own entry.
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data\\Other")));
}

TEST_F(FolderTreeCommandsTest, RenameOfAFileItemAndAPathPastTheLimit)
{
    AddFilesResult added = AddFileItems(m_tree, {QStringLiteral("C:\\Data\\a.txt")});
    // Stops the test here, as the pointer is used in the lines that follow.
    ASSERT_NE(added.lastInserted, nullptr);
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, added.lastInserted, QStringLiteral("c.txt")), RenameResult::Renamed);
    EXPECT_TRUE(m_fs.FileExists(QStringLiteral("C:\\Data\\c.txt")));
    // The item's path follows from its parent and its new name, so it changes with the rename.
    EXPECT_EQ(m_tree.GetItemPath(added.lastInserted), "C:\\Data\\c.txt");
    // Onto another file: refused, b.txt stays.
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, added.lastInserted, QStringLiteral("b.txt")), RenameResult::Failed);
    EXPECT_TRUE(m_fs.FileExists(QStringLiteral("C:\\Data\\c.txt")));

    // "C:\Data\" is 8 characters: 251 more make 259 (kept), 252 make 260.
    FolderNode* reports = Item(QStringLiteral("C:\\Data\\Reports"));
    // The name that is too long goes first. Had it been cut to fit, the rename would have
    // succeeded and Reports would be missing from the disk in the next check.
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, reports, QString(252, u'r')), RenameResult::Failed);
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data\\Reports")));
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, reports, QString(251, u'r')), RenameResult::Renamed);
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data\\") + QString(251, u'r')));
}

TEST_F(FolderTreeCommandsTest, TheQuestionComesOnlyForARealRenameOfASubtreeWithSettings)
{
    // Both items are fetched before the first rename, since the paths used to find them stop being
    // valid. The nodes themselves stay usable throughout.
    FolderNode* data = Item(QStringLiteral("C:\\Data"));
    FolderNode* reports = Item(QStringLiteral("C:\\Data\\Reports"));
    int asked = 0;
    // Counts its calls as well as declining, so the test can tell a rename that was never put to
    // the user from one that was refused.
    auto no = [&] {
        ++asked;
        return false;
    };
    // No settings below: not asked.
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, reports, QStringLiteral("R2"), no), RenameResult::Renamed);
    EXPECT_EQ(asked, 0);
    // Gives Reports a hidden entry for user 0. That makes it a setting below Data, which is the
    // item renamed next.
    m_tree.SetUserAttr(reports, 0, 0, 3);
    // Settings below the folder: asked, No changes nothing.
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, data, QStringLiteral("Data2"), no), RenameResult::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data")));
    EXPECT_EQ(data->Data().GetName(), "Data");
    // The same name: the disk is not touched, nothing to ask.
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, data, QStringLiteral("Data"), no), RenameResult::SameName);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(RenameItemOnDisk(m_tree, m_fs, data, QStringLiteral("Data2"), [] { return true; }),
              RenameResult::Renamed);
    // Only Data was renamed in this step, yet the path below it shows both changes: Data2 from
    // here and R2 from the first rename.
    EXPECT_EQ(m_tree.GetItemPath(reports), "C:\\Data2\\R2");
}

TEST_F(FolderTreeCommandsTest, AddFilesInNameOrderSkippingWhatIsListed)
{
    // The first entry names the folder and the rest are bare file names; a single full path, as
    // used further down, is the other accepted form. The names are given out of order on purpose.
    const AddFilesResult r =
        AddFileItems(m_tree, {QStringLiteral("C:\\Data\\"), QStringLiteral("b.txt"), QStringLiteral("a.txt")});
    ASSERT_TRUE(r.ok);
    FolderNode* data = Item(QStringLiteral("C:\\Data"));
    EXPECT_EQ(r.folder, data);
    EXPECT_EQ(r.inserted, 2);
    // The last one inserted follows the order of the request, b.txt and then a.txt, and not the
    // row in the tree, where b.txt comes last.
    EXPECT_EQ(r.lastInserted->Data().GetName(), "a.txt");
    EXPECT_EQ(ChildNames(data), (QStringList{"Other", "Reports", "a.txt", "b.txt"}));
    EXPECT_TRUE(r.lastInserted->Data().IsFile());
    EXPECT_EQ(data->HasChildrenFlag(), 1);

    // Again: nothing added, still a success.
    const AddFilesResult again = AddFileItems(m_tree, {QStringLiteral("C:\\Data\\b.txt")});
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.inserted, 0);
    // A successful call can therefore return a null item, and callers must test the pointer as
    // well as ok.
    EXPECT_EQ(again.lastInserted, nullptr);
    EXPECT_EQ(data->ChildCount(), 4);

    // A folder that is not there has no item.
    EXPECT_FALSE(AddFileItems(m_tree, {QStringLiteral("C:\\Missing\\x.txt")}).ok);
    EXPECT_FALSE(AddFileItems(m_tree, {}).ok);
}

TEST_F(FolderTreeCommandsTest, ANameWhosePathPassesTheLimitIsSkippedNotCut)
{
    // "C:\Data\" + 251 characters is 259: kept; one more would be cut.
    const QString fits(251, u'f');
    const QString tooLong(252, u'g');
    // The folder comes without its separator here, yet the separator still counts towards the 8
    // characters. The name that is too long stands before the others, so giving up at it would
    // lose both names that fit.
    const AddFilesResult r = AddFileItems(m_tree, {QStringLiteral("C:\\Data"), tooLong, fits, QStringLiteral("c.txt")});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.inserted, 2);
    EXPECT_EQ(r.skippedTooLong, 1);
    FolderNode* data = Item(QStringLiteral("C:\\Data"));
    EXPECT_NE(m_tree.FindChildByName(data, fits), nullptr);
    // Cutting 8 + 252 characters to 259 would leave the first 251 of the name, so this looks for
    // exactly the item a cut would have made.
    EXPECT_EQ(m_tree.FindChildByName(data, tooLong.left(251)), nullptr);
}

TEST_F(FolderTreeCommandsTest, RemovingAFileChoosesNextPreviousOrParent)
{
    AddFileItems(m_tree, {QStringLiteral("C:\\Data\\Reports"), QStringLiteral("1.txt"), QStringLiteral("2.txt"),
                          QStringLiteral("3.txt")});
    FolderNode* reports = Item(QStringLiteral("C:\\Data\\Reports"));
    // Looks the file up by name at the moment of use, because each removal takes a node out of the
    // tree. The expected neighbour is a node that stays, so the order in which EXPECT_EQ evaluates
    // its two sides does not matter.
    auto file = [&](const char* n) { return m_tree.FindChildByName(reports, QString::fromLatin1(n)); };
    // Middle: the next one.
    EXPECT_EQ(RemoveFileItem(m_tree, file("2.txt")), file("3.txt"));
    // Last: the previous one.
    EXPECT_EQ(RemoveFileItem(m_tree, file("3.txt")), file("1.txt"));
    // One file, 1.txt, is still left, so the flag must not go yet.
    EXPECT_EQ(reports->HasChildrenFlag(), 1);
    // Only: the parent, whose children flag goes.
    EXPECT_EQ(RemoveFileItem(m_tree, file("1.txt")), reports);
    EXPECT_EQ(reports->ChildCount(), 0);
    EXPECT_EQ(reports->HasChildrenFlag(), 0);
    EXPECT_EQ(RemoveFileItem(m_tree, nullptr), nullptr);
}

TEST_F(FolderTreeCommandsTest, EveryItemOfTheNetworkKindIsANetworkLocation)
{
    m_fs.AddShare(QStringLiteral("\\\\srv\\share"));
    m_fs.AddFolder(QStringLiteral("\\\\srv\\share\\Docs"));
    m_fs.AddShare(QStringLiteral("\\\\srv\\mapped"));
    m_fs.MapNetworkDrive(u'N', QStringLiteral("\\\\srv\\mapped"));
    // The share and the mapped drive were added after SetUp had built the tree, so it is built
    // again.
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    FolderNode* share = Item(QStringLiteral("\\\\srv\\share"));
    FolderNode* drive = Item(QStringLiteral("N:"));
    ASSERT_NE(share, nullptr);
    ASSERT_NE(drive, nullptr);
    // A mapped letter has the same kind as a share given by its UNC name, and IsNetworkLocation
    // answers alike for both.
    EXPECT_EQ(drive->Data().GetKind(), FOLDER_KIND_NETWORK);
    EXPECT_TRUE(IsNetworkLocation(share));
    EXPECT_TRUE(IsNetworkLocation(drive));
    EXPECT_FALSE(IsNetworkLocation(m_tree.GetRootItem()));
    EXPECT_FALSE(IsNetworkLocation(Item(QStringLiteral("C:"))));
    EXPECT_FALSE(IsNetworkLocation(Item(QStringLiteral("C:\\Data"))));
    // A folder inside a share is not itself a network location; only the share at the top is.
    EXPECT_FALSE(IsNetworkLocation(Item(QStringLiteral("\\\\srv\\share\\Docs"))));
}

TEST_F(FolderTreeCommandsTest, CompactExpandsExactlyTheParentsOfWhatCarriesSettings)
{
    m_fs.AddDrive(u'D');
    m_fs.AddFolder(QStringLiteral("D:\\X\\Y"));
    m_fs.AddFile(QStringLiteral("C:\\A\\B\\f.txt"));
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    // The presets of the standard folders carry nothing of their own.
    std::vector<FolderNode*> none = CompactExpansions(m_tree);
    // Being listed is enough for a file item: no attribute is set on it, and still its parents are
    // to be expanded.
    AddFileItems(m_tree, {QStringLiteral("C:\\A\\B\\f.txt")});
    FolderNode* x = Item(QStringLiteral("D:\\X"));
    m_tree.SetUserAttr(x, 0, 2, 0);
    // Called for its side effect: it puts Y below X, so X has a child that carries no settings and
    // must stay collapsed.
    Item(QStringLiteral("D:\\X\\Y"));
    QStringList paths;
    for (FolderNode* n : CompactExpansions(m_tree))
        paths << m_tree.GetItemPath(n);
    // Parents come before children. The file opens the root, C:, A and B; the setting on X opens
    // D: but not X itself, since an item is opened for what lies below it.
    EXPECT_EQ(paths, (QStringList{"", "C:", "C:\\A", "C:\\A\\B", "D:"})) << paths.join(u'|').toStdString();
    EXPECT_TRUE(none.empty());
}

TEST_F(FolderTreeCommandsTest, OpeningShowsAFolderOrSelectsTheRest)
{
    AddFileItems(m_tree, {QStringLiteral("C:\\Data\\a.txt")});
    // Fetched while the folder still exists, as the lookup reads the disk. Removing the folder
    // afterwards leaves an item in the tree with nothing behind it.
    FolderNode* gone = Item(QStringLiteral("C:\\Data\\Other"));
    m_fs.RemoveFolder(QStringLiteral("C:\\Data\\Other"));
    struct Case {
        FolderNode* item;
        const char* path;
        bool select;
    };
    // A folder that exists is shown itself, while a file and the vanished folder ask for
    // selection. The root has an empty path and nothing to select.
    const Case cases[] = {
        {Item(QStringLiteral("C:\\Data")), "C:\\Data", false},
        {m_tree.FindChildByName(Item(QStringLiteral("C:\\Data")), QStringLiteral("a.txt")), "C:\\Data\\a.txt", true},
        {gone, "C:\\Data\\Other", true},
        {m_tree.GetRootItem(), "", false},
    };
    for (const Case& c : cases) {
        const OpenTarget t = OpenTargetOf(m_tree, c.item);
        EXPECT_EQ(t.path, QString::fromLatin1(c.path));
        EXPECT_EQ(t.select, c.select) << c.path;
    }
}

} // namespace
