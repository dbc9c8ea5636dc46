// The folder tree view's commands through its widgets: the shortcut menu and
// its position, renaming with F2, the value commands, added files, expand and
// compact, the per-user operations, opening and the special folders.
// Also covers AdminViewFoldersCmds.cpp (the view's command handlers) and
// controls/SpecialFolderService.cpp (the chooser's seam).
#include "model/FolderTreeCommands.h"
#include "controls/MenuService.h"
#include "model/AttrCommands.h"
#include "model/FolderChecks.h"
#include "model/FolderTree.h"
#include "model/UserList.h"
#include "platform/CmdTarget.h"
#include "platform/MemWinFs.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeAdvisor.h"
#include "support/FakeBrowseService.h"
#include "support/FakeMenuService.h"
#include "support/FakeMsgService.h"
#include "support/FakeShellService.h"
#include "support/FakeSpecialFolderService.h"
#include "support/FolderTreeTestAccess.h"
#include "views/AdminViewFolders.h"
#include "views/FolderTreeModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace {

// 1234 and 1231 are also spelled out as digits in the expected strings of ShortcutMenuByItemKind,
// so a changed id must be changed there as well.
constexpr int kOpen = 1234;
constexpr int kRename = 1231;
constexpr int kAddFiles = ID_ADD_FILES;
constexpr int kRemoveFile = ID_REMOVE_FILE;
constexpr int kExpandCompact = ID_EXPAND_COMPACT;
constexpr int kSpecialFolder = ID_GO_TO_SPECIAL_FOLDER;

void RunPostedWork()
{
    // Twice: a posted menu posts its choice.
    for (int i = 0; i < 2; ++i) {
        // The first pass shows a posted menu, which posts the chosen command; the second pass runs
        // that command. With a single pass a test could look at the result too early.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Plays the main window: it records what the view asks for and sends commands back into the view,
// so the view's own enabling rules still decide whether a handler runs.
class TreeHost : public FolderViewHost {
public:
    explicit TreeHost(UserList& users) : m_users(users) {}
    ViewMode GetViewMode() const override { return m_mode; }
    void SwitchView(ViewMode mode) override
    {
        // Recorded and also adopted, so a later GetViewMode answers with the mode the view
        // switched to.
        m_switches.push_back(mode);
        m_mode = mode;
    }
    // Posted as the main window would get it: through the view's routing.
    void PostCommand(int id) override
    {
        // Recorded before the routing, so an id appears in m_posted even when its update handler
        // then keeps it from running.
        m_posted.push_back(id);
        ::PostCommand(m_view, id);
    }
    WinFs* FileSystem() override { return m_fs; }
    void SetModified(bool modified) override { m_modified = modified; }
    bool IsProtectionOn() const override { return m_protectionOn; }
    void UseEditAccelerators(bool editing) override { m_editAccels.push_back(editing); }
    void RunIdle() override { ++m_idlePasses; }
    bool RunFrameCommand(int id) override
    {
        // Runs at once instead of being posted, and the result of the command is dropped: F2 on a
        // drive is recorded here although no editor opens.
        m_frameCommands.push_back(id);
        ::RunCommand(*m_view, id);
        return true;
    }
    QString GetAttrCaption(AttrHalf half) const override
    {
        // Asks for the user's name and the user count at each call, so a test that adds a user or
        // changes the current one gets new captions in the next menu.
        return AttrCommands::GetAttrCaption(half, m_users.GetCurrentUserName(), m_users.GetUserCount());
    }

    UserList& m_users;
    // Not owned, and null until SetUp fills it in: the view takes the host in its constructor, so
    // the host cannot be given the view any earlier. Commands sent through the host need it.
    CAdminViewFolders* m_view = nullptr;
    WinFs* m_fs = nullptr;
    ViewMode m_mode = FolderTreeView;
    std::vector<int> m_switches;
    std::vector<int> m_posted;
    std::vector<int> m_frameCommands;
    std::vector<bool> m_editAccels;
    bool m_modified = false;
    bool m_protectionOn = false;
    int m_idlePasses = 0;
};

class CheckHost : public FolderCheckHost {
public:
    explicit CheckHost(UserList& users) : m_users(users) {}
    // Read from the live list, so users added in the middle of a test count in the checks as well.
    int GetUserCount() const override { return m_users.GetUserCount(); }
    UserList& m_users;
};

// What the main frame does with keys: the view's accelerators first.
class AccelFilter : public QObject {
public:
    // A filter on the application object sees key events before the target widget does, which is
    // what lets an accelerator win over the tree's own key handling.
    explicit AccelFilter(CAdminViewFolders& view) : m_view(view) { qApp->installEventFilter(this); }
    ~AccelFilter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        // The label editor is a descendant of the view, so its keys pass through here too. A true
        // result swallows the key; false lets the widget have it, as Delete in the editor needs.
        if (e->type() == QEvent::KeyPress && w && (w == &m_view || m_view.isAncestorOf(w)))
            return m_view.TranslateViewAccelerator(static_cast<QKeyEvent*>(e));
        return false;
    }

private:
    CAdminViewFolders& m_view;
};

class FolderTreeCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The disk is laid out before ResetTree reads it, and the host gets its pointers before
        // OnInitialUpdate lets the view call back. Folders or drives that a test adds later may
        // need another ResetTree.
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Reports"));
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Other"));
        m_fs.AddFolder(QStringLiteral("C:\\Vault\\Inner"));
        m_fs.AddFile(QStringLiteral("C:\\Data\\a.txt"));
        m_fs.AddFile(QStringLiteral("C:\\Data\\b.txt"));
        m_fs.AddShare(QStringLiteral("\\\\srv\\share"));
        m_fs.AddShare(QStringLiteral("\\\\srv\\mapped"));
        m_fs.MapNetworkDrive(u'N', QStringLiteral("\\\\srv\\mapped"));
        m_host.m_view = &m_view;
        m_host.m_fs = &m_fs;
        m_view.SetChecks(&m_checks);
        m_view.SetAttrs(&m_attrs);
        ASSERT_TRUE(m_tree.ResetTree(nullptr));
        m_view.OnInitialUpdate();
        m_view.resize(500, 700);
        m_view.show();
        // Row rectangles, scrolling and focus are only meaningful once the window is really on
        // screen, so the tests wait for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        // Drops anything posted during start-up, since tests compare m_posted as a whole list.
        m_host.m_posted.clear();
    }

    FolderNode* Item(const char* path) { return m_tree.FindItemByPath(QString::fromLatin1(path), true); }
    void Select(FolderNode* item) { m_view.SelectItem(item, false); }
    QTreeView* Tree() { return m_view.TreeCtrl(); }
    QRect RowRect(FolderNode* item)
    {
        const QModelIndex idx = m_view.Model()->IndexOf(item);
        // Scrolls first, because visualRect answers in viewport coordinates for the current scroll
        // position, and a row outside the viewport could not be clicked.
        Tree()->scrollTo(idx);
        return Tree()->visualRect(idx);
    }
    // The open label editor (closed ones wait for their deletion hidden).
    QLineEdit* Editor()
    {
        for (QLineEdit* e : Tree()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // A menu as "id id - [caption] ...": "-" a separator, "g" after a greyed
    // item, a sub-menu by its caption.
    static QString Describe(const std::vector<MenuItemState>& items)
    {
        // "34206 34207g" thus means one enabled and one greyed command. The entries inside a
        // sub-menu are not listed; a test that needs them walks the children itself.
        QStringList out;
        for (const MenuItemState& s : items) {
            if (s.separator)
                out << QStringLiteral("-");
            else if (s.submenu)
                out << u'[' + s.text + u']';
            else
                out << QString::number(s.id) + (s.enabled ? QString() : QStringLiteral("g"));
        }
        return out.join(u' ');
    }
    QString MenuOf(FolderNode* item)
    {
        Select(item);
        // Calls the menu directly instead of posting it, so the result is there on return. Each
        // menu shown adds an entry to Shown(), which lets ShortcutMenuByItemKind find one by its
        // case number.
        m_view.TrackItemMenu(&m_view, QPoint(10, 10));
        return m_menus.Shown().empty() ? QString() : Describe(m_menus.Shown().back());
    }
    // F2, then text typed over the selected label, then a key.
    void RenameWithKeys(FolderNode* item, const QString& text, Qt::Key end)
    {
        Select(item);
        Tree()->setFocus();
        QTest::keyClick(Tree(), Qt::Key_F2);
        // The editor is fetched after F2, as it exists only while a label is being edited. If none
        // opens, the assertion leaves this helper and not the calling test.
        QLineEdit* editor = Editor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, end);
        RunPostedWork();
    }
    int IconOf(FolderNode* item)
    {
        // Asks the model for the picture it gives the tree. That picture follows the current
        // user's value, so a change for another user leaves it alone.
        return m_view.Model()->data(m_view.Model()->IndexOf(item), FolderTreeModel::IconIndexRole).toInt();
    }

    // Each fake stands before the scoped object that puts it in use. Members are destroyed in
    // reverse order, so the fake is withdrawn before it goes away, and the view, declared further
    // down, is gone before either.
    FakeMsgService m_msgs;
    ScopedMsgService m_useMsgs{&m_msgs};
    FakeMenuService m_menus;
    ScopedMenuService m_useMenus{&m_menus};
    FakeBrowseService m_browse;
    ScopedBrowseService m_useBrowse{&m_browse};
    FakeShellService m_shell;
    ScopedShellService m_useShell{&m_shell};
    FakeSpecialFolderService m_special;
    ScopedSpecialFolderService m_useSpecial{&m_special};
    FakeAdvisor m_advisor;
    ScopedAdvisor m_useAdvisor{&m_advisor};
    MemWinFs m_fs;
    UserList m_users;
    // From here on each object holds references to ones declared above it: the checks use the
    // tree, the commands use the checks, and the view uses the tree and the host. Reordering these
    // members would hand out references to objects not yet constructed.
    FolderTree m_tree{m_fs, nullptr, &m_users};
    CheckHost m_checkHost{m_users};
    FolderChecks m_checks{m_tree, m_checkHost};
    AttrCommands m_attrs{m_checks};
    TreeHost m_host{m_users};
    CAdminViewFolders m_view{m_tree, m_host};
    // Declared last, so it is removed from the application before the view it refers to is
    // destroyed.
    AccelFilter m_accels{m_view};
};

// ---------------------------------------------------------------- shortcut menu

TEST_F(FolderTreeCommandsTest, ShortcutMenuByItemKind)
{
    const QString vis = GetLangString(IDL_VISIBILITY_MENU);
    const QString acc = GetLangString(IDL_ACCESS_MENU);
    // A value of its own changes the middle group of the folder's menu: 32901 32923 for C:\Data,
    // but 32902 for C:\Data\Reports.
    m_tree.SetUserAttr(Item("C:\\Data"), 0, 0, 3);
    // The password entry is what makes C:\Vault the locked folder of the table. Its menu has 34205
    // 32943 where others have the value sub-menus, and C:\Vault\Inner below it loses those
    // sub-menus too.
    EditData(Item("C:\\Vault")).EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER, FolderPwHash{}, QStringView());
    ASSERT_TRUE(AddFileItems(m_tree, {QStringLiteral("C:\\Data\\a.txt")}).ok);
    FolderNode* file = m_tree.FindChildByName(Item("C:\\Data"), QStringLiteral("a.txt"));
    const QString values = QStringLiteral("[%1] [%2]").arg(acc, vis);
    struct Case {
        const char* what;
        FolderNode* item;
        ViewMode mode;
        QString menu;
    };
    // The order matters, as the checks after the loop pick menus 3 and 4 by index. In these rows
    // 1231 is offered for folders and the file but not for the root, drives or the network
    // location; 34207 is enabled just for the file; and 32952 is greyed for the root and the fixed
    // drive but enabled for the share and the mapped drive.
    const Case cases[] = {
        {"root", m_tree.GetRootItem(), FolderTreeView, "34505 - 32907 - 34206 34207g - 32950 32952g"},
        {"fixed drive", Item("C:"), FolderTreeView,
         "1234 34506 - 32902 - " + values + " - 34206 34207g - 32950 32952g"},
        {"folder without values", Item("C:\\Data\\Reports"), FolderTreeView,
         "1234 1231 34506 - 32902 - " + values + " - 34206 34207g"},
        {"folder with values", Item("C:\\Data"), FolderTreeView,
         "1234 1231 34506 - 32901 32923 - " + values + " - 34206 34207g"},
        {"file", file, FolderTreeView, "1234 1231 34506 - 32902 - " + values + " - 34206 34207"},
        {"below a locked folder", Item("C:\\Vault\\Inner"), FolderTreeView, "1234 1231 34506 - 32902 - 34206 34207g"},
        {"locked folder", Item("C:\\Vault"), FolderTreeView, "1234 1231 34506 - 34205 32943 - 34206 34207g"},
        {"network location", Item("\\\\srv\\share"), FolderTreeView,
         "1234 34506 - 32902 - " + values + " - 34206 34207g - 32950 32952"},
        {"mapped drive", Item("N:"), FolderTreeView,
         "1234 34506 - 32902 - " + values + " - 34206 34207g - 32950 32952"},
        {"a list's row", Item("C:\\Data"), RestrictedView, "1234 - 32901 32923 - " + values},
    };
    for (const Case& c : cases) {
        // Set before the menu is built, since the mode shapes it: the same C:\Data has a long menu
        // in the tree view and a short one in the restricted view.
        m_host.m_mode = c.mode;
        EXPECT_EQ(MenuOf(c.item), c.menu) << c.what;
    }
    // The open item names what it opens; the file has no "empty".
    EXPECT_EQ(m_menus.Shown()[4][0].text, GetLangString(IDL_CONTEXT_OPEN_FILE));
    // Index 3 is the "folder with values" row and index 4 the file; a case inserted ahead of them
    // shifts both.
    EXPECT_EQ(m_menus.Shown()[3][0].text, GetLangString(IDL_CONTEXT_OPEN_FOLDER));
    for (const MenuItemState& s : m_menus.Shown()[4]) {
        if (s.submenu && s.text == vis) {
            for (const MenuItemState& v : s.children)
                EXPECT_NE(v.id, ID_VISIBILITY_EMPTY);
        }
    }
}

TEST_F(FolderTreeCommandsTest, CaptionsNameTheCurrentUserWhenThereAreSeveral)
{
    // The second user brings the count to two, which switches the captions to the texts that take
    // a name.
    m_users.AppendUser(1, QStringLiteral("bob"));
    m_users.SetCurrentUser(1);
    const QString menu = MenuOf(Item("C:\\Data\\Reports"));
    // Describe puts a sub-menu's caption in brackets, so including them in the search matches the
    // whole caption and not just a part of it.
    EXPECT_TRUE(menu.contains(u'[' + FormatMsg(GetLangString(IDL_ACCESS_MENU_OF_USER), {QStringLiteral("bob")}) + u']'))
        << menu.toStdString();
    EXPECT_TRUE(
        menu.contains(u'[' + FormatMsg(GetLangString(IDL_VISIBILITY_MENU_OF_USER), {QStringLiteral("bob")}) + u']'));
    // bob's own value is the default item of the visibility menu.
    m_tree.SetUserAttr(Item("C:\\Data\\Reports"), 1, 0, 3);
    // Shown again because the first snapshot was taken before the value changed; the returned text
    // is not needed, only the new entry in Shown().
    MenuOf(Item("C:\\Data\\Reports"));
    // Points into the recorded menu, so no further menu may be shown until the loop below has
    // finished.
    const MenuItemState* visibility = nullptr;
    for (const MenuItemState& s : m_menus.Shown().back())
        if (s.submenu && s.text == FormatMsg(GetLangString(IDL_VISIBILITY_MENU_OF_USER), {QStringLiteral("bob")}))
            visibility = &s;
    ASSERT_NE(visibility, nullptr);
    // Compares both ways: "hidden" must carry the default mark and no other entry may.
    for (const MenuItemState& v : visibility->children)
        EXPECT_EQ(v.isDefault, v.id == ID_VISIBILITY_HIDDEN) << v.id;
}

TEST_F(FolderTreeCommandsTest, ARightClickSelectsAndTheMenuComesPosted)
{
    FolderNode* reports = Item("C:\\Data\\Reports");
    FolderNode* data = Item("C:\\Data");
    // Another row is selected first, so that the click has to move the selection for the test to
    // pass.
    Select(data);
    const QRect r = RowRect(reports);
    // The fake hands this out when the menu is shown, so it must be queued before the posted work
    // runs.
    m_menus.QueueChoice(kOpen);
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, Qt::NoModifier, r.center());
    EXPECT_EQ(m_view.GetSelectedItem(), reports);
    EXPECT_TRUE(m_menus.Shown().empty()); // not yet: it is posted
    RunPostedWork();
    ASSERT_EQ(m_menus.Shown().size(), 1u);
    EXPECT_EQ(m_host.m_idlePasses, 1);
    // The click position is relative to the viewport, while the menu is placed in screen
    // coordinates.
    EXPECT_EQ(m_menus.Positions()[0], Tree()->viewport()->mapToGlobal(r.center()));
    // The choice was posted with its id, and ran.
    EXPECT_EQ(m_host.m_posted, std::vector<int>{kOpen});
    EXPECT_EQ(m_shell.calls, QStringList{"open C:\\Data\\Reports"});

    // Empty space below the rows: the selected item's menu; a dismissed
    // menu posts nothing.
    QTest::mouseClick(Tree()->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, Tree()->viewport()->height() - 3));
    // No choice is queued this time, which the fake treats as a dismissed menu, so m_posted keeps
    // its single entry from before.
    RunPostedWork();
    ASSERT_EQ(m_menus.Shown().size(), 2u);
    EXPECT_EQ(m_view.GetSelectedItem(), reports);
    EXPECT_EQ(Describe(m_menus.Shown()[1]), Describe(m_menus.Shown()[0]));
    EXPECT_EQ(m_host.m_posted.size(), 1u);
}

TEST_F(FolderTreeCommandsTest, TheKeyboardMenuOpensBelowTheTextAndNotWithoutASelection)
{
    FolderNode* data = Item("C:\\Data");
    Select(data);
    const QRect row = RowRect(data);
    Tree()->setFocus();
    // Shift+F10 arrives through the view's accelerators, the menu key as a context menu event.
    // Both menus are recorded without RunPostedWork, so the keyboard menu opens at once, unlike
    // the one from a right click.
    QTest::keyClick(Tree(), Qt::Key_F10, Qt::ShiftModifier);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), Tree()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(Tree(), &menuKey);
    ASSERT_EQ(m_menus.Positions().size(), 2u);
    const QPoint at = Tree()->viewport()->mapFromGlobal(m_menus.Positions()[0]);
    // Past the picture, one pixel below the row.
    EXPECT_GT(at.x(), row.left() + Tree()->iconSize().width());
    // Leaves up to 15 pixels past the picture for the style's margin, so the exact spacing is not
    // fixed by the test.
    EXPECT_LT(at.x(), row.left() + Tree()->iconSize().width() + 16);
    // QRect::bottom() is the last pixel inside the rectangle: a row with top 20 and height 16 has
    // bottom 35, and the menu opens at 36.
    EXPECT_EQ(at.y(), row.bottom() + 1);
    EXPECT_EQ(m_menus.Positions()[1], m_menus.Positions()[0]);

    // Without a current row there is nothing to show a menu for, so the same event adds no third
    // position.
    Tree()->setCurrentIndex(QModelIndex());
    QApplication::sendEvent(Tree(), &menuKey);
    EXPECT_EQ(m_menus.Positions().size(), 2u);
}

TEST_F(FolderTreeCommandsTest, APostedChoiceThatItsUpdateDisablesDoesNotRun)
{
    // Remove file on a folder is greyed; a menu that returned it anyway
    // posts it, and the routing swallows it.
    Select(Item("C:\\Data"));
    m_menus.QueueChoice(kRemoveFile);
    m_view.OnContextMenu(QPoint(1, 1), true);
    RunPostedWork();
    // The host saw the id, yet no message follows. The handler would have shown one for a folder,
    // so the silence proves that it never ran.
    EXPECT_EQ(m_host.m_posted, std::vector<int>{kRemoveFile});
    EXPECT_TRUE(m_msgs.Requests().empty());
    // On the root it is enabled and runs: not a file (40135).
    Select(m_tree.GetRootItem());
    m_menus.QueueChoice(kRemoveFile);
    m_view.OnContextMenu(QPoint(1, 1), true);
    RunPostedWork();
    ASSERT_EQ(m_msgs.Requests().size(), 1u);
    // This message comes from the handler itself, so it shows that the same posted route does run
    // a command that is enabled.
    EXPECT_EQ(m_msgs.Requests()[0].textId, IDL_ONLY_ADDED_FILES_REMOVED);
}

// ---------------------------------------------------------------- rename

TEST_F(FolderTreeCommandsTest, RenameWithTheKeyboard)
{
    struct Case {
        const char* what;
        const char* item;
        QString typed;
        Qt::Key end;
        int message;           // text id, 0 none
        const char* afterPath; // the item's path afterwards
        const char* onDisk;    // must exist afterwards
        bool modified;
    };
    // Return on the unchanged name still counts as a modification, while a refused or cancelled
    // edit does not. For the length row, "C:\Data\" has 8 characters and the name 252, which makes
    // 260, one over the limit. The sibling row looks for C:\Data\Other on disk, as that is the
    // folder a wrong rename would damage.
    const Case cases[] = {
        {"exact same name", "C:\\Data\\Reports", "Reports", Qt::Key_Return, 0, "C:\\Data\\Reports", "C:\\Data\\Reports",
         true},
        {"case change", "C:\\Data\\Reports", "REPORTS", Qt::Key_Return, 0, "C:\\Data\\REPORTS", "C:\\Data\\REPORTS",
         true},
        {"new name", "C:\\Data\\Reports", "Year", Qt::Key_Enter, 0, "C:\\Data\\Year", "C:\\Data\\Year", true},
        {"invalid", "C:\\Data\\Reports", "a|b", Qt::Key_Return, IDL_INVALID_NAME, "C:\\Data\\Reports",
         "C:\\Data\\Reports", false},
        {"a sibling's name", "C:\\Data\\Reports", "Other", Qt::Key_Return, IDL_CANNOT_RENAME, "C:\\Data\\Reports",
         "C:\\Data\\Other", false},
        {"over 259 characters", "C:\\Data\\Reports", QString(252, u'x'), Qt::Key_Return, IDL_CANNOT_RENAME,
         "C:\\Data\\Reports", "C:\\Data\\Reports", false},
        {"network location", "\\\\srv\\share", "other", Qt::Key_Return, IDL_CANNOT_RENAME, "\\\\srv\\share",
         "\\\\srv\\share", false},
        {"escape", "C:\\Data\\Reports", "Gone", Qt::Key_Escape, 0, "C:\\Data\\Reports", "C:\\Data\\Reports", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows share one fixture, so the messages, the accelerator log and the modified flag
        // start afresh; otherwise a row would be judged by what an earlier one left behind.
        m_msgs.Clear();
        m_host.m_editAccels.clear();
        m_host.m_modified = false;
        FolderNode* item = Item(c.item);
        ASSERT_NE(item, nullptr);
        RenameWithKeys(item, c.typed, c.end);
        EXPECT_FALSE(m_view.IsLabelEditing());
        // One switch to the editing accelerators and one back, for each way an edit can end:
        // accepted, refused or cancelled. If the second were missing, Insert and Delete would stop
        // working on the tree.
        EXPECT_EQ(m_host.m_editAccels, (std::vector<bool>{true, false}));
        EXPECT_EQ(Editor(), nullptr);
        if (c.message) {
            ASSERT_EQ(m_msgs.Requests().size(), 1u);
            EXPECT_EQ(m_msgs.Requests()[0].textId, c.message);
            EXPECT_EQ(m_msgs.Requests()[0].args, QStringList{c.typed});
        } else {
            EXPECT_TRUE(m_msgs.Requests().empty());
        }
        // Uses the node found before the rename, so it also shows that the item is renamed in
        // place and pointers to it stay valid.
        EXPECT_EQ(m_tree.GetItemPath(item), QString::fromLatin1(c.afterPath));
        EXPECT_TRUE(m_fs.Exists(QString::fromLatin1(c.onDisk)));
        // The disk holds the item under its shown spelling, case included.
        const QString after = QString::fromLatin1(c.afterPath);
        if (!after.startsWith(QStringLiteral("\\\\"))) {
            const std::optional<WinFindData> found = m_fs.GetFindData(after);
            ASSERT_TRUE(found.has_value());
            // Takes the part after the last backslash: in C:\Data\REPORTS it stands at index 7, so
            // mid(8) gives "REPORTS". The comparison is case-sensitive, so the old spelling would
            // fail.
            EXPECT_EQ(found->cFileName, after.mid(after.lastIndexOf(u'\\') + 1));
        }
        EXPECT_EQ(m_host.m_modified, c.modified);
        // Back to the first name for the next row.
        if (m_tree.GetItemPath(item) != QString::fromLatin1(c.item)) {
            // Goes straight to the disk rename, without editor or questions. The path comparison
            // above is case-sensitive, so REPORTS is put back too, not just Year.
            ASSERT_EQ(RenameItemOnDisk(m_tree, m_fs, item, QStringLiteral("Reports")), RenameResult::Renamed);
        }
    }
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data\\Other")));
}

TEST_F(FolderTreeCommandsTest, TheRootAndDrivesGetNoEditor)
{
    for (FolderNode* item : {m_tree.GetRootItem(), Item("C:"), Item("N:")}) {
        Select(item);
        Tree()->setFocus();
        QTest::keyClick(Tree(), Qt::Key_F2);
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_FALSE(m_view.IsLabelEditing());
    }
    EXPECT_TRUE(m_host.m_editAccels.empty());
    // The key does reach the host as a rename command three times, so it is the command that
    // declines these items, not the accelerator table. The empty accelerator log shows that no
    // edit was even begun.
    EXPECT_EQ(m_host.m_frameCommands, (std::vector<int>{kRename, kRename, kRename}));
}

TEST_F(FolderTreeCommandsTest, WhileEditingDeleteAndInsertEditTheTextAndF1AsksForHelp)
{
    Select(Item("C:\\Data\\Reports"));
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_F2);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // F2 selects the whole label, so Delete alone would clear it. Home drops the selection and
    // puts the cursor in front, so that Delete takes just the "R".
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_EQ(editor->text(), "eports");
    QTest::keyClick(editor, Qt::Key_F1);
    // Delete and Insert leave no trace here because the editor kept them; F1 goes to the frame
    // even during an edit.
    EXPECT_EQ(m_host.m_frameCommands, (std::vector<int>{kRename, 57670}));
    EXPECT_TRUE(m_browse.multiStarts.empty());
    EXPECT_TRUE(m_msgs.Requests().empty());
    // The wizard ends the edit first, keeping the text.
    m_view.EndLabelEditIfActive();
    RunPostedWork();
    EXPECT_FALSE(m_view.IsLabelEditing());
    // The edit was ended from outside and not cancelled, so the text typed so far became the name
    // on disk.
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data\\eports")));
    // Table 131 is back: Insert adds files.
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_Insert);
    EXPECT_EQ(m_browse.multiStarts.size(), 1u);
}

TEST_F(FolderTreeCommandsTest, RenamingAProtectedFolderWhileOnAsksFirst)
{
    m_host.m_protectionOn = true;
    FolderNode* data = Item("C:\\Data");
    // The value sits on the subfolder and not on C:\Data itself: renaming a parent moves what is
    // protected below it, so it has to ask as well.
    m_tree.SetUserAttr(Item("C:\\Data\\Reports"), 0, 2, 0);
    // Queued before the rename, because the question is asked and answered while the edit is being
    // committed.
    m_msgs.QueueAnswer(IDNO);
    RenameWithKeys(data, QStringLiteral("Data2"), Qt::Key_Return);
    ASSERT_EQ(m_msgs.Requests().size(), 1u);
    EXPECT_EQ(m_msgs.Requests()[0].textId, IDS_RENAME_WHILE_ON);
    EXPECT_EQ(m_tree.GetItemPath(data), "C:\\Data");
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data")));
    EXPECT_FALSE(m_host.m_modified);

    m_msgs.QueueAnswer(IDYES);
    RenameWithKeys(data, QStringLiteral("Data2"), Qt::Key_Return);
    // Requests accumulate over the test: one from the refused attempt and one from this.
    EXPECT_EQ(m_msgs.Requests().size(), 2u);
    // The subfolder is looked up under the new parent, both on disk and in the tree, to show that
    // the two moved together.
    EXPECT_TRUE(m_fs.FolderExists(QStringLiteral("C:\\Data2\\Reports")));
    EXPECT_EQ(m_tree.GetItemPath(Item("C:\\Data2\\Reports")), "C:\\Data2\\Reports");
    EXPECT_TRUE(m_host.m_modified);
}

// ---------------------------------------------------------------- values

TEST_F(FolderTreeCommandsTest, ValueCommandsActOnTheSelectionAndEmptyIsOffForFiles)
{
    FolderNode* reports = Item("C:\\Data\\Reports");
    Select(reports);
    m_advisor.answers.push_back(1);
    EXPECT_EQ(RunCommand(m_view, ID_VISIBILITY_HIDDEN), CmdResult::Ran);
    // The pair is access first, then visibility: {0, 3} is default access and hidden.
    EXPECT_EQ(reports->Data().GetUserAttr(0), (AttrPair{0, 3}));
    EXPECT_EQ(IconOf(reports), ICON_FOLDER_HIDDEN);
    // The toggle of the value the user has sets it back.
    EXPECT_EQ(RunCommand(m_view, ID_TOGGLE_HIDDEN), CmdResult::Ran);
    EXPECT_EQ(reports->Data().GetUserAttr(0), (AttrPair{0, 0}));

    ASSERT_TRUE(AddFileItems(m_tree, {QStringLiteral("C:\\Data\\a.txt")}).ok);
    Select(m_tree.FindChildByName(Item("C:\\Data"), QStringLiteral("a.txt")));
    EXPECT_FALSE(IsCommandEnabled(m_view, ID_VISIBILITY_EMPTY));
    EXPECT_TRUE(IsCommandEnabled(m_view, ID_VISIBILITY_HIDDEN));
    // The root is no selection for them.
    Select(m_tree.GetRootItem());
    // The command counts as run even though the root gives it no item to change, so the untouched
    // data on the next line is the real check.
    EXPECT_EQ(RunCommand(m_view, ID_ACCESS_READ_ONLY), CmdResult::Ran);
    EXPECT_TRUE(m_tree.GetRootItem()->Data().IsEmpty());
}

// ---------------------------------------------------------------- files

TEST_F(FolderTreeCommandsTest, InsertAddsTheChosenFiles)
{
    Select(Item("C:\\Data\\Reports"));
    Tree()->setFocus();
    // Several picks come as the folder followed by bare names, a single pick as one full path, as
    // used further down. The names are given as b, a on purpose, to see what order the tree puts
    // them in.
    m_browse.multi.push_back(QStringList{"C:\\Data", "b.txt", "a.txt"});
    QTest::keyClick(Tree(), Qt::Key_Insert);
    EXPECT_EQ(m_browse.multiStarts, std::vector<QString>{"C:\\Data\\Reports"});
    FolderNode* data = Item("C:\\Data");
    FolderNode* a = m_tree.FindChildByName(data, QStringLiteral("a.txt"));
    FolderNode* b = m_tree.FindChildByName(data, QStringLiteral("b.txt"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Row() + 1, b->Row());
    // The selection goes to the first added file in tree order, a.txt, although b.txt was picked
    // first.
    EXPECT_EQ(m_view.GetSelectedItem(), a);
    EXPECT_TRUE(Tree()->isExpanded(m_view.Model()->IndexOf(data)));
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_TRUE(m_msgs.Requests().empty());

    // Again: nothing added, nothing said; the start is the file's folder.
    m_host.m_modified = false;
    m_browse.multi.push_back(QStringList{"C:\\Data\\b.txt"});
    QTest::keyClick(Tree(), Qt::Key_Insert);
    EXPECT_EQ(m_browse.multiStarts.back(), "C:\\Data");
    // Four children: the folders Reports and Other and the two files. A second b.txt would make
    // five.
    EXPECT_EQ(data->ChildCount(), 4);
    EXPECT_FALSE(m_host.m_modified);
    EXPECT_TRUE(m_msgs.Requests().empty());

    // A folder that is not there.
    m_browse.multi.push_back(QStringList{"C:\\Missing\\c.txt"});
    QTest::keyClick(Tree(), Qt::Key_Insert);
    ASSERT_EQ(m_msgs.Requests().size(), 1u);
    EXPECT_EQ(m_msgs.Requests()[0].textId, IDS_CANNOT_ADD_FILE);

    // The root starts at the desktop; a cancel does nothing.
    Select(m_tree.GetRootItem());
    QTest::keyClick(Tree(), Qt::Key_Insert);
    // No answer is queued, so the dialog counts as cancelled; the start folder is recorded all the
    // same, and the message count stays at the one from before.
    EXPECT_EQ(m_browse.multiStarts.back(), m_fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY));
    EXPECT_EQ(m_msgs.Requests().size(), 1u);
}

TEST_F(FolderTreeCommandsTest, ANamePastThePathLimitIsLeftOutAndToldOnceAfterTheBatch)
{
    // "C:\\Data\\" and the long name make 260 characters: kept cut, it would
    // name another file.
    const QString tooLong = QString(252, u'n');
    Select(Item("C:\\Data"));
    Tree()->setFocus();
    // A refused name stands on each side of a good one, so the batch has to carry on past the
    // first and still report just once.
    m_browse.multi.push_back(QStringList{"C:\\Data", tooLong, "c.txt", tooLong + u'2'});
    QTest::keyClick(Tree(), Qt::Key_Insert);
    FolderNode* data = Item("C:\\Data");
    FolderNode* added = m_tree.FindChildByName(data, QStringLiteral("c.txt"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(m_view.GetSelectedItem(), added);
    EXPECT_TRUE(m_host.m_modified);
    // With the 8 characters of "C:\Data\" a name may have at most 251, giving 259. A name cut to
    // fit would be caught by the missing selection or message, one kept whole by this loop.
    for (FolderNode* child : data->Children())
        EXPECT_LT(child->Data().GetName().size(), 252) << child->Data().GetName().toStdString();
    ASSERT_EQ(m_msgs.Requests().size(), 1u);
    EXPECT_EQ(m_msgs.Requests()[0].textId, IDS_CANNOT_ADD_FILE);
}

TEST_F(FolderTreeCommandsTest, DeleteRemovesAFileAfterTheQuestion)
{
    // These files are not on the fake disk; adding them works because their folder exists.
    ASSERT_TRUE(m_view.AddFiles({"C:\\Data\\Reports", "1.txt", "2.txt", "3.txt"}));
    FolderNode* reports = Item("C:\\Data\\Reports");
    // Looks the name up at each call, since a node found earlier may have been removed by the
    // previous case.
    auto file = [&](const char* n) { return m_tree.FindChildByName(reports, QString::fromLatin1(n)); };
    struct Case {
        const char* remove;
        int answer;
        const char* selectedAfter; // null: the folder
    };
    // Each case starts from what the last one left. "No" keeps 2.txt selected; removing 2.txt
    // selects the next file, 3.txt; removing 3.txt, which has none after it, goes back to 1.txt;
    // removing 1.txt leaves only the folder.
    const Case cases[] = {
        {"2.txt", IDNO, "2.txt"}, {"2.txt", IDYES, "3.txt"}, {"3.txt", IDYES, "1.txt"}, {"1.txt", IDYES, nullptr}};
    for (const Case& c : cases) {
        m_host.m_modified = false;
        Select(file(c.remove));
        Tree()->setFocus();
        m_msgs.QueueAnswer(c.answer);
        QTest::keyClick(Tree(), Qt::Key_Delete);
        EXPECT_EQ(m_msgs.Requests().back().textId, IDL_REMOVE_FILE_QUESTION);
        EXPECT_EQ(m_msgs.Requests().back().args, QStringList{QString::fromLatin1(c.remove)});
        EXPECT_EQ(m_view.GetSelectedItem(), c.selectedAfter ? file(c.selectedAfter) : reports) << c.remove;
        EXPECT_EQ(m_host.m_modified, c.answer == IDYES);
    }
    // The flag must drop with the last child, or the folder would still claim to have something to
    // expand.
    EXPECT_EQ(reports->HasChildrenFlag(), 0);
    // Delete on a folder says only what can be removed; it is disabled.
    const size_t asked = m_msgs.Requests().size();
    QTest::keyClick(Tree(), Qt::Key_Delete);
    EXPECT_EQ(m_msgs.Requests().size(), asked);
    // Calls the handler directly, past the check that disabled the key press above, to reach the
    // message it keeps for items that are not added files.
    m_view.OnRemoveFile();
    EXPECT_EQ(m_msgs.Requests().back().textId, IDL_ONLY_ADDED_FILES_REMOVED);
}

// ---------------------------------------------------------------- expand and compact

TEST_F(FolderTreeCommandsTest, CompactShowsExactlyWhatCarriesSettings)
{
    m_fs.AddDrive(u'D');
    m_fs.AddFolder(QStringLiteral("D:\\X\\Y"));
    m_fs.AddFile(QStringLiteral("C:\\A\\B\\f.txt"));
    // Read again, because the tree built in SetUp does not know drive D: and the new folders.
    ASSERT_TRUE(m_tree.ResetTree(nullptr));
    ASSERT_TRUE(m_view.AddFiles({"C:\\A\\B\\f.txt"}));
    m_tree.SetUserAttr(Item("D:\\X"), 0, 2, 0);
    Item("D:\\X\\Y");
    // Some things open that should close.
    Select(Item("D:\\X"));
    Tree()->expandAll();
    EXPECT_EQ(RunCommand(m_view, kExpandCompact), CmdResult::Ran);
    QStringList expanded;
    // Walks the loaded nodes with an explicit stack. The order of visits is of no interest, as the
    // result is sorted before it is compared.
    std::vector<FolderNode*> stack{m_tree.GetRootItem()};
    while (!stack.empty()) {
        FolderNode* n = stack.back();
        stack.pop_back();
        if (Tree()->isExpanded(m_view.Model()->IndexOf(n)))
            expanded << m_tree.GetItemPath(n);
        stack.insert(stack.end(), n->Children().begin(), n->Children().end());
    }
    expanded.sort();
    // The empty string is the root's path. C:\A\B is open because f.txt lies in it. D:\X has a
    // value, so its parent D: is open, but D:\X itself is closed since nothing below it carries
    // one.
    EXPECT_EQ(expanded, (QStringList{"", "C:", "C:\\A", "C:\\A\\B", "D:"})) << expanded.join(u'|').toStdString();
    // The selection was scrolled into view.
    const QRect r = Tree()->visualRect(m_view.Model()->IndexOf(Item("D:\\X")));
    // visualRect gives an invalid rectangle for a row under a closed parent, so this also proves
    // that the selected item is reachable after compacting.
    EXPECT_TRUE(r.isValid());
    EXPECT_TRUE(Tree()->viewport()->rect().intersects(r));
}

// ---------------------------------------------------------------- per-user operations

TEST_F(FolderTreeCommandsTest, CopyOntoTheCurrentUserRedrawsAndOntoAnotherChangesNoIcon)
{
    m_users.AppendUser(1, QStringLiteral("bob"));
    m_users.AppendUser(2, QStringLiteral("carol"));
    FolderNode* data = Item("C:\\Data");
    // Set for user 1 while user 0 is current, so the icon must stay as it was.
    m_tree.SetUserAttr(data, 1, 0, 3);
    EXPECT_EQ(IconOf(data), ICON_FOLDER_VISIBLE);
    m_view.CopyUserAttributes(nullptr, 1, 2);
    EXPECT_EQ(IconOf(data), ICON_FOLDER_VISIBLE);
    EXPECT_EQ(data->Data().GetUserAttr(2), (AttrPair{0, 3}));
    // User 0 is the target now, so the icons have to follow. Reports has no value of its own and
    // turns hidden through its parent.
    m_view.CopyUserAttributes(nullptr, 1, 0);
    EXPECT_EQ(IconOf(data), ICON_FOLDER_HIDDEN);
    EXPECT_EQ(IconOf(Item("C:\\Data\\Reports")), ICON_FOLDER_HIDDEN);

    // Removing spares the items with passwords and counts the others.
    FolderNode* vault = Item("C:\\Vault");
    m_tree.SetUserAttr(vault, 2, 2, 0);
    EditData(vault).EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER, FolderPwHash{}, QStringView());
    m_tree.SetUserAttr(Item("C:\\Vault\\Inner"), 2, 3, 0);
    // The two are C:\Data, which got {0, 3} from the copy, and C:\Vault\Inner. C:\Vault has a
    // password and keeps its {2, 0}, but that does not spare the item below it.
    EXPECT_EQ(m_view.RemoveUserAttributes(nullptr, 2, true), 2);
    EXPECT_EQ(vault->Data().GetUserAttr(2), (AttrPair{2, 0}));
    EXPECT_EQ(data->Data().GetUserAttr(2), (AttrPair{0, 0}));
    // Starts at one item and takes user 1, whose single value there is the one set at the
    // beginning.
    EXPECT_EQ(m_view.RemoveUserAttributes(data, 1, false), 1);
}

// ---------------------------------------------------------------- navigation

TEST_F(FolderTreeCommandsTest, OpenAndSpecialFolders)
{
    ASSERT_TRUE(m_view.AddFiles({"C:\\Data\\a.txt"}));
    FolderNode* other = Item("C:\\Data\\Other");
    // Removed from the disk only: the node stays in the tree, so the open command meets a folder
    // that no longer exists.
    m_fs.RemoveFolder(QStringLiteral("C:\\Data\\Other"));
    for (FolderNode* item : {Item("C:\\Data"), m_tree.FindChildByName(Item("C:\\Data"), QStringLiteral("a.txt")), other,
                             m_tree.GetRootItem()}) {
        Select(item);
        EXPECT_EQ(RunCommand(m_view, kOpen), CmdResult::Ran);
    }
    // Four items but three calls, as the root opens nothing. An existing folder is opened; the
    // file and the vanished folder are selected instead.
    EXPECT_EQ(m_shell.calls, (QStringList{"open C:\\Data", "select C:\\Data\\a.txt", "select C:\\Data\\Other"}));

    // Starts in another view, so the command must first switch the host before it can select the
    // chosen folder in the tree.
    m_host.m_mode = LockedView;
    const QString desktop = m_fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    m_special.answers.push_back(SpecialFolderChoice{CSIDL_DESKTOPDIRECTORY, desktop});
    EXPECT_EQ(RunCommand(m_view, kSpecialFolder), CmdResult::Ran);
    EXPECT_EQ(m_host.m_switches, std::vector<int>{2});
    EXPECT_EQ(m_view.GetSelectedPath(), desktop);
    // Cancelled: the choice handed in stays the last one taken.
    EXPECT_EQ(RunCommand(m_view, kSpecialFolder), CmdResult::Ran);
    // The fake notes the choice handed in at each call: 0 at first, then the desktop taken by the
    // call before.
    EXPECT_EQ(m_special.lastChoices, (std::vector<int>{0, CSIDL_DESKTOPDIRECTORY}));
    EXPECT_EQ(m_view.GetSelectedPath(), desktop);

    // The last choice is the view's own: another view starts on none, and
    // its choice is not this one's.
    {
        // A second view on the same tree with its own host. The host's view pointer can stay null
        // because the commands are run on the view directly and not through the host.
        TreeHost otherHost(m_users);
        CAdminViewFolders other(m_tree, otherHost);
        m_special.answers.push_back(SpecialFolderChoice{CSIDL_PERSONAL, m_fs.GetSpecialFolderPath(CSIDL_PERSONAL)});
        EXPECT_EQ(RunCommand(other, kSpecialFolder), CmdResult::Ran);
        // No second answer is queued, so this call is cancelled; it is made to see what the view
        // hands in, now the personal folder.
        EXPECT_EQ(RunCommand(other, kSpecialFolder), CmdResult::Ran);
    }
    EXPECT_EQ(RunCommand(m_view, kSpecialFolder), CmdResult::Ran);
    // In order: this view's 0 and desktop, the other view's 0 and personal folder, then this view
    // again with its own desktop. A choice shared between views would show up in the third and
    // fifth entries.
    EXPECT_EQ(m_special.lastChoices,
              (std::vector<int>{0, CSIDL_DESKTOPDIRECTORY, 0, CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY}));
}

} // namespace
