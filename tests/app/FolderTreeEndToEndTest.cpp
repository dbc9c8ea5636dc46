// The folder tree in the running program: the real frame, view and
// configuration document over an in-memory drive C: with C:\Data\Reports.
// A folder is reached with the keyboard, restricted through the menu and the
// (scripted) wizard, shown with its new icon, saved and compiled into the
// rule files; a locked folder keeps its passwords when the wizard is
// cancelled after the question.
// Also covers FolderFrameHost.cpp.
#include "ProgramFixture.h"
#include "controls/MenuData.h"
#include "controls/MenuService.h"
#include "controls/StatusBar.h"
#include "dialogs/DlgSpecFolder.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "model/CAdminDoc.h"
#include "model/RuleFile.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "support/DlgItem.h"
#include "support/FakeAdvisor.h"
#include "support/FakeBrowseService.h"
#include "support/FakeMenuService.h"
#include "support/FakeProtectionWizard.h"
#include "support/FolderTreeTestAccess.h"
#include "support/ScriptedModalRunner.h"
#include "views/AdminViewFolders.h"
#include "views/FolderTreeModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>

namespace {

constexpr int kRestrict = ID_RESTRICT_SELECTED;

// The program over an in-memory C: with the standard folders, C:\Data\Reports
// and C:\Vault; the advisor and the wizard are scripted.
struct Program : ProgramOn<MemWinFs> {
    FakeAdvisor advisor;
    ScopedAdvisor useAdvisor{&advisor};
    FakeProtectionWizard wizard;
    ScopedProtectionWizardService useWizard{&wizard};

    Program()
        : ProgramOn<MemWinFs>(false, {}, [](MemWinFs& mem) {
              mem.CreateStandardLayout(QStringLiteral("alice"));
              mem.AddFolder(QStringLiteral("C:\\Data\\Reports"));
              mem.AddFolder(QStringLiteral("C:\\Vault"));
          })
    {
    }
    CAdminViewFolders* View() const { return qobject_cast<CAdminViewFolders*>(Frame()->GetView(2)); }
    FolderTree& Tree() const { return Frame()->Settings()->m_tree; }
    FolderNode* Item(const char* path) const { return Tree().FindItemByPath(QString::fromLatin1(path), false); }
    int Role(FolderNode* n, int role) const { return View()->Model()->data(View()->Model()->IndexOf(n), role).toInt(); }
    bool Bold(FolderNode* n) const
    {
        const QVariant f = View()->Model()->data(View()->Model()->IndexOf(n), Qt::FontRole);
        return f.isValid() && f.value<QFont>().bold();
    }
    QString Caption()
    {
        app->RunIdleLoop();
        return Frame()->windowTitle();
    }
    // Apply changes: the document stores the folder named name with the
    // attribute text attr, and the Default rule file hides path.
    void ApplyAndExpectHidden(const QString& name, const QString& attr, const QString& path)
    {
        EXPECT_EQ(RunCommand(*Frame(), kApplyChanges), CmdResult::Ran);
        RunPostedWork();
        const QString doc = QString::fromUtf8(fs.ReadFile(kDocPath).value_or(QByteArray()));
        const qsizetype at = doc.indexOf(u'"' + name + u'"');
        ASSERT_GE(at, 0) << doc.toStdString();
        EXPECT_NE(doc.mid(at, 200).indexOf(u'"' + attr + u'"'), -1) << doc.mid(at, 200).toStdString();
        const auto rules =
            ReadRuleFile(fs.ReadFile(app->m_workingFolder + QStringLiteral("\\Default.QVD")).value_or(QByteArray()));
        ASSERT_TRUE(rules.has_value());
        EXPECT_TRUE(rules->m_hiddenFolders.contains(path, Qt::CaseInsensitive))
            << rules->m_hiddenFolders.join(u'|').toStdString();
    }
    // An item of menu 128, chosen as the menu bar reports a choice.
    void ChooseFromMenu(int id)
    {
        QAction* action = FindCommandAction(Frame()->menuBar(), id);
        ASSERT_NE(action, nullptr);
        Q_EMIT Frame()->menuBar()->triggered(action);
        RunPostedWork();
    }
    void Restrict() { ChooseFromMenu(kRestrict); }
    // The names the view shows below item, in its rows.
    QStringList ShownChildren(FolderNode* item) const
    {
        QStringList names;
        const QModelIndex parent = View()->Model()->IndexOf(item);
        for (int row = 0; row < View()->Model()->rowCount(parent); ++row)
            names << View()->Model()->index(row, 0, parent).data().toString();
        return names;
    }
};

TEST(FolderTreeEndToEnd, RestrictThroughTheMenuAndTheWizardThenSaveAndBuild)
{
    Program p;
    ASSERT_TRUE(p.Start());
    ASSERT_NE(p.View(), nullptr);
    p.Frame()->SwitchView(2);
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));
    QTreeView* tree = p.View()->TreeCtrl();
    tree->setFocus();

    // The keyboard reaches C:\Data: the root, open it, the drive, open it,
    // then the folder by its name.
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Right);
    QTest::keyClicks(tree, QStringLiteral("Data"));
    FolderNode* data = p.Item("C:\\Data");
    FolderNode* reports = p.Tree().FindItemByPath(QStringLiteral("C:\\Data\\Reports"), true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(p.View()->GetSelectedItem(), data);
    EXPECT_EQ(p.Frame()->GetStatusBar()->GetPaneText(0), "C:\\Data");
    EXPECT_EQ(p.Frame()->GetSelectedItem(), &data->Data());

    // Restrict (menu 128): the wizard sets Default hidden and read-only.
    p.wizard.QueueFinish([&](const WizardRequest& r) {
        p.Frame()->Checks()->RunItemResets(r.resets);
        const FolderItemData* d = FolderTree::GetItemData(r.item);
        return p.Frame()->SetAttr(r.item, uint16_t(r.slotOrUser), d, {AttrHalf::Visibility, 3}) &&
               p.Frame()->SetAttr(r.item, uint16_t(r.slotOrUser), d, {AttrHalf::Access, 2});
    });
    p.Restrict();
    ASSERT_EQ(p.wizard.requests.size(), 1u);
    EXPECT_EQ(p.wizard.requests[0].item, data);
    EXPECT_EQ(p.wizard.requests[0].mask, 24u);
    EXPECT_EQ(p.wizard.requests[0].slotOrUser, 0);
    EXPECT_EQ(data->Data().GetUserAttr(0), (AttrPair{2, 3}));
    EXPECT_EQ(p.Role(data, FolderTreeModel::IconIndexRole), 2);
    EXPECT_EQ(p.Role(data, FolderTreeModel::StateImageRole), 2);
    EXPECT_TRUE(p.Bold(data));
    EXPECT_EQ(reports->Data().GetEffectiveVisibility(), 3);
    EXPECT_EQ(p.Role(reports, FolderTreeModel::IconIndexRole), 2);
    EXPECT_TRUE(p.Caption().endsWith(" *"));
    EXPECT_TRUE(p.msgs.Requests().empty());

    // Apply changes: the document holds the pair, the rule file hides it.
    p.ApplyAndExpectHidden(QStringLiteral("Data"), QStringLiteral("2,3"), QStringLiteral("C:\\Data"));
    EXPECT_FALSE(p.Caption().endsWith(" *"));

    // A locked folder: Yes to losing its passwords, then the wizard is
    // cancelled. Nothing is lost and nothing is modified.
    FolderNode* vault = p.Tree().FindItemByPath(QStringLiteral("C:\\Vault"), true);
    EditData(vault).EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER, FolderPwHash{}, QStringView());
    p.View()->SelectItem(vault, false);
    p.msgs.QueueAnswer(IDYES);
    p.wizard.QueueCancel();
    p.Restrict();
    ASSERT_EQ(p.msgs.Requests().size(), 1u);
    EXPECT_EQ(p.msgs.Requests()[0].textId, IDL_UNRESTRICT_LOCKED_QUESTION);
    EXPECT_EQ(p.wizard.requests.size(), 2u);
    EXPECT_TRUE(vault->Data().HasPasswords());
    EXPECT_FALSE(p.Caption().endsWith(" *"));
}

TEST(FolderTreeEndToEnd, CriticalFoldersAskAboutAHiddenWindowsFolderAndShowIt)
{
    Program p;
    ASSERT_TRUE(p.Start());
    EXPECT_TRUE(p.app->CheckCriticalFolders());
    FolderNode* windows = p.Item("C:\\Windows");
    ASSERT_NE(windows, nullptr);
    EditData(windows).SetUserAttr(0, 0, 3);
    p.Tree().ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    p.Frame()->SwitchView(0);
    EXPECT_FALSE(p.app->CheckCriticalFolders());
    ASSERT_EQ(p.advisor.calls.size(), 1u);
    EXPECT_EQ(p.advisor.calls[0].textId, 40342u);
    EXPECT_EQ(p.Frame()->ViewMode(), 2);
    EXPECT_EQ(p.View()->GetSelectedItem(), windows);
}

// The shortcut menu and a rename on the real frame: C:\Data hidden from its
// menu, renamed with F2 while the protection is on, then applied: the
// configuration and the rule file name the new path.
TEST(FolderTreeEndToEnd, HideFromTheShortcutMenuRenameWithF2AndApply)
{
    Program p;
    DriverState on;
    on.loaded = true;
    on.enabled = true;
    p.driver.SetState(on);
    FakeMenuService menus;
    ScopedMenuService useMenus(&menus);
    ASSERT_TRUE(p.Start());
    p.Frame()->SwitchView(2);
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));
    QTreeView* tree = p.View()->TreeCtrl();
    FolderNode* data = p.Tree().FindItemByPath(QStringLiteral("C:\\Data"), true);
    ASSERT_NE(data, nullptr);
    const QModelIndex idx = p.View()->Model()->IndexOf(data);
    tree->scrollTo(idx);
    const QRect r = tree->visualRect(idx);

    menus.QueueChoice(ID_VISIBILITY_HIDDEN);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
    RunPostedWork();
    RunPostedWork();
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(p.View()->GetSelectedItem(), data);
    EXPECT_EQ(data->Data().GetUserAttr(0), (AttrPair{0, 3}));
    EXPECT_EQ(p.Role(data, FolderTreeModel::IconIndexRole), ICON_FOLDER_HIDDEN);
    EXPECT_TRUE(p.Caption().endsWith(" *"));

    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : tree->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    p.msgs.QueueAnswer(IDYES);
    QTest::keyClicks(editor, QStringLiteral("Data2"));
    QTest::keyClick(editor, Qt::Key_Return);
    RunPostedWork();
    ASSERT_EQ(p.msgs.Requests().size(), 1u);
    EXPECT_EQ(p.msgs.Requests()[0].textId, IDS_RENAME_WHILE_ON);
    EXPECT_TRUE(p.fs.FolderExists(QStringLiteral("C:\\Data2\\Reports")));
    EXPECT_FALSE(p.fs.Exists(QStringLiteral("C:\\Data")));
    EXPECT_EQ(p.View()->GetSelectedPath(), "C:\\Data2");
    // The status bar names the renamed item by its new path.
    EXPECT_EQ(p.Frame()->GetMessageText(), "C:\\Data2");
    EXPECT_FALSE(p.View()->IsLabelEditing());

    p.ApplyAndExpectHidden(QStringLiteral("Data2"), QStringLiteral("0,3"), QStringLiteral("C:\\Data2"));
}

// The network-location commands of the frame act on the folder tree's own
// selection.
TEST(FolderTreeEndToEnd, NetworkLocationsFromTheRootsMenu)
{
    Program p;
    p.fs.AddShare(QStringLiteral("\\\\srv\\share"));
    p.fs.AddShare(QStringLiteral("\\\\srv\\mapped"));
    p.fs.MapNetworkDrive(u'N', QStringLiteral("\\\\srv\\mapped"));
    FakeMenuService menus;
    ScopedMenuService useMenus(&menus);
    FakeBrowseService browse;
    ScopedBrowseService useBrowse(&browse);
    ASSERT_TRUE(p.Start());
    p.Frame()->SwitchView(2);
    FolderNode* root = p.Tree().GetRootItem();
    p.View()->SelectItem(root, false);

    menus.QueueChoice(ID_ADD_NETWORK_LOCATION);
    browse.folders = {QStringLiteral("C:\\x"), QStringLiteral("\\\\srv\\share")};
    p.View()->OnContextMenu(QPoint(1, 1), true);
    RunPostedWork();
    RunPostedWork();
    ASSERT_EQ(browse.folderRequests.size(), 2u);
    EXPECT_TRUE(browse.folderRequests[0].networkOnly);
    ASSERT_EQ(p.msgs.Requests().size(), 1u);
    EXPECT_EQ(p.msgs.Requests()[0].textId, IDL_CHOOSE_NETWORK_LOCATION);
    FolderNode* share = root->Child(root->ChildCount() - 1);
    EXPECT_EQ(share->Data().GetName(), "\\\\srv\\share");
    EXPECT_EQ(p.View()->GetSelectedItem(), root);
    EXPECT_TRUE(p.Caption().endsWith(" *"));

    const int count = root->ChildCount();
    browse.folders = {QStringLiteral("\\\\srv\\share")};
    EXPECT_EQ(RunCommand(*p.Frame(), ID_ADD_NETWORK_LOCATION), CmdResult::Ran);
    EXPECT_EQ(root->ChildCount(), count);

    // Every item of the network kind may be removed, a mapped drive too
    // (kept here on No); a fixed drive may not. The added location goes
    // after Yes.
    p.View()->SelectItem(p.Tree().FindItemByPath(QStringLiteral("C:"), false), false);
    EXPECT_FALSE(IsCommandEnabled(*p.Frame(), ID_REMOVE_NETWORK_LOCATION));
    FolderNode* mapped = p.Tree().FindItemByPath(QStringLiteral("N:"), false);
    p.View()->SelectItem(mapped, false);
    EXPECT_TRUE(IsCommandEnabled(*p.Frame(), ID_REMOVE_NETWORK_LOCATION));
    p.msgs.QueueAnswer(IDNO);
    EXPECT_EQ(RunCommand(*p.Frame(), ID_REMOVE_NETWORK_LOCATION), CmdResult::Ran);
    EXPECT_EQ(p.msgs.Requests().back().args, QStringList{"N:"});
    EXPECT_EQ(p.Tree().FindItemByPath(QStringLiteral("N:"), false), mapped);
    p.Frame()->SwitchView(0);
    p.View()->SelectItem(share, false);
    EXPECT_TRUE(IsCommandEnabled(*p.Frame(), ID_REMOVE_NETWORK_LOCATION));
    p.msgs.QueueAnswer(IDYES);
    EXPECT_EQ(RunCommand(*p.Frame(), ID_REMOVE_NETWORK_LOCATION), CmdResult::Ran);
    EXPECT_EQ(p.msgs.Requests().back().textId, IDL_REMOVE_FILE_QUESTION);
    EXPECT_EQ(root->ChildCount(), count - 1);
    EXPECT_EQ(p.Tree().FindChildByName(root, QStringLiteral("\\\\srv\\share")), nullptr);
}

// Tools > Go to special folder from another view: the real chooser lists the
// special folders, the choice is shown selected in the folder tree, and the
// next time the chooser starts on it.
TEST(FolderTreeEndToEnd, GoToSpecialFolderThroughTheChooser)
{
    Program p;
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner(&runner);
    QtSpecialFolderService chooser(p.fs);
    ScopedSpecialFolderService useChooser(&chooser);
    ASSERT_TRUE(p.Start());
    p.Frame()->SwitchView(CMainFrame::LockedView);
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));
    const QString desktop = p.fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    const QString documents = p.fs.GetSpecialFolderPath(CSIDL_PERSONAL);
    // The chooser's row that names path.
    auto rowOf = [](QListWidget* list, const QString& path) {
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->text().endsWith(u'(' + path + u')'))
                return i;
        return -1;
    };
    // The path of the row the chooser started on, then path chosen and OK.
    QString startedOn;
    auto choose = [&](const QString& path) {
        runner.Queue([&, path](QDialog& d) {
            auto* list = d.findChild<QListWidget*>(QString::number(DlgSpecFolder::kListId));
            ASSERT_NE(list, nullptr);
            ASSERT_NE(list->currentItem(), nullptr);
            startedOn = list->currentItem()->text();
            list->setCurrentRow(rowOf(list, path));
            QTest::mouseClick(d.findChild<QWidget*>(QString::number(IDOK)), Qt::LeftButton);
        });
    };
    auto startedOnPath = [&](const QString& path) { return startedOn.endsWith(u'(' + path + u')'); };

    choose(desktop);
    p.ChooseFromMenu(ID_GO_TO_SPECIAL_FOLDER);
    ASSERT_EQ(runner.Runs().size(), 1u);
    EXPECT_EQ(p.Frame()->ViewMode(), CMainFrame::FolderTreeView);
    EXPECT_EQ(p.View()->GetSelectedPath(), desktop);
    EXPECT_EQ(p.View()->TreeCtrl()->currentIndex(),
              p.View()->Model()->IndexOf(p.Tree().FindItemByPath(desktop, false)));

    // Handed back: the chooser starts on the desktop; documents this time.
    choose(documents);
    p.ChooseFromMenu(ID_GO_TO_SPECIAL_FOLDER);
    EXPECT_TRUE(startedOnPath(desktop)) << startedOn.toStdString();
    EXPECT_EQ(p.View()->GetSelectedPath(), documents);

    // Cancelled after it started on documents: the selection stays.
    runner.Queue([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>(QString::number(DlgSpecFolder::kListId));
        ASSERT_NE(list, nullptr);
        startedOn = list->currentItem() ? list->currentItem()->text() : QString();
        list->setCurrentRow(rowOf(list, desktop));
        d.reject();
    });
    p.ChooseFromMenu(ID_GO_TO_SPECIAL_FOLDER);
    EXPECT_EQ(runner.Runs().size(), 3u);
    EXPECT_TRUE(startedOnPath(documents)) << startedOn.toStdString();
    EXPECT_EQ(p.View()->GetSelectedPath(), documents);
}

// Refresh branch from the shortcut menu after the disk changed under an open
// folder: the view shows the new folder and drops the gone ones (one with a
// stored value after the question), the stored value below comes back, the
// folder stays selected and open.
TEST(FolderTreeEndToEnd, RefreshBranchShowsWhatTheDiskHoldsNow)
{
    Program p;
    p.fs.AddFolder(QStringLiteral("C:\\Data\\Old"));
    p.fs.AddFolder(QStringLiteral("C:\\Data\\Reports\\Year"));
    p.fs.AddFolder(QStringLiteral("C:\\Data\\Gone"));
    FakeMenuService menus;
    ScopedMenuService useMenus(&menus);
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner(&runner);
    ASSERT_TRUE(p.Start());
    p.Frame()->SwitchView(CMainFrame::FolderTreeView);
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));
    QTreeView* tree = p.View()->TreeCtrl();
    FolderNode* data = p.Tree().FindItemByPath(QStringLiteral("C:\\Data"), true);
    FolderNode* reports = p.Tree().FindItemByPath(QStringLiteral("C:\\Data\\Reports"), true);
    ASSERT_NE(reports, nullptr);
    p.Tree().SetUserAttr(reports, 0, 0, 3);
    p.Tree().SetUserAttr(p.Tree().FindItemByPath(QStringLiteral("C:\\Data\\Gone"), true), 0, 2, 0);
    p.Tree().ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    p.Doc()->SetModifiedFlag(false);
    tree->expand(p.View()->Model()->IndexOf(data));
    tree->expand(p.View()->Model()->IndexOf(reports));
    EXPECT_EQ(p.ShownChildren(data), (QStringList{"Gone", "Old", "Reports"}));

    ASSERT_TRUE(p.fs.CreateFolder(QStringLiteral("C:\\Data\\New")));
    ASSERT_TRUE(p.fs.RemoveFolder(QStringLiteral("C:\\Data\\Old")));
    // A folder with a stored value is gone too: the missing-item question
    // comes, answered "skip this item".
    ASSERT_TRUE(p.fs.RemoveFolder(QStringLiteral("C:\\Data\\Gone")));
    QString asked;
    runner.Queue([&](QDialog& d) {
        auto* edit = DlgItem<QLineEdit>(d, IDC_FIND_PATH);
        asked = edit ? edit->text() : QString();
        QTest::mouseClick(DlgItem<QWidget>(d, IDC_FIND_SKIP), Qt::LeftButton);
    });
    const QModelIndex dataIndex = p.View()->Model()->IndexOf(data);
    tree->scrollTo(dataIndex);
    menus.QueueChoice(ID_REFRESH_BRANCH);
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, tree->visualRect(dataIndex).center());
    RunPostedWork();
    RunPostedWork();
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_TRUE(p.msgs.Requests().empty());
    EXPECT_EQ(runner.Runs(), std::vector<QString>{"Dlg503"});
    EXPECT_EQ(asked, "C:\\Data\\Gone");

    EXPECT_EQ(p.ShownChildren(data), (QStringList{"New", "Reports"}));
    EXPECT_EQ(p.View()->GetSelectedItem(), data);
    EXPECT_TRUE(tree->isExpanded(p.View()->Model()->IndexOf(data)));
    FolderNode* fresh = p.Tree().FindChildByName(data, QStringLiteral("New"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(tree->visualRect(p.View()->Model()->IndexOf(fresh)).isValid());
    // The stored value is back on the refilled folder; its own branch is
    // closed again.
    reports = p.Tree().FindChildByName(data, QStringLiteral("Reports"));
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->Data().GetUserAttr(0), (AttrPair{0, 3}));
    EXPECT_EQ(p.Role(reports, FolderTreeModel::IconIndexRole), ICON_FOLDER_HIDDEN);
    EXPECT_FALSE(tree->isExpanded(p.View()->Model()->IndexOf(reports)));
    EXPECT_TRUE(p.Caption().endsWith(" *"));
}

} // namespace

// A path as long as a path may be, shown in the status bar: the window keeps
// its size on the screen and the pane shows the path's two ends, the whole
// of it in its tool tip.
TEST(FolderTreeEndToEnd, LongPathInTheStatusBarKeepsTheWindowOnTheScreen)
{
    QString path = QStringLiteral("C:\\Data");
    while (path.size() < 230)
        path += QStringLiteral("\\Folder_with_a_long_name");
    Program p;
    p.fs.AddFolder(path);
    ASSERT_TRUE(p.Start());
    p.Frame()->SwitchView(2);
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));
    const QRect screen = p.Frame()->screen()->availableGeometry();
    ASSERT_TRUE(screen.contains(p.Frame()->frameGeometry()));

    FolderNode* item = p.Tree().FindItemByPath(path, true);
    ASSERT_NE(item, nullptr);
    p.View()->SelectItem(item, false);
    RunPostedWork();
    CStatusBar* bar = p.Frame()->GetStatusBar();
    EXPECT_EQ(bar->GetPaneText(0), path);
    EXPECT_TRUE(screen.contains(p.Frame()->frameGeometry())) << p.Frame()->frameGeometry().width();
    QLabel* pane = bar->Pane(0);
    EXPECT_TRUE(pane->text().startsWith(QStringLiteral("C:\\Data\\"))) << pane->text().toStdString();
    EXPECT_TRUE(pane->text().endsWith(QStringLiteral("\\Folder_with_a_long_name")));
    EXPECT_LT(pane->text().size(), path.size());
    EXPECT_EQ(pane->toolTip(), path);
    // The indicator pane stays whole beside it.
    EXPECT_TRUE(bar->rect().contains(bar->Pane(1)->geometry()));
}

// C:\\Many with count sub-folders f0000, f0001, ...
void AddManyFolders(Program& p, int count)
{
    for (int i = 0; i < count; ++i)
        p.fs.AddFolder(QStringLiteral("C:\\Many\\f%1").arg(i, 4, 10, QLatin1Char('0')));
}

// A fill of a folder of many sub-folders lets the waiting messages through:
// a repaint and a click queued before it are handled while it runs, and the
// click's own attempt to fill the same folder again does nothing.
TEST(FolderTreeEndToEnd, FillOfManyFoldersLetsPaintsAndClicksThrough)
{
    constexpr int kFolders = 1000;
    Program p;
    AddManyFolders(p, kFolders);
    ASSERT_TRUE(p.Start());
    p.Frame()->SwitchView(2);
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));
    QTreeView* tree = p.View()->TreeCtrl();
    tree->expand(p.View()->Model()->index(0, 0));
    tree->expand(p.View()->Model()->IndexOf(p.Item("C:")));
    RunPostedWork();
    FolderNode* many = p.Item("C:\\Many");
    ASSERT_NE(many, nullptr);
    ASSERT_EQ(many->ChildCount(), 0);

    struct PaintProbe : QWidget {
        using QWidget::QWidget;
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    auto* probe = new PaintProbe(p.Frame()->statusBar());
    probe->setGeometry(0, 0, 8, 8);
    probe->show();
    auto* button = new QPushButton(QStringLiteral("again"), p.Frame()->statusBar());
    button->setGeometry(10, 0, 40, 16);
    button->show();
    RunPostedWork();
    int clicks = 0;
    int childrenSeenByClick = -1;
    FolderNode* refilled = many;
    QObject::connect(button, &QPushButton::clicked, [&] {
        ++clicks;
        childrenSeenByClick = many->ChildCount();
        refilled = p.Tree().FillChildren(many, QStringLiteral("f0999"));
    });

    const int paintsBefore = probe->paints;
    probe->update();
    const QPoint at(5, 5);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    // The user opens the folder; nothing else runs the event loop meanwhile.
    tree->expand(p.View()->Model()->IndexOf(many));

    EXPECT_GT(probe->paints, paintsBefore);
    EXPECT_EQ(clicks, 1);
    EXPECT_GE(childrenSeenByClick, 0);
    EXPECT_LT(childrenSeenByClick, kFolders);
    EXPECT_EQ(refilled, nullptr);
    EXPECT_EQ(many->ChildCount(), kFolders);
    QStringList names;
    for (const FolderNode* c : many->Children())
        names.append(c->Data().GetName());
    names.removeDuplicates();
    EXPECT_EQ(names.size(), kFolders);
    EXPECT_EQ(p.View()->Model()->rowCount(p.View()->Model()->IndexOf(many)), kFolders);
}

// A configuration read into the tree fills its folders without letting
// waiting work through: what ran then would see half of the configuration
// (an Apply would save it). The work runs once the reading is done.
TEST(FolderTreeEndToEnd, ReadingAConfigurationLetsNoWaitingWorkThrough)
{
    constexpr int kFolders = 1000;
    Program p;
    AddManyFolders(p, kFolders);
    ASSERT_TRUE(p.Start());
    p.Frame()->show();
    FolderNode* last = p.Tree().FindItemByPath(QStringLiteral("C:\\Many\\f0999"), true);
    ASSERT_NE(last, nullptr);
    p.Tree().SetUserAttr(last, 0, 0, 3);
    p.Doc()->SetModifiedFlag(true);
    ASSERT_EQ(RunCommand(*p.Frame(), kApplyChanges), CmdResult::Ran);
    RunPostedWork();

    int runs = 0;
    bool sawWholeConfiguration = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ++runs;
            FolderNode* item = p.Item("C:\\Many\\f0999");
            sawWholeConfiguration = item && item->Data().GetUserAttr(0).m_visibility == 3;
        },
        Qt::QueuedConnection);
    p.Doc()->OnRefreshAll();
    EXPECT_EQ(runs, 0);
    RunPostedWork();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(sawWholeConfiguration);
}

// Choosing a user recomputes every item under the wait cursor.
TEST(FolderTreeEndToEnd, RecomputeForAnotherUserShowsTheWaitCursor)
{
    Program p;
    ASSERT_TRUE(p.Start());
    p.Settings().m_users.AppendUser(1, QStringLiteral("bob"));
    p.Frame()->FillUserCombo();
    struct CursorProbe : FolderTreeObserver {
        std::vector<int> shapes;
        void SubtreeChanged(FolderNode*) override
        {
            const QCursor* c = QGuiApplication::overrideCursor();
            shapes.push_back(c ? int(c->shape()) : -1);
        }
    } probe;
    p.Tree().AddObserver(&probe);
    for (int mode : {2, 0}) {
        SCOPED_TRACE(mode);
        p.Frame()->SwitchView(mode);
        probe.shapes.clear();
        p.Frame()->GetUserCombo()->setCurrentIndex(p.Frame()->GetUserCombo()->currentIndex() == 0 ? 1 : 0);
        ASSERT_FALSE(probe.shapes.empty());
        for (int shape : probe.shapes)
            EXPECT_EQ(shape, int(Qt::WaitCursor));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    p.Tree().RemoveObserver(&probe);
}
