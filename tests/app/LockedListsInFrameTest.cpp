// The locked-folders and restricted lists as the running program's views 0
// and 1, on the real frame over an in-memory C: with C:\Data locked by one
// password: a row's link reaches the checks and the wizard through the
// frame, the added password is saved into the configuration and the
// driver's password file, a user's value shows in the restricted list, a
// right click shows the folder tree's menu, unrestrict-selected runs the
// frame's own command of the list, and no row outlives its item.
// A value command from the folder tree, the restricted list or the filters
// view ends in the frame's one attribute setter. Also covers
// MainFrameLists.cpp.
#include "ProgramFixture.h"
#include "controls/DrawHTML.h"
#include "controls/MenuService.h"
#include "model/AttrItemData.h"
#include "model/FolderPwList.h"
#include "model/ProtectionWizard.h"
#include "model/QvpFile.h"
#include "model/StealthMode.h"
#include "platform/Crypto.h"
#include "platform/Resource.h"
#include "support/FakeMenuService.h"
#include "support/FakeProtectionWizard.h"
#include "support/FakeShellService.h"
#include "support/FolderTreeTestAccess.h"
#include "views/AdminViewFilters.h"
#include "views/AdminViewFolders.h"
#include "views/AdminViewLocked.h"
#include "views/FilterListModel.h"
#include "views/FolderTreeModel.h"

#include <QCursor>
#include <QTest>
#include <QTreeView>

namespace {

constexpr uint32_t kFirstFlags = FOLDER_PW_ANY_LOCAL_USER;
constexpr uint32_t kSecondFlags = FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_READ_ONLY;

// The program over an in-memory C: with C:\Data locked by the password
// "first" and C:\Work; the wizard, the menus and the shell are scripted.
struct ListsRun : ProgramOn<MemWinFs> {
    FakeProtectionWizard wizard;
    ScopedProtectionWizardService useWizard{&wizard};
    FakeMenuService menus;
    ScopedMenuService useMenus{&menus};
    FakeShellService shell;
    ScopedShellService useShell{&shell};
    FolderNode* data = nullptr;
    FolderNode* work = nullptr;

    ListsRun()
        : ProgramOn<MemWinFs>(false, {}, [](MemWinFs& mem) {
              mem.CreateStandardLayout(QStringLiteral("alice"));
              mem.AddFolder(QStringLiteral("C:\\Data"));
              mem.AddFolder(QStringLiteral("C:\\Work"));
          })
    {
        EXPECT_TRUE(Start());
        data = Tree().FindItemByPath(QStringLiteral("C:\\Data"), true);
        work = Tree().FindItemByPath(QStringLiteral("C:\\Work"), true);
        EXPECT_TRUE(data && work);
        if (data)
            EditData(data).EnsurePwList().SetPassword(0, u"first", kFirstFlags);
        // The lists fill when they are shown.
        Frame()->SwitchView(CMainFrame::FolderTreeView);
        Frame()->resize(800, 600);
        Frame()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    }
    FolderTree& Tree() const { return Settings().m_tree; }
    CAdminViewLocked* List(int mode) const { return qobject_cast<CAdminViewLocked*>(Frame()->GetView(mode)); }
    CAdminViewFolders* Folders() const
    {
        return qobject_cast<CAdminViewFolders*>(Frame()->GetView(CMainFrame::FolderTreeView));
    }
    void Show(int mode)
    {
        Frame()->SwitchView(mode);
        RunPostedWork();
    }
    const LockedRowData* Row(int mode, int row) const
    {
        return static_cast<const LockedRowData*>(List(mode)->List()->GetItemData(row));
    }
    // The row of item in the list of mode, -1 when it is not listed.
    int RowOf(int mode, const FolderNode* item) const
    {
        for (int row = 0; row < List(mode)->List()->GetItemCount(); ++row)
            if (Row(mode, row) && Row(mode, row)->m_item == item)
                return row;
        return -1;
    }
    QString Text(int mode, int row) const { return List(mode)->List()->GetItemText(row); }
    void Click(int mode, int row, int link, Qt::MouseButton button = Qt::LeftButton)
    {
        CHTMLListCtrl* list = List(mode)->List();
        const QRect r = list->GetLinkRect(row, CAdminViewLocked::kListId + link);
        ASSERT_FALSE(r.isEmpty()) << "row " << row << " link " << link;
        QTest::mouseClick(list->viewport(), button, {}, r.center());
        RunPostedWork();
    }
    // A left click on a row's right end, away from its links.
    void SelectRow(int mode, int row)
    {
        CHTMLListCtrl* list = List(mode)->List();
        const QRect* r = list->GetItemRect(row);
        ASSERT_NE(r, nullptr) << "row " << row;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(r->right() - 4, r->center().y()));
        RunPostedWork();
    }
    // A right click on a row's text, with the mouse pointer there.
    QPoint RightClick(int mode, int row)
    {
        CHTMLListCtrl* list = List(mode)->List();
        const QRect* r = list->GetItemRect(row);
        if (!r)
            return {};
        const QPoint at = r->center();
        QCursor::setPos(list->viewport()->mapToGlobal(at));
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
        RunPostedWork();
        return QCursor::pos();
    }
};

QStringList Ids(const std::vector<MenuItemState>& menu)
{
    QStringList ids;
    for (const MenuItemState& item : menu)
        ids << (item.separator ? QStringLiteral("-") : QString::number(item.id));
    return ids;
}

TEST(LockedListsInFrame, AddAPasswordFromTheRowSaveThenShowAUsersValue)
{
    ListsRun run;
    ASSERT_FALSE(run.data == nullptr || run.work == nullptr);
    CAdminViewLocked* locked = run.List(CMainFrame::LockedView);
    CAdminViewLocked* restricted = run.List(CMainFrame::RestrictedView);
    ASSERT_TRUE(locked && restricted);
    EXPECT_TRUE(locked->IsLockedList());
    EXPECT_FALSE(restricted->IsLockedList());

    // View 0: the folder's row with its one password and the summary row.
    run.Show(CMainFrame::LockedView);
    ASSERT_TRUE(locked->isVisible());
    ASSERT_EQ(locked->List()->GetItemCount(), 2);
    EXPECT_EQ(run.Row(0, 0)->m_item, run.data);
    EXPECT_TRUE(run.Text(0, 0).startsWith(QStringLiteral("<a>C:\\Data</a><br>"))) << run.Text(0, 0).toStdString();
    EXPECT_TRUE(run.Text(0, 0).contains(QStringLiteral("<A1>1.</A1>")));
    EXPECT_FALSE(run.Text(0, 0).contains(QStringLiteral("<A3>")));
    EXPECT_TRUE(run.Row(0, 1)->IsSummary());

    // The add link asks the wizard for the second slot with the password
    // pages; the scripted wizard adds it and the row lists two.
    run.wizard.QueueFinish([](const WizardRequest& r) {
        EditData(r.item).EnsurePwList().SetPassword(1, u"second", kSecondFlags);
        return true;
    });
    run.Click(0, 0, 9);
    ASSERT_EQ(run.wizard.requests.size(), 1u);
    EXPECT_EQ(run.wizard.requests[0].item, run.data);
    EXPECT_EQ(run.wizard.requests[0].slotOrUser, 1);
    EXPECT_EQ(run.wizard.requests[0].mask, 192u);
    ASSERT_EQ(locked->List()->GetItemCount(), 2);
    EXPECT_TRUE(run.Text(0, 0).contains(QStringLiteral("<A3>2.</A3>"))) << run.Text(0, 0).toStdString();
    EXPECT_TRUE(run.Doc()->IsModified());

    // Save, and the build it posts: the password file holds both digests.
    EXPECT_EQ(RunCommand(*run.Frame(), kApplyChanges), CmdResult::Ran);
    RunPostedWork();
    EXPECT_FALSE(run.Doc()->IsModified());
    const auto records =
        ReadFolderPasswordFile(run.fs.ReadFile(run.WorkingFile(QString::fromLatin1(QVP_FILE_NAME))).value_or(""));
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ(records->at(0).m_path.compare(QStringLiteral("C:\\Data"), Qt::CaseInsensitive), 0)
        << records->at(0).m_path.toStdString();
    ASSERT_EQ(records->at(0).m_entryCount, 2u);
    EXPECT_EQ(records->at(0).m_entries[0], std::make_pair(kFirstFlags, CalcFolderPWHash(QStringLiteral("first"))));
    EXPECT_EQ(records->at(0).m_entries[1], std::make_pair(kSecondFlags, CalcFolderPWHash(QStringLiteral("second"))));

    // Hidden for bob on C:\Work, given as a user gives it: bob chosen, the
    // folder selected in the tree, the command.
    run.Settings().m_users.AppendUser(1, QStringLiteral("bob"));
    run.Frame()->FillUserCombo();
    run.Frame()->SelectUser(1);
    run.Show(CMainFrame::FolderTreeView);
    run.Folders()->SelectItem(run.work, false);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_VISIBILITY_HIDDEN), CmdResult::Ran);
    EXPECT_EQ(run.work->Data().GetUserAttr(1), (AttrPair{0, 3}));

    // View 1: bob's words and the change link.
    run.Show(CMainFrame::RestrictedView);
    ASSERT_TRUE(restricted->isVisible());
    const int row = run.RowOf(1, run.work);
    ASSERT_GE(row, 0);
    QString words;
    AttrItemData::DescribeAttr(words, 260, false, 0, 3);
    EXPECT_TRUE(run.Text(1, row).startsWith(QStringLiteral("<a>C:\\Work</a><br>bob: %1. ").arg(words)))
        << run.Text(1, row).toStdString();
    EXPECT_TRUE(run.Text(1, row).endsWith(
        QStringLiteral("<A1>%1...</A1>").arg(EscapeHTML(GetLangString(IDL_CHANGE_RESTRICTIONS)))))
        << run.Text(1, row).toStdString();

    // The path link shows the folder tree with the folder selected.
    run.Click(1, row, 0);
    EXPECT_EQ(run.Frame()->ViewMode(), CMainFrame::FolderTreeView);
    EXPECT_EQ(run.Folders()->GetSelectedItem(), run.work);

    // Closing empties both lists.
    run.Frame()->PrepareClose();
    EXPECT_EQ(locked->List()->GetItemCount(), 0);
    EXPECT_EQ(restricted->List()->GetItemCount(), 0);
}

// A right click on a row shows the folder tree's menu of the row's item at
// the mouse pointer; open goes to the folder tree, the rest to the frame.
TEST(LockedListsInFrame, RightClickShowsTheTreesMenuOfTheRow)
{
    ListsRun run;
    ASSERT_NE(run.data, nullptr);
    run.Show(CMainFrame::LockedView);
    ASSERT_EQ(run.List(0)->List()->GetItemCount(), 2);

    run.menus.QueueChoice(ID_OPEN_ITEM);
    run.RightClick(0, 1);
    EXPECT_TRUE(run.menus.Shown().empty()) << "the summary row has no menu";

    const QPoint pointer = run.RightClick(0, 0);
    ASSERT_EQ(run.menus.Shown().size(), 1u);
    EXPECT_EQ(run.menus.Positions()[0], pointer);
    EXPECT_EQ(run.Folders()->GetSelectedItem(), run.data);
    EXPECT_EQ(run.shell.calls, QStringList{QStringLiteral("open C:\\Data")});
    // The same menu as the tree's own for its selected item.
    run.Folders()->TrackItemMenu(run.Folders(), QPoint());
    ASSERT_EQ(run.menus.Shown().size(), 2u);
    EXPECT_EQ(Ids(run.menus.Shown()[0]), Ids(run.menus.Shown()[1]));
    EXPECT_TRUE(Ids(run.menus.Shown()[0]).contains(QString::number(ID_REMOVE_PASSWORDS)));

    // Remove passwords is the frame's: it asks, then the folder and its row go.
    run.menus.QueueChoice(ID_REMOVE_PASSWORDS);
    run.msgs.QueueAnswer(IDOK);
    run.RightClick(0, 0);
    ASSERT_EQ(run.menus.Shown().size(), 3u);
    ASSERT_FALSE(run.msgs.Requests().empty());
    EXPECT_EQ(run.msgs.Requests().back().textId, IDL_REMOVE_PASSWORDS_QUESTION);
    EXPECT_EQ(run.msgs.Requests().back().owner, run.Frame());
    EXPECT_FALSE(run.data->Data().HasPasswords());
    EXPECT_EQ(run.RowOf(0, run.data), -1);
    EXPECT_EQ(run.shell.calls.size(), 1);
}

// Unrestrict-selected in a list is the frame's own command for the row:
// in the locked-folders list it removes the folder's passwords, in the
// restricted list it removes the item's values; each asks first.
TEST(LockedListsInFrame, UnrestrictSelectedRunsTheFramesCommandOfTheList)
{
    ListsRun run;
    ASSERT_FALSE(run.data == nullptr || run.work == nullptr);
    run.Show(CMainFrame::LockedView);
    ASSERT_EQ(run.RowOf(0, run.data), 0);
    run.List(0)->List()->SetCurSel(0);
    run.msgs.QueueAnswer(IDOK);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_UNRESTRICT), CmdResult::Ran);
    ASSERT_EQ(run.msgs.Requests().size(), 1u);
    EXPECT_EQ(run.msgs.Requests().back().textId, IDL_REMOVE_PASSWORDS_QUESTION);
    EXPECT_FALSE(run.data->Data().HasPasswords());

    run.Tree().SetUserAttr(run.work, 0, 2, 3);
    run.Tree().ComputeEffectiveAttributes(nullptr, 0, 1, 1);
    run.Show(CMainFrame::RestrictedView);
    const int row = run.RowOf(1, run.work);
    ASSERT_GE(row, 0);
    run.List(1)->List()->SetCurSel(row);
    run.msgs.QueueAnswer(IDOK);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_UNRESTRICT), CmdResult::Ran);
    ASSERT_EQ(run.msgs.Requests().size(), 2u);
    EXPECT_EQ(run.msgs.Requests().back().textId, IDL_UNRESTRICT_QUESTION);
    EXPECT_EQ(run.work->Data().GetUserAttr(0), AttrPair{});
}

// Rows kept from the restricted list while the folder tree shows: a refresh
// of everything replaces every item, and the user bar's "remove all" that
// follows must not reach the old ones.
TEST(LockedListsInFrame, RefreshAllThenRemoveAllLeavesNoStaleRow)
{
    ListsRun run;
    ASSERT_NE(run.work, nullptr);
    run.AddHiddenFolderFor(1, QStringLiteral("bob"), QStringLiteral("C:\\Work"));
    run.Frame()->FillUserCombo();
    run.Frame()->SelectUser(1);
    run.Show(CMainFrame::RestrictedView);
    ASSERT_GE(run.RowOf(1, run.work), 0);

    run.Show(CMainFrame::FolderTreeView);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_REFRESH_ALL), CmdResult::Ran);
    RunPostedWork();
    FolderNode* work = run.Tree().FindItemByPath(QStringLiteral("C:\\Work"), false);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->Data().GetUserAttr(1), (AttrPair{0, 3}));
    CHTMLListCtrl* list = run.List(CMainFrame::RestrictedView)->List();
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const LockedRowData* r = run.Row(1, row);
        ASSERT_NE(r, nullptr);
        if (r->m_item && !r->IsSummary()) {
            EXPECT_EQ(run.Tree().FindItemByPath(r->m_path, false), r->m_item) << r->m_path.toStdString();
        }
    }

    // The reload chose Default again; bob is chosen on the user bar.
    run.Frame()->SelectUser(1);
    run.msgs.QueueAnswer(IDOK);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_REMOVE_ALL_RESTRICTIONS), CmdResult::Ran);
    RunPostedWork();
    EXPECT_EQ(work->Data().GetUserAttr(1), (AttrPair{0, 0}));
    run.Show(CMainFrame::RestrictedView);
    EXPECT_EQ(run.RowOf(1, work), -1);
}

// The folder tree, the restricted list and the filters view each set a value
// as a user does it (a click on the item, then the command), and each ends
// alike: the current user's own value stored, the values below recomputed,
// the lists and rows showing it, the document modified. A row of the
// restricted list has the folder tree's command states: "empty" is never
// offered for a file.
TEST(LockedListsInFrame, TheTreeTheRestrictedListAndTheFiltersSetValuesAlike)
{
    ListsRun run;
    ASSERT_NE(run.work, nullptr);
    run.fs.AddFolder(QStringLiteral("C:\\Work\\Deep"));
    run.fs.AddFile(QStringLiteral("C:\\Work\\notes.txt"));
    FolderNode* deep = run.Tree().FindItemByPath(QStringLiteral("C:\\Work\\Deep"), true);
    FolderNode* notes = AddFileItem(run.Tree(), QStringLiteral("C:\\Work\\notes.txt"));
    ASSERT_TRUE(deep && notes);
    run.Settings().m_users.AppendUser(1, QStringLiteral("bob"));
    run.Frame()->FillUserCombo();
    run.Frame()->SelectUser(1);

    // The folder tree: C:\Work clicked, then "hidden".
    run.Doc()->SetModifiedFlag(false);
    run.Show(CMainFrame::FolderTreeView);
    QTreeView* tree = run.Folders()->TreeCtrl();
    const QModelIndex workIndex = run.Folders()->Model()->IndexOf(run.work);
    tree->scrollTo(workIndex);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(workIndex).center());
    ASSERT_EQ(run.Folders()->GetSelectedItem(), run.work);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_VISIBILITY_HIDDEN), CmdResult::Ran);
    EXPECT_EQ(run.work->Data().GetUserAttr(1), (AttrPair{0, 3}));
    EXPECT_EQ(deep->Data().GetEffectiveVisibility(), 3);
    EXPECT_TRUE(run.Doc()->IsModified());

    // The restricted list: C:\Work's row clicked, then "no access".
    run.Doc()->SetModifiedFlag(false);
    run.Show(CMainFrame::RestrictedView);
    ASSERT_GE(run.RowOf(1, run.work), 0);
    run.SelectRow(1, run.RowOf(1, run.work));
    ASSERT_NE(run.List(1)->GetSelectedRowData(), nullptr);
    ASSERT_EQ(run.List(1)->GetSelectedRowData()->m_item, run.work);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_ACCESS_NONE), CmdResult::Ran);
    EXPECT_EQ(run.work->Data().GetUserAttr(1), (AttrPair{3, 3}));
    EXPECT_EQ(deep->Data().GetEffectiveAccess(), 3);
    EXPECT_TRUE(run.Doc()->IsModified());
    QString words;
    AttrItemData::DescribeAttr(words, 260, false, 3, 3);
    const int workRow = run.RowOf(1, run.work);
    ASSERT_GE(workRow, 0);
    EXPECT_TRUE(run.Text(1, workRow).contains(QStringLiteral("bob: %1. ").arg(words)))
        << run.Text(1, workRow).toStdString();
    EXPECT_TRUE(IsCommandEnabled(*run.Frame(), ID_VISIBILITY_EMPTY));

    // The filters view: the first row clicked, then "read-only".
    run.Doc()->SetModifiedFlag(false);
    run.Show(CMainFrame::FiltersView);
    CAdminViewFilters* filters = run.Frame()->GetFiltersView();
    ASSERT_NE(filters, nullptr);
    ASSERT_GT(filters->GetRowCount(), 0);
    const QModelIndex first = filters->Model()->index(0, 0);
    QTest::mouseClick(filters->ListCtrl()->viewport(), Qt::LeftButton, {},
                      filters->ListCtrl()->visualRect(first).center());
    ASSERT_EQ(filters->GetSelectedRow(), 0);
    EXPECT_EQ(RunCommand(*run.Frame(), ID_ACCESS_READ_ONLY), CmdResult::Ran);
    EXPECT_EQ(filters->GetRowItemData(0)->GetUserAttr(1), (AttrPair{2, 0}));
    EXPECT_EQ(first.data(FilterListModel::AccessRole).toInt(), 2);
    EXPECT_TRUE(run.Doc()->IsModified());

    // A file's row in the restricted list: hidden is offered, empty is not.
    run.Tree().SetUserAttr(notes, 1, 0, 3);
    run.Show(CMainFrame::FolderTreeView);
    run.Show(CMainFrame::RestrictedView);
    ASSERT_GE(run.RowOf(1, notes), 0);
    run.SelectRow(1, run.RowOf(1, notes));
    ASSERT_NE(run.List(1)->GetSelectedRowData(), nullptr);
    ASSERT_EQ(run.List(1)->GetSelectedRowData()->m_item, notes);
    EXPECT_TRUE(IsCommandEnabled(*run.Frame(), ID_VISIBILITY_HIDDEN));
    EXPECT_FALSE(IsCommandEnabled(*run.Frame(), ID_VISIBILITY_EMPTY));
}

} // namespace
