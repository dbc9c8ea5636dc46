// The folder tree as a Qt item model: structure under QAbstractItemModelTester,
// the display roles, fetching from the disk and the root's re-sort.
#include "views/FolderTreeModel.h"
#include "model/FolderTree.h"
#include "model/UserList.h"
#include "platform/MemWinFs.h"
#include "support/FolderTreeTestAccess.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTreeView>

namespace {

// Overrides nothing, so whatever the tree reports to its host is handled by the defaults of
// FolderTreeHost.
class Host : public FolderTreeHost {
public:
};

// The tests drive one tree over an in-memory file system and look at it through the model. The
// model tester stays attached throughout, so any structural change a test makes on the tree is
// also checked for consistent model signals. GoogleTest builds a new fixture per test, so edits
// don't carry over.
class FolderTreeModelTest : public ::testing::Test {
protected:
    // The model and its tester already exist when this runs, so the first fill of the tree passes
    // through them as well. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Reports\\2024"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Empty"));
        m_fs.AddFolder(QStringLiteral("C:\\Leaf"));
        m_fs.AddDrive(u'D', DRIVE_CDROM);
        m_fs.AddDrive(u'E', DRIVE_REMOVABLE);
        m_fs.AddDrive(u'R', DRIVE_RAMDISK);
        // This only makes the share exist on the file system. A test that needs it as a location
        // under the root calls AddNetworkRoot itself.
        m_fs.AddShare(QStringLiteral("\\\\srv\\docs"));
        m_fs.AddFolder(QStringLiteral("\\\\srv\\docs\\Plans"));
        ASSERT_TRUE(m_tree.ResetTree(nullptr));
    }
    FolderNode* Item(const char* path) { return m_tree.FindItemByPath(QString::fromLatin1(path), true); }
    // A role without a value reads as 0 here and in State, because toInt on an invalid QVariant
    // gives 0.
    int Icon(FolderNode* n) { return m_model.data(m_model.IndexOf(n), FolderTreeModel::IconIndexRole).toInt(); }
    int State(FolderNode* n) { return m_model.data(m_model.IndexOf(n), FolderTreeModel::StateImageRole).toInt(); }
    // A row without a font counts as not bold, so the model need not supply one for ordinary rows.
    bool Bold(FolderNode* n)
    {
        const QVariant f = m_model.data(m_model.IndexOf(n), Qt::FontRole);
        return f.isValid() && f.value<QFont>().bold();
    }
    // Attributes changed through EditData are checked after this call, which works out the
    // effective values for the current user.
    void Recompute() { m_tree.ComputeEffectiveAttributes(nullptr, m_users.GetCurrentUser(), 0, 0); }

    MemWinFs m_fs;
    Host m_host;
    UserList m_users;
    // Declaration order matters from here on: the tree takes the file system, host and users, the
    // model takes the tree, and the tester takes the model. Members are built in this order and
    // destroyed in reverse, so nothing outlives what it refers to.
    FolderTree m_tree{m_fs, &m_host, &m_users};
    FolderTreeModel m_model{m_tree};
    // In Fatal mode a broken model rule ends the whole test process instead of failing a single
    // expectation.
    QAbstractItemModelTester m_tester{&m_model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(FolderTreeModelTest, StructureFollowsTheTreeThroughResetFetchInsertRemoveAndResort)
{
    ASSERT_EQ(m_model.rowCount(), 1);
    const QModelIndex root = m_model.index(0, 0);
    EXPECT_EQ(FolderTreeModel::NodeOf(root), m_tree.GetRootItem());
    EXPECT_EQ(m_model.data(root).toString(), " Quorvanta ");
    EXPECT_EQ(m_model.rowCount(root), m_tree.GetRootItem()->ChildCount());

    // Fetch: C:\Data was filled at reset only along the way it was reached?
    // Its first level is there; Reports is not filled yet.
    FolderNode* reports = Item("C:\\Data\\Reports");
    ASSERT_NE(reports, nullptr);
    // A plain index, not a persistent one. It may be reused below because the inserts and the
    // removal happen under Reports and leave its own row alone; it is not used after the re-sort
    // or the reset.
    const QModelIndex ri = m_model.IndexOf(reports);
    if (reports->ChildCount() == 0) {
        EXPECT_TRUE(m_model.canFetchMore(ri));
        QSignalSpy inserted(&m_model, &QAbstractItemModel::rowsInserted);
        m_model.fetchMore(ri);
        EXPECT_EQ(inserted.count(), 1); // one insert for the whole level
    }
    EXPECT_FALSE(m_model.canFetchMore(ri));
    EXPECT_EQ(m_model.rowCount(ri), 1);
    EXPECT_EQ(m_model.data(m_model.index(0, 0, ri)).toString(), "2024");

    // Insert and remove.
    FolderNode* file = m_tree.InsertFileItem(reports, FolderInsertPos::AtLast(), QStringLiteral("a.txt"));
    EXPECT_EQ(m_model.rowCount(ri), 2);
    EXPECT_EQ(m_model.parent(m_model.IndexOf(file)), ri);
    ASSERT_TRUE(m_tree.DeleteItem(file));
    EXPECT_EQ(m_model.rowCount(ri), 1);

    // Re-sort: a network location goes after the drives.
    m_tree.AddNetworkRoot(QStringLiteral("\\\\srv\\docs"));
    FolderNode* rootNode = m_tree.GetRootItem();
    EXPECT_EQ(m_model.data(m_model.index(rootNode->ChildCount() - 1, 0, root)).toString(), "\\\\srv\\docs");

    // Reset again.
    QSignalSpy resets(&m_model, &QAbstractItemModel::modelReset);
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(m_model.rowCount(), 1);
}

TEST_F(FolderTreeModelTest, AFolderFilledEmptyLosesItsButton)
{
    FolderNode* empty = Item("C:\\Data\\Empty");
    ASSERT_NE(empty, nullptr);
    const QModelIndex idx = m_model.IndexOf(empty);
    // Claims children before the disk has been read, which gives the row its expand button. The
    // fetch then finds no subfolder and withdraws the claim. No row is inserted in that case, so
    // dataChanged on the folder is what tells a view to repaint.
    m_tree.SetItemHasChildren(empty, 1);
    EXPECT_TRUE(m_model.hasChildren(idx));
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    m_model.fetchMore(idx);
    EXPECT_FALSE(m_model.hasChildren(idx));
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>(), idx);
}

TEST_F(FolderTreeModelTest, ASelectedDriveStaysSelectedAndExpandedAcrossANewNetworkLocation)
{
    QTreeView view;
    view.setModel(&m_model);
    FolderNode* cdrom = Item("D:");
    FolderNode* fixed = Item("C:");
    ASSERT_NE(cdrom, nullptr);
    view.expand(m_model.IndexOf(fixed));
    view.setCurrentIndex(m_model.IndexOf(cdrom));
    // The re-sort must carry the view's persistent indexes along. Handling it as a model reset
    // would drop both the current row and the expansion.
    m_tree.AddNetworkRoot(QStringLiteral("\\\\srv\\docs"));
    EXPECT_EQ(FolderTreeModel::NodeOf(view.currentIndex()), cdrom);
    EXPECT_EQ(view.currentIndex().row(), cdrom->Row());
    EXPECT_TRUE(view.isExpanded(m_model.IndexOf(fixed)));
    // A selected location moves down when a lower name arrives; the
    // selection and its expansion move with it.
    FolderNode* srv = Item("\\\\srv\\docs");
    view.setCurrentIndex(m_model.IndexOf(srv));
    view.expand(m_model.IndexOf(srv));
    const int before = srv->Row();
    // The new name sorts before the selected one, so if srv was at row 4, it is now at row 5. Node
    // and row are both checked, since an index could keep the old row number and point at another
    // node.
    m_tree.AddNetworkRoot(QStringLiteral("\\\\aaa\\x"));
    EXPECT_EQ(srv->Row(), before + 1);
    EXPECT_EQ(FolderTreeModel::NodeOf(view.currentIndex()), srv);
    EXPECT_EQ(view.currentIndex().row(), before + 1);
    EXPECT_TRUE(view.isExpanded(m_model.IndexOf(srv)));
}

// One expected row: the node to query and the icon, state and bold flag it must show. The text in
// what names the case when an expectation fails.
struct RoleCase {
    const char* what;
    FolderNode* node;
    int icon;
    int state;
    bool bold;
};

TEST_F(FolderTreeModelTest, RolesShowIconStateAndBoldOfTheEffectivePair)
{
    FolderNode* data = Item("C:\\Data");
    FolderNode* reports = Item("C:\\Data\\Reports");
    FolderNode* empty = Item("C:\\Data\\Empty");
    FolderNode* leaf = Item("C:\\Leaf");
    FolderNode* hiddenFile = m_tree.InsertFileItem(data, FolderInsertPos::AtLast(), QStringLiteral("h.txt"));
    FolderNode* visibleFile = m_tree.InsertFileItem(leaf, FolderInsertPos::AtLast(), QStringLiteral("v.txt"));
    // Bold marks a node's own values, not inherited ones. Data gets its own 2 and shows icon 1 in
    // bold; Reports inherits it and shows icon 2 without bold; Empty overrides it with 1 and shows
    // icon 0 in bold.
    EditData(data).SetUserAttr(0, 0, 2);  // empty
    EditData(empty).SetUserAttr(0, 0, 1); // own visible below an empty folder
    EditData(leaf).EnsurePwList();        // passwords
    // The file below inherits this read-only access: v.txt shows state 2 without bold, while the
    // folder, which also has passwords, shows state 5.
    EditData(leaf).SetUserAttr(0, 2, 0);
    m_tree.AddNetworkRoot(QStringLiteral("\\\\srv\\docs"));
    FolderNode* share = Item("\\\\srv\\docs");
    FolderNode* cdrom = Item("D:");
    FolderNode* removable = Item("E:");
    FolderNode* ram = Item("R:");
    FolderNode* fixed = Item("C:");
    Recompute();

    const RoleCase visible[] = {
        {"empty folder", data, 1, 1, true},
        {"child without own value", reports, 2, 1, false},
        {"child with own visible", empty, 0, 1, true},
        {"file below an empty folder", hiddenFile, 4, 1, false},
        {"visible file", visibleFile, 3, 2, false},
        {"passwords, read-only", leaf, 8, 5, true},
        {"root", m_tree.GetRootItem(), 9, 0, false},
        {"fixed drive", fixed, 6, 1, false},
        {"CD-ROM", cdrom, 7, 1, false},
        {"removable", removable, 10, 1, false},
        {"network location", share, 11, 1, false},
        {"RAM disk", ram, 6, 1, false},
    };
    for (const RoleCase& c : visible) {
        EXPECT_EQ(Icon(c.node), c.icon) << c.what;
        EXPECT_EQ(State(c.node), c.state) << c.what;
        EXPECT_EQ(Bold(c.node), c.bold) << c.what;
    }

    // Hidden drives and access changes, shown at once: the changed row
    // itself, or a subtree above it.
    QSignalSpy changed(&m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy subtrees(&m_model, &FolderTreeModel::subtreeChanged);
    for (FolderNode* n : {fixed, cdrom, removable, share})
        EditData(n).SetUserAttr(0, 3, 3);
    // Only the access value changes, from 2 to 3. The icon therefore stays 8 for the passwords,
    // while the state goes from 5 to 6.
    EditData(leaf).SetUserAttr(0, 3, 0);
    Recompute();
    const RoleCase hidden[] = {
        {"fixed drive hidden", fixed, 12, 3, true},   {"CD-ROM hidden", cdrom, 13, 3, true},
        {"removable hidden", removable, 14, 3, true}, {"network hidden", share, 15, 3, true},
        {"passwords, no access", leaf, 8, 6, true},
    };
    for (const RoleCase& c : hidden) {
        EXPECT_EQ(Icon(c.node), c.icon) << c.what;
        EXPECT_EQ(State(c.node), c.state) << c.what;
        EXPECT_EQ(Bold(c.node), c.bold) << c.what;
    }
    bool leafReported = false;
    for (const QList<QVariant>& args : changed) {
        const QModelIndex tl = args.at(0).value<QModelIndex>();
        const QModelIndex br = args.at(1).value<QModelIndex>();
        // A report covers the leaf if it has the same parent and its row range includes the leaf's
        // row; rows 0 to 2 cover a leaf at row 1, for example.
        if (tl.parent() == m_model.IndexOf(leaf).parent() && tl.row() <= leaf->Row() && leaf->Row() <= br.row())
            leafReported = true;
    }
    // Otherwise a subtree report must name an ancestor. The walk starts at the leaf's parent and
    // ends after the root, whose parent is null.
    for (const QList<QVariant>& args : subtrees)
        for (FolderNode* n = leaf->Parent(); n; n = n->Parent())
            if (FolderTreeModel::NodeOf(args.at(0).value<QModelIndex>()) == n)
                leafReported = true;
    EXPECT_TRUE(leafReported);
    // Without its own values and passwords it shows what C: passes down.
    EditData(leaf).ClearAll();
    // With its own values gone, the leaf takes state 3 from C:, loses the bold font and changes
    // from the password icon 8 to icon 2, the one Reports showed as an inheriting folder.
    Recompute();
    EXPECT_EQ(State(leaf), 3);
    EXPECT_FALSE(Bold(leaf));
    EXPECT_EQ(Icon(leaf), 2);
}

TEST_F(FolderTreeModelTest, DecorationIsTheStateImageBesideTheIcon)
{
    const QModelIndex root = m_model.index(0, 0);
    const QPixmap pm = m_model.data(root, Qt::DecorationRole).value<QPixmap>();
    // Two cells of 16 by 16 side by side: the state image in columns 0 to 15, the icon in columns
    // 16 to 31.
    EXPECT_EQ(pm.size(), QSize(32, 16));
    // The root has no state image: the left half stays clear.
    const QImage img = pm.toImage();
    bool leftClear = true;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                leftClear = false;
    EXPECT_TRUE(leftClear);
    // Icon 9 is the root's own, now paired with state 1, so the state image is what must make the
    // two pictures differ.
    const QImage withState = m_model.Decoration(1, 9).toImage();
    EXPECT_NE(withState, img);
}

} // namespace
