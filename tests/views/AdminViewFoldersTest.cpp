// The folder tree view: its set-up, the status pane, selecting by path and
// what a reset leaves.
#include "views/AdminViewFolders.h"
#include "model/AdminSettings.h"
#include "model/CAdminDoc.h"
#include "model/FolderTree.h"
#include "platform/AppOpts.h"
#include "platform/MemWinFs.h"
#include "platform/Resource.h"
#include "views/FolderTreeModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QTreeView>

namespace {

// Records what the view asks of its host and answers with the mode it was last given. SwitchView
// stores the mode as well, so a later GetViewMode agrees with the switch.
class ViewHost : public FolderViewHost {
public:
    ViewMode GetViewMode() const override { return m_mode; }
    void SwitchView(ViewMode mode) override
    {
        m_switches.push_back(mode);
        m_mode = mode;
    }
    void CreateViews() override { ++m_createViews; }
    void PostCommand(int id) override { m_posted.push_back(id); }
    void SetStatusText(const QString& text) override { m_status.push_back(text); }

    ViewMode m_mode = LockedView;
    std::vector<int> m_switches;
    int m_createViews = 0;
    std::vector<int> m_posted;
    QStringList m_status;
};

// A tree over an in-memory file system with a shown view on it. The folders must be there before
// ResetTree. The view is declared last and so destroyed first, while the tree and the host it
// refers to still live.
class AdminViewFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Reports"));
        ASSERT_TRUE(m_tree.ResetTree(nullptr));
        m_view.OnInitialUpdate();
        m_view.resize(400, 600);
        m_view.show();
        // Row rectangles and mouse clicks need a window that has been laid out and exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    QTreeView* Tree() { return m_view.TreeCtrl(); }

    MemWinFs m_fs;
    FolderTree m_tree{m_fs};
    ViewHost m_host;
    CAdminViewFolders m_view{m_tree, m_host};
};

TEST_F(AdminViewFoldersTest, InitialUpdateHidesMakesTheOtherViewsAndPostsTheCompact)
{
    EXPECT_EQ(m_host.m_createViews, 1);
    // The host just records the posted command, so the compact step does not run in these tests.
    EXPECT_EQ(m_host.m_posted, std::vector<int>{ID_EXPAND_COMPACT});
    EXPECT_EQ(Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(Tree()->rootIsDecorated());
}

TEST_F(AdminViewFoldersTest, AClickedRowPutsItsPathInTheStatusPane)
{
    FolderNode* data = m_tree.FindItemByPath(QStringLiteral("C:\\Data"), false);
    ASSERT_NE(data, nullptr);
    FolderTreeModel* model = m_view.Model();
    // A row under a collapsed parent has no rectangle, so the root and then the parent of C:\Data
    // are opened before the row is measured.
    Tree()->expand(model->index(0, 0));
    Tree()->expand(model->IndexOf(data->Parent()));
    const QModelIndex idx = model->IndexOf(data);
    Tree()->scrollTo(idx);
    const QRect r = Tree()->visualRect(idx);
    ASSERT_TRUE(r.isValid());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    EXPECT_EQ(m_view.GetSelectedItem(), data);
    ASSERT_FALSE(m_host.m_status.isEmpty());
    EXPECT_EQ(m_host.m_status.last(), "C:\\Data");

    // The root's path is empty: the idle prompt.
    const QRect rootRect = Tree()->visualRect(model->index(0, 0));
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rootRect.center());
    EXPECT_EQ(m_host.m_status.last(), QString());
}

TEST_F(AdminViewFoldersTest, AResetSelectsTheCollapsedRootWithTheIdlePrompt)
{
    m_view.SelectPath(QStringLiteral("C:\\Data\\Reports"), false);
    EXPECT_EQ(m_host.m_status.last(), "C:\\Data\\Reports");
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    EXPECT_EQ(m_view.GetSelectedItem(), m_tree.GetRootItem());
    EXPECT_FALSE(Tree()->isExpanded(m_view.Model()->index(0, 0)));
    EXPECT_EQ(m_host.m_status.last(), QString());
}

TEST_F(AdminViewFoldersTest, SelectPathTrailingBackslashMissingPathAndSwitch)
{
    m_view.SelectPath(QStringLiteral("C:\\Data\\"), false);
    FolderNode* data = m_tree.FindItemByPath(QStringLiteral("C:\\Data"), false);
    EXPECT_EQ(m_view.GetSelectedItem(), data);
    EXPECT_TRUE(m_host.m_switches.empty());
    // Its parents are expanded so that it shows.
    EXPECT_TRUE(Tree()->isExpanded(m_view.Model()->IndexOf(data->Parent())));

    m_view.SelectPath(QStringLiteral("C:\\Nowhere\\Else"), false);
    EXPECT_EQ(m_view.GetSelectedItem(), data);
    // The lookup with false finds no item, so the failed selection added none to the tree either.
    EXPECT_EQ(m_tree.FindItemByPath(QStringLiteral("C:\\Nowhere"), false), nullptr);

    m_view.SelectPath(QStringLiteral("C:\\Data\\Reports"), true);
    // The two earlier calls passed false and asked for no switch; this one passes true and
    // accounts for the single entry.
    EXPECT_EQ(m_host.m_switches, std::vector<int>{2});
    EXPECT_EQ(m_view.GetSelectedPath(), "C:\\Data\\Reports");
}

TEST(AdminViewFoldersRefreshTest, RefreshAllSelectsThePathAgainUnlessTheFiltersAreShown)
{
    MemWinFs fs;
    fs.CreateStandardLayout(QStringLiteral("Admin"));
    fs.AddFolder(QStringLiteral("C:\\Data\\Reports"));
    AdminSettings settings(fs, nullptr, QStringLiteral("C:\\Program Files\\Quorvanta"));
    ASSERT_TRUE(settings.m_tree.ResetTree(nullptr));
    KEY_PW_DATA_EX record;
    AppOpts options{QStringLiteral("HKCU\\Software\\Test\\ViewRefresh")};
    CAdminDoc doc(settings.Holders(record), DocServices{fs, options});
    ViewHost host;
    CAdminViewFolders view(settings.m_tree, host);
    view.resize(400, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A new item may take the address of the one it replaces, so the reset
    // is told by the tree's notice.
    struct Resets : FolderTreeObserver {
        void EndReset() override { ++count; }
        int count = 0;
    } resets;
    settings.m_tree.AddObserver(&resets);

    struct Case {
        ViewMode mode;
        QString selected; // after Refresh all
    };
    // With the filters shown, the reset's own selection stays: the root, whose path is empty.
    for (const Case& c : {Case{LockedView, "C:\\Data\\Reports"}, Case{RestrictedView, "C:\\Data\\Reports"},
                          Case{FolderTreeView, "C:\\Data\\Reports"}, Case{FiltersView, ""}}) {
        SCOPED_TRACE(c.mode);
        // Set directly and not through SwitchView, so m_switches stays empty unless the selection
        // or the refresh itself asks for a switch.
        host.m_mode = c.mode;
        view.SelectPath(QStringLiteral("C:\\Data\\Reports"), false);
        const int before = resets.count;
        doc.OnRefreshAll();
        EXPECT_EQ(resets.count, before + 1) << "the tree was reset";
        EXPECT_EQ(view.GetSelectedPath(), c.selected);
        EXPECT_TRUE(host.m_switches.empty());
    }
    // The counter is destroyed before settings, which was declared earlier, so it must leave the
    // tree's observers here.
    settings.m_tree.RemoveObserver(&resets);
}

} // namespace

// Collects the regions a widget is painted in.
class PaintedRegion : public QObject {
public:
    // Adds up the regions of the paint events and returns false, so that the widget still receives
    // them and paints as usual.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
    QRegion m_region;
};

TEST_F(AdminViewFoldersTest, AValueOnAFolderRepaintsTheShownRowsBelowIt)
{
    FolderNode* drive = m_tree.FindItemByPath(QStringLiteral("C:"), false);
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Reports\\A\\B\\C"));
    // The folder was added after the tree's reset, and the lookup passes true to get an item for
    // it. reports points to the item of C:\Data\Reports\A\B\C, five levels below the drive.
    FolderNode* reports = m_tree.FindItemByPath(QStringLiteral("C:\\Data\\Reports\\A\\B\\C"), true);
    ASSERT_NE(drive, nullptr);
    ASSERT_NE(reports, nullptr);
    m_tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    // Only rows well below C: show.
    m_view.resize(400, 40);
    QApplication::processEvents();
    const QModelIndex row = m_view.Model()->IndexOf(reports);
    // scrollTo also expands the collapsed parents. In a view 40 pixels high, a row placed at the
    // bottom leaves no room for the drive's row far above it.
    Tree()->scrollTo(row, QAbstractItemView::PositionAtBottom);
    QApplication::processEvents();
    const QRect rect = Tree()->visualRect(row);
    ASSERT_TRUE(rect.isValid());
    // With the drive's row outside the viewport, a repaint of that row alone cannot reach the deep
    // one and make the test pass.
    ASSERT_FALSE(Tree()->visualRect(m_view.Model()->IndexOf(drive)).intersects(Tree()->viewport()->rect()));

    // C: hidden: the folder deep below inherits it, with no notice of its
    // own.
    QTest::qWait(50);
    // The filter goes on after the wait, so that paints still due from the resize and the
    // scrolling are not collected.
    PaintedRegion painted;
    Tree()->viewport()->installEventFilter(&painted);
    m_tree.SetUserAttr(drive, 0, 0, 3);
    m_tree.RecomputeFromParent(drive, 0);
    QApplication::processEvents();
    Tree()->viewport()->removeEventFilter(&painted);
    // QRegion::contains with a rectangle asks for an overlap, so a repaint that touches the row is
    // enough.
    EXPECT_TRUE(painted.m_region.contains(rect));
}
