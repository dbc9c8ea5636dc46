/*
 * Tests the locked-folders and restricted-folders lists over a real FolderTree on an in-memory
 * file system. One FakeHost stands for the frame, the tree view and the command route and writes
 * requests such as a selection or a lock as text lines to a single log; a fake wizard keeps the
 * requests made to it. A test fills rows through the fixture or a tree refresh, clicks a link or
 * runs a command, and compares the log in order. Filling and selecting rows write lines too, so
 * Take empties the log before the step under test.
 */
#include "views/AdminViewLocked.h"
#include "support/FolderTreeTestAccess.h"

#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "platform/CmdTarget.h"
#include "platform/MemWinFs.h"
#include "platform/Resource.h"
#include "support/FakeProtectionWizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>

namespace {

// The main frame's own handlers of the commands the lists send it.
class FakeFrameCommands : public CCmdTarget {
public:
    explicit FakeFrameCommands(std::function<void(const QString&)> log)
    {
        // Both commands are enabled here, so the log shows which of the two a list passed on.
        AddUpdate(ID_REMOVE_PASSWORDS, [](CCmdUI& ui) { ui.Enable(true); });
        AddCommand(ID_REMOVE_PASSWORDS, [log] { log(QStringLiteral("OnRemovePasswords")); });
        AddUpdate(ID_UNRESTRICT, [](CCmdUI& ui) { ui.Enable(true); });
        AddCommand(ID_UNRESTRICT, [log] { log(QStringLiteral("OnUnrestrict")); });
    }
};

// Records what the lists ask of the folder tree view and the main frame.
class FakeHost : public ListFrameState, public ListTreeView, public ListCommandRoute {
public:
    explicit FakeHost(FolderTree& tree) : m_tree(tree) {}
    // The same object serves as all three hosts, so their calls land in one log in the order they
    // were made.
    LockedListHosts Hosts() { return {*this, *this, *this}; }

    // ListFrameState
    ViewMode GetViewMode() const override { return viewMode; }
    uint16_t GetCurrentUser() const override { return user; }
    // The tests leave user 0 out of names, and the added 1 counts that user: two names make three
    // users. An id that is not in names makes GetUserNameById throw std::out_of_range.
    int GetUserCount() const override { return int(names.size()) + 1; }
    QString GetUserNameById(uint16_t id) const override { return names.at(id); }

    // ListTreeView
    QSize GetFolderViewSize() const override { return {520, 360}; }
    FolderNode* GetSelectedItem() const override { return selected; }
    // Logged first and then stored, so that GetSelectedItem and TrackItemMenu work with the new
    // item afterwards. switchToTree comes out as 0 or 1: the line "SelectItem C:\Data 1" asks for
    // the switch to the tree.
    void SelectItem(FolderNode* item, bool switchToTree) override
    {
        Log(QStringLiteral("SelectItem %1 %2").arg(Path(item)).arg(switchToTree));
        selected = item;
    }
    void SelectFirstTopItem() override { Log(QStringLiteral("SelectFirstTopItem")); }
    void LockItem(FolderNode* item, int slot, unsigned mask) override
    {
        Log(QStringLiteral("LockItem %1 %2 %3").arg(Path(item)).arg(slot).arg(mask));
    }
    // kCurrentUser is written as a word to keep it apart from a real user number such as 2.
    void RestrictItem(FolderNode* item, uint16_t u) override
    {
        Log(QStringLiteral("RestrictItem %1 %2")
                .arg(Path(item), u == kCurrentUser ? QStringLiteral("current") : QString::number(u)));
    }
    // Shows no menu and returns the answer the test chose. The line names the selected item and
    // not a parameter, so a list must select its row's item before it asks for the menu.
    int TrackItemMenu(QWidget*, const QPoint&) override
    {
        Log(QStringLiteral("TrackItemMenu %1").arg(Path(selected)));
        return menuAnswer;
    }
    // Enables and checks the command without condition. A command that still comes out disabled
    // was refused by the list and not by the host.
    void UpdateAttributeCommand(CCmdUI& ui) override
    {
        ui.Enable(true);
        ui.SetCheck(1);
    }
    // The three numbers are 1 for the visibility half, the value, and 1 for a toggle:
    // "SetAttribute 0 2 1" toggles value 2 in the other half.
    void SetAttribute(AttrCommandArgs args) override
    {
        Log(QStringLiteral("SetAttribute %1 %2 %3")
                .arg(args.half == AttrHalf::Visibility)
                .arg(args.value)
                .arg(args.change == AttrChange::Toggle));
    }

    // ListCommandRoute
    CCmdTarget& FrameCommands() override { return m_frameCommands; }
    void PostToFolderView(int command) override { Log(QStringLiteral("PostToFolderView %1").arg(command)); }
    void PostToFrame(int command) override { Log(QStringLiteral("PostToFrame %1").arg(command)); }
    // Writes one line per drop with the paths joined, so two files in one call can be told from
    // two calls.
    void OnDropFile(const QList<QUrl>& urls) override
    {
        QStringList paths;
        for (const QUrl& url : urls)
            paths.append(url.toLocalFile());
        Log(QStringLiteral("OnDropFile %1").arg(paths.join(u'|')));
    }

    // Null is dealt with first, before the item is asked for its path. The root gets a word of its
    // own because its path is empty and would leave a gap in the line.
    QString Path(const FolderNode* item) const
    {
        return !item                          ? QStringLiteral("null")
               : item == m_tree.GetRootItem() ? QStringLiteral("root")
                                              : m_tree.GetItemPath(item);
    }
    void Log(const QString& s) { calls << s; }
    // Hands over the lines so far and leaves the log empty, so that the next comparison starts
    // afresh.
    QStringList Take() { return std::exchange(calls, {}); }

    ViewMode viewMode = LockedView;
    uint16_t user = 0;
    std::map<uint16_t, QString> names;
    FolderNode* selected = nullptr;
    int menuAnswer = 0;
    QStringList calls;

private:
    FolderTree& m_tree;
    // The handler holds this, so a FakeHost must stay at the address it was built at; the fixture
    // keeps it in a unique_ptr.
    FakeFrameCommands m_frameCommands{[this](const QString& s) { Log(s); }};
};

// Both lists are children of frame, made on the same tree and host. Each test starts with a
// password on C:\Data, the locked list shown and the restricted one hidden. TearDown deletes the
// lists through the two pointers, so a test that deletes one itself must store a new one there.
class AdminViewLockedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs.AddDrive(u'C');
        fs.AddFolder(QStringLiteral("C:\\Data"));
        fs.AddFolder(QStringLiteral("C:\\Work"));
        fs.AddFolder(QStringLiteral("C:\\Work\\Deep"));
        fs.AddFile(QStringLiteral("C:\\Work\\notes.txt"));
        tree = std::make_unique<FolderTree>(fs);
        ASSERT_TRUE(tree->ResetTree(nullptr));
        data = tree->FindItemByPath(QStringLiteral("C:\\Data"), true);
        work = tree->FindItemByPath(QStringLiteral("C:\\Work"), true);
        deep = tree->FindItemByPath(QStringLiteral("C:\\Work\\Deep"), true);
        ASSERT_TRUE(data && work && deep);
        // Slot 0 with mask 1, which the row's text later words as any local user, full access.
        EditData(data).EnsurePwList().SetPassword(0, u"pw", 1);
        host = std::make_unique<FakeHost>(*tree);
        frame.resize(520, 360);
        locked = new CAdminViewLocked(*tree, host->Hosts(), LockedView, &frame);
        restricted = new CAdminViewLocked(*tree, host->Hosts(), RestrictedView, &frame);
        // Hidden before frame.show(), since showing the parent also shows the children that were
        // not hidden explicitly.
        restricted->hide();
        locked->resize(520, 360);
        locked->OnInitialUpdate();
        // The view has no height here, so OnInitialUpdate has to fall back on the size
        // GetFolderViewSize gives, 520 by 360.
        restricted->resize(520, 0);
        restricted->OnInitialUpdate();
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void TearDown() override
    {
        delete locked;
        delete restricted;
    }
    // What the folder tree's list refresh gives the locked-folders list.
    void FillLocked()
    {
        locked->ClearRows();
        locked->AddRow(data, tree->GetItemPath(data), 1, 1, &data->Data());
        locked->AddSummaryRow();
        QCoreApplication::processEvents();
    }
    void FillRestricted()
    {
        restricted->ClearRows();
        // The two numbers are the access and the visibility to draw: 2 and 3 for read-only and
        // hidden, then 3 and 2 for no access and empty. They are given directly and need not match
        // the attributes stored on the items.
        restricted->AddRow(work, tree->GetItemPath(work), 2, 3, &work->Data());
        restricted->AddRow(deep, tree->GetItemPath(deep), 3, 2, &deep->Data());
        restricted->AddSummaryRow();
    }
    // Clicks the middle of a link in a row. Link 0 is the row's plain tag and link n its tag
    // numbered n, found under kListId + n. A missing link has an empty rectangle and fails here,
    // but the assertion leaves just this helper and the calling test goes on.
    void ClickLink(CAdminViewLocked* view, int row, int link, Qt::MouseButton button = Qt::LeftButton)
    {
        const QRect r = view->List()->GetLinkRect(row, CAdminViewLocked::kListId + link);
        ASSERT_FALSE(r.isEmpty()) << "row " << row << " link " << link;
        QTest::mouseClick(view->List()->viewport(), button, {}, r.center());
    }

    MemWinFs fs;
    std::unique_ptr<FolderTree> tree;
    std::unique_ptr<FakeHost> host;
    // These items belong to the tree. The pointers must not be used after a further ResetTree, nor
    // work and deep after work is deleted.
    FolderNode* data = nullptr;
    FolderNode* work = nullptr;
    FolderNode* deep = nullptr;
    QWidget frame;
    CAdminViewLocked* locked = nullptr;
    CAdminViewLocked* restricted = nullptr;
    FakeProtectionWizard wizard;
    // Declared after wizard, so its scope ends before the fake it points to is destroyed.
    ScopedProtectionWizardService scopedWizard{&wizard};
};

TEST_F(AdminViewLockedTest, TheFirstViewMadeIsTheLockedList)
{
    EXPECT_TRUE(locked->IsLockedList());
    EXPECT_FALSE(restricted->IsLockedList());
    EXPECT_EQ(FolderRowList::LockedList(), locked);
    EXPECT_EQ(FolderRowList::RestrictedList(), restricted);
}

// The lists made again, the restricted one first: each is still the list of
// the mode it was made for, with its own rows and its own summary.
TEST_F(AdminViewLockedTest, ListsMadeAgainInTheOtherOrderKeepTheirModes)
{
    delete locked;
    delete restricted;
    restricted = new CAdminViewLocked(*tree, host->Hosts(), RestrictedView, &frame);
    locked = new CAdminViewLocked(*tree, host->Hosts(), LockedView, &frame);
    for (CAdminViewLocked* view : {locked, restricted}) {
        view->resize(520, 360);
        view->OnInitialUpdate();
    }
    EXPECT_TRUE(locked->IsLockedList());
    EXPECT_FALSE(restricted->IsLockedList());
    EXPECT_EQ(FolderRowList::LockedList(), locked);
    EXPECT_EQ(FolderRowList::RestrictedList(), restricted);

    EditData(work).SetUserAttr(0, 2, 3);
    // The effective attributes are worked out after the change and before the refresh. The list
    // then has C:\Work and the summary row, 2 in all; C:\Work\Deep, which has no value of its own,
    // gets no row.
    tree->ComputeEffectiveAttributes(nullptr, 0, 1, 1);
    host->viewMode = RestrictedView;
    ::RefreshListViews(*tree, RestrictedView);
    ASSERT_EQ(restricted->List()->GetItemCount(), 2);
    EXPECT_TRUE(restricted->List()->GetItemText(0).startsWith(QStringLiteral("<a>C:\\Work</a>")));
    EXPECT_EQ(locked->List()->GetItemCount(), 0);
    // The second refresh fills the list of the new mode and empties the other, which still held
    // two rows.
    host->viewMode = LockedView;
    ::RefreshListViews(*tree, LockedView);
    ASSERT_EQ(locked->List()->GetItemCount(), 2);
    EXPECT_TRUE(locked->List()->GetItemText(0).startsWith(QStringLiteral("<a>C:\\Data</a><br>Passwords:")));
    EXPECT_EQ(restricted->List()->GetItemCount(), 0);
}

TEST_F(AdminViewLockedTest, AHiddenEmptyViewGetsItsListAtTheFolderViewSize)
{
    ASSERT_NE(restricted->List(), nullptr);
    EXPECT_EQ(restricted->size(), QSize(520, 360));
    EXPECT_EQ(restricted->List()->size(), QSize(520, 360));
    // Eleven pictures, so the image numbers run from 0 to 10, the last being the one a locked
    // folder's row uses.
    EXPECT_EQ(restricted->Images().GetImageCount(), 11);
    EXPECT_EQ(restricted->List()->GetListStyle(), CHTMLListCtrl::Edges | CHTMLListCtrl::Images);
    // A list made hidden still measures its rows at that width.
    FillRestricted();
    EXPECT_EQ(restricted->List()->GetItemCount(), 3);
    EXPECT_GT(restricted->List()->FindItem(0)->height, 32);
}

TEST_F(AdminViewLockedTest, RowsAndTheSummaryRowFollowTheTreeSelection)
{
    // Filling picks the row of the item selected in the tree and then reports it back with
    // SelectItem.
    host->selected = data;
    FillLocked();
    CHTMLListCtrl* list = locked->List();
    ASSERT_EQ(list->GetItemCount(), 2);
    // Slot 0 takes link 1 for its number and link 2 for its description; link 9 adds a password.
    EXPECT_EQ(list->GetItemText(0),
              QStringLiteral("<a>C:\\Data</a><br>Passwords: <A1>1.</A1> <A2>any local user, full access</A2>, "
                             "<A9>Add a new password...</A9>"));
    EXPECT_EQ(list->GetItemImage(0), 10);
    EXPECT_EQ(list->GetItemText(1), QStringLiteral("<a>Lock another folder with a password...</a>"));
    EXPECT_EQ(list->GetItemImage(1), 0);
    EXPECT_EQ(list->GetCurSel(), 0);
    EXPECT_EQ(host->Take(), QStringList{QStringLiteral("SelectItem C:\\Data 0")});
    EXPECT_EQ(locked->GetSelectedRowData()->m_item, data);

    // The tree's selection has no row: the summary row, and the root.
    host->selected = work;
    FillLocked();
    // C:\Work was given no row, so the choice falls to row 1, the summary.
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(host->Take(), QStringList{QStringLiteral("SelectItem root 0")});
    EXPECT_TRUE(locked->GetSelectedRowData()->IsSummary());

    locked->ClearRows();
    locked->AddSummaryRow();
    // Without item rows the summary speaks of a folder; with one above it, of another folder.
    EXPECT_EQ(list->GetItemText(0), QStringLiteral("<a>Lock a folder with a password...</a>"));
}

TEST_F(AdminViewLockedTest, LockedListLinks)
{
    // A second password, in slot 1. Slot s has the links 2s + 1 and 2s + 2, so links 3 and 4
    // belong to slot 1, and slot 2 is the first free one.
    EditData(data).GetPwList()->SetPassword(1, u"two", 2 | 4);
    FillLocked();
    host->Take();
    ClickLink(locked, 0, 1);
    ClickLink(locked, 0, 2);
    ClickLink(locked, 0, 3);
    ClickLink(locked, 0, 4);
    ClickLink(locked, 0, 9);
    ClickLink(locked, 0, 0);
    // Each click selects the row's item first and then acts. A slot's first link asks for mask 64
    // and its second for 128; link 9 asks for both on the free slot, 64 + 128 = 192. Link 0
    // selects the item again, this time with the switch to the tree.
    const QStringList expected = {
        QStringLiteral("SelectItem C:\\Data 0"), QStringLiteral("LockItem C:\\Data 0 64"),
        QStringLiteral("SelectItem C:\\Data 0"), QStringLiteral("LockItem C:\\Data 0 128"),
        QStringLiteral("SelectItem C:\\Data 0"), QStringLiteral("LockItem C:\\Data 1 64"),
        QStringLiteral("SelectItem C:\\Data 0"), QStringLiteral("LockItem C:\\Data 1 128"),
        QStringLiteral("SelectItem C:\\Data 0"), QStringLiteral("LockItem C:\\Data 2 192"),
        QStringLiteral("SelectItem C:\\Data 0"), QStringLiteral("SelectItem C:\\Data 1"),
    };
    EXPECT_EQ(host->Take(), expected);

    // The summary row's link opens the wizard on the folder choice.
    ClickLink(locked, 1, 0);
    ASSERT_EQ(wizard.requests.size(), 1u);
    // 193 is the 192 of link 9 plus 1. Item, path and slot are left unset, because the summary row
    // stands for no folder.
    EXPECT_EQ(wizard.requests[0].mask, 193u);
    EXPECT_EQ(wizard.requests[0].item, nullptr);
    EXPECT_TRUE(wizard.requests[0].path.isEmpty());
    EXPECT_EQ(wizard.requests[0].slotOrUser, -1);
    EXPECT_EQ(host->Take(), QStringList{QStringLiteral("SelectItem root 0")});
}

TEST_F(AdminViewLockedTest, RestrictedRowsLinksImagesAndOverlays)
{
    host->viewMode = RestrictedView;
    // Set before the rows are filled: the text names the current user, here number 2, whose
    // ampersand must come out escaped in the row's markup.
    host->user = 2;
    host->names = {{1, QStringLiteral("alice")}, {2, QStringLiteral("A&B")}};
    // Access 0 leaves that half unset, so the text speaks of Hidden alone.
    EditData(work).SetUserAttr(2, 0, 3);
    FillRestricted();
    CHTMLListCtrl* list = restricted->List();
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0),
              QStringLiteral("<a>C:\\Work</a><br>A&amp;B: Hidden. <A1>Change restrictions...</A1>"));
    // Hidden folder with read-only access; empty with no access.
    EXPECT_EQ(list->FindItem(0)->image, 3);
    // Overlay 7 goes with access 2 and overlay 8 with access 3, the values FillRestricted passes.
    EXPECT_EQ(list->FindItem(0)->overlay1, 7);
    EXPECT_EQ(list->FindItem(1)->image, 2);
    EXPECT_EQ(list->FindItem(1)->overlay1, 8);
    EXPECT_EQ(list->FindItem(2)->overlay1, -1);
    EXPECT_EQ(list->GetItemText(2), QStringLiteral("<a>Restrict another folder or file...</a>"));

    // SetUp left this list hidden, and a click needs it shown and laid out.
    restricted->show();
    QCoreApplication::processEvents();
    host->Take();
    ClickLink(restricted, 0, 1);
    EXPECT_EQ(host->Take(),
              (QStringList{QStringLiteral("SelectItem C:\\Work 0"), QStringLiteral("RestrictItem C:\\Work 2")}));
    ClickLink(restricted, 2, 0);
    ASSERT_EQ(wizard.requests.size(), 1u);
    // The restricted list's summary row asks for mask 29, where that of the locked list asks for
    // 193.
    EXPECT_EQ(wizard.requests[0].mask, 29u);

    // A file's row shows a document.
    FolderNode* file = tree->InsertFileItem(work, FolderInsertPos::Sorted(), QStringLiteral("notes.txt"));
    ASSERT_NE(file, nullptr);
    // Added after the summary row, so its index is 3.
    restricted->AddRow(file, tree->GetItemPath(file), 1, 3, &file->Data());
    EXPECT_EQ(list->FindItem(3)->image, 5);
}

// A row's picture shows what its path is on disk now, whatever the tree
// kept: a file item whose file is gone is drawn as a folder.
TEST_F(AdminViewLockedTest, RestrictedRowPictureFollowsTheDisk)
{
    host->viewMode = RestrictedView;
    // SetUp put notes.txt on the disk but not gone.txt; InsertFileItem makes an item for both.
    FolderNode* kept = tree->InsertFileItem(work, FolderInsertPos::Sorted(), QStringLiteral("notes.txt"));
    FolderNode* gone = tree->InsertFileItem(work, FolderInsertPos::Sorted(), QStringLiteral("gone.txt"));
    ASSERT_TRUE(kept && gone);
    // A file on disk gives picture 4 at visibility 1 and 5 at visibility 3, a folder 1 and 3. The
    // missing file must get the folder's numbers.
    struct Case {
        FolderNode* item;
        uint8_t visibility;
        int image;
    } cases[] = {
        {kept, 1, 4}, {kept, 3, 5}, {gone, 1, 1}, {gone, 3, 3}, {work, 1, 1}, {work, 3, 3},
    };
    restricted->ClearRows();
    // No summary row is added, so rows and cases share their index. An item may have more than one
    // row: three items give six here.
    for (const Case& c : cases)
        restricted->AddRow(c.item, tree->GetItemPath(c.item), 1, c.visibility, &c.item->Data());
    CHTMLListCtrl* list = restricted->List();
    ASSERT_EQ(list->GetItemCount(), int(std::size(cases)));
    for (int i = 0; i < list->GetItemCount(); ++i)
        EXPECT_EQ(list->FindItem(i)->image, cases[i].image) << i;
}

// The selected row stands out in both lists: light grey while the list has
// not the focus; the platform's selection colour inside a focus frame while
// it has.
TEST_F(AdminViewLockedTest, SelectedRowShowsTheSelectionAndTheFocus)
{
    // Keyboard focus needs an active window; without one hasFocus stays false.
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    restricted->resize(520, 360);
    EditData(work).SetUserAttr(0, 0, 3);
    for (CAdminViewLocked* view : {locked, restricted}) {
        SCOPED_TRACE(view == locked ? "locked" : "restricted");
        // One list is shown at a time, so that the focus and the grabbed picture belong to the
        // list under test.
        locked->setVisible(view == locked);
        restricted->setVisible(view == restricted);
        host->viewMode = view == locked ? LockedView : RestrictedView;
        view->ClearRows();
        view->AddRow(view == locked ? data : work, tree->GetItemPath(view == locked ? data : work), 1, 1,
                     &(view == locked ? data : work)->Data());
        view->AddSummaryRow();
        CHTMLListCtrl* list = view->List();
        list->SetCurSel(0);
        QCoreApplication::processEvents();
        const QRect row = *list->GetItemRect(0);
        // Two sample points: inside lies 4 pixels in from the top right corner, clear of a focus
        // frame, and edge 1 pixel from the left, where such a frame runs.
        const QPoint inside(row.right() - 4, row.top() + 4);
        const QPoint edge(row.left() + 1, row.center().y());
        const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);

        // The focus goes to the parent, so the list loses it while its window stays active.
        frame.setFocus();
        QCoreApplication::processEvents();
        ASSERT_FALSE(list->hasFocus());
        QImage picture = list->viewport()->grab().toImage();
        // Both points have the same grey, so no frame is drawn without the focus.
        EXPECT_EQ(picture.pixelColor(inside), QColor::fromRgb(CHTMLListCtrl::kSelectionColour));
        EXPECT_EQ(picture.pixelColor(edge), QColor::fromRgb(CHTMLListCtrl::kSelectionColour));

        list->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(list->hasFocus());
        picture = list->viewport()->grab().toImage();
        // The style may tint the inside of its focus frame a little.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
        };
        EXPECT_TRUE(near(picture.pixelColor(inside), highlight)) << picture.pixelColor(inside).name().toStdString();
        EXPECT_FALSE(near(picture.pixelColor(edge), highlight)) << picture.pixelColor(edge).name().toStdString();
        // The summary row, not selected, stays white.
        const QRect summary = *list->GetItemRect(1);
        EXPECT_EQ(picture.pixelColor(summary.right() - 4, summary.top() + 4), QColor(Qt::white));
    }
}

TEST_F(AdminViewLockedTest, RightClickShowsTheTreeMenuForItemRowsOnly)
{
    FillLocked();
    host->Take();
    host->menuAnswer = 1234;
    ClickLink(locked, 1, 0, Qt::RightButton);
    EXPECT_EQ(host->Take(), QStringList{QStringLiteral("SelectItem root 0")}) << "the summary row: no menu";
    EXPECT_TRUE(wizard.requests.empty()) << "a right release runs no link";

    // The item is selected before the menu opens on it, and the chosen command then goes to the
    // folder view. ID_REMOVE_PASSWORDS, chosen next, is posted to the frame instead.
    ClickLink(locked, 0, 0, Qt::RightButton);
    EXPECT_EQ(host->Take(),
              (QStringList{QStringLiteral("SelectItem C:\\Data 0"), QStringLiteral("SelectItem C:\\Data 0"),
                           QStringLiteral("TrackItemMenu C:\\Data"), QStringLiteral("PostToFolderView 1234")}));
    host->menuAnswer = ID_REMOVE_PASSWORDS;
    QTest::mouseClick(locked->List()->viewport(), Qt::RightButton, {}, QPoint(400, 20));
    EXPECT_EQ(host->Take().last(), QStringLiteral("PostToFrame 32943"));
    host->menuAnswer = 0;
    QTest::mouseClick(locked->List()->viewport(), Qt::RightButton, {}, QPoint(400, 20));
    // An answer of 0 means that nothing was chosen: the menu's line stays the last and no command
    // is posted.
    EXPECT_EQ(host->Take().last(), QStringLiteral("TrackItemMenu C:\\Data"));
}

TEST_F(AdminViewLockedTest, CommandsOfTheSelectedRow)
{
    FillLocked(); // the summary row is selected
    host->Take();
    // On the summary row this command opens the wizard with mask 29, while the two commands that
    // need an item are off.
    EXPECT_EQ(RunCommand(*locked, ID_RESTRICT_SELECTED), CmdResult::Ran);
    ASSERT_EQ(wizard.requests.size(), 1u);
    EXPECT_EQ(wizard.requests[0].mask, 29u);
    EXPECT_FALSE(IsCommandEnabled(*locked, ID_UNRESTRICT));
    EXPECT_FALSE(IsCommandEnabled(*locked, ID_VISIBILITY_HIDDEN));

    locked->List()->SetCurSel(0);
    // Selecting the row wrote a SelectItem line, which is dropped here so that the later
    // comparison holds the commands alone.
    host->Take();
    EXPECT_EQ(RunCommand(*locked, ID_RESTRICT_SELECTED), CmdResult::Ran);
    // In the locked list ID_UNRESTRICT reaches the frame as ID_REMOVE_PASSWORDS, which is why the
    // log ends with OnRemovePasswords.
    EXPECT_EQ(RunCommand(*locked, ID_UNRESTRICT), CmdResult::Ran);
    // The attribute commands stay off in the locked-folders list.
    CCmdUI ui(ID_VISIBILITY_HIDDEN);
    ui.DoUpdate(locked, true);
    EXPECT_FALSE(ui.IsEnabled());
    EXPECT_EQ(ui.Check(), 0);
    EXPECT_EQ(RunCommand(*locked, ID_VISIBILITY_HIDDEN), CmdResult::Disabled);
    EXPECT_EQ(host->Take(),
              (QStringList{QStringLiteral("RestrictItem C:\\Data current"), QStringLiteral("OnRemovePasswords")}));

    host->viewMode = RestrictedView;
    FillRestricted();
    restricted->List()->SetCurSel(0);
    host->Take();
    EXPECT_EQ(RunCommand(*restricted, ID_UNRESTRICT), CmdResult::Ran);
    EXPECT_EQ(RunCommand(*restricted, ID_VISIBILITY_HIDDEN), CmdResult::Ran);
    EXPECT_EQ(RunCommand(*restricted, ID_TOGGLE_READ_ONLY), CmdResult::Ran);
    EXPECT_EQ(RunCommand(*restricted, ID_ACCESS_DEFAULT), CmdResult::Ran);
    // Hidden sets visibility 3, the read-only toggle sends 2 for the access half with the toggle
    // flag, and the default access sets 0.
    EXPECT_EQ(host->Take(), (QStringList{QStringLiteral("OnUnrestrict"), QStringLiteral("SetAttribute 1 3 0"),
                                         QStringLiteral("SetAttribute 0 2 1"), QStringLiteral("SetAttribute 0 0 0")}));
    EXPECT_FALSE(locked->TranslateViewAccelerator(nullptr));
}

TEST_F(AdminViewLockedTest, RowsNeverOutliveTheirTreeItems)
{
    host->viewMode = RestrictedView;
    FillRestricted();
    ASSERT_EQ(restricted->List()->GetItemCount(), 3);
    // Removing C:\Work drops its row and the row of the folder below it.
    ASSERT_TRUE(tree->DeleteItem(work));
    // The summary row is the one that stays, as it belongs to no item.
    EXPECT_EQ(restricted->List()->GetItemCount(), 1);
    // A selected row may have gone with its item, so the selection is either nothing or the
    // summary row.
    EXPECT_TRUE(restricted->GetSelectedRowData() == nullptr || restricted->GetSelectedRowData()->IsSummary());
    // A reset empties the list, the summary row too.
    ASSERT_TRUE(tree->ResetTree(nullptr));
    EXPECT_EQ(restricted->List()->GetItemCount(), 0);
    EXPECT_EQ(restricted->RemoveUserAttributesOfRows(0), 0);
}

TEST_F(AdminViewLockedTest, TheShownListFillsItselfAtTheEndOfARefresh)
{
    // C:\Work now has a restriction and C:\Data a password from SetUp, so both lists have an item
    // to show and the mode alone decides which one fills.
    tree->SetUserAttr(work, 0, 3, 3);
    tree->ComputeEffectiveAttributes(nullptr, 0, 1, 1);
    struct Case {
        ViewMode mode;
        int lockedRows; // the item's row and the summary row
        int restrictedRows;
    };
    for (const Case& c :
         {Case{LockedView, 2, 0}, Case{RestrictedView, 0, 2}, Case{FolderTreeView, 0, 0}, Case{FiltersView, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        // Both start empty, so rows left from the case before cannot be counted.
        locked->ClearRows();
        restricted->ClearRows();
        host->viewMode = c.mode;
        tree->BeginRefresh(nullptr);
        // The rows come at EndRefresh; between the two calls both lists stay empty.
        EXPECT_EQ(locked->List()->GetItemCount() + restricted->List()->GetItemCount(), 0);
        tree->EndRefresh(nullptr);
        EXPECT_EQ(locked->List()->GetItemCount(), c.lockedRows);
        EXPECT_EQ(restricted->List()->GetItemCount(), c.restrictedRows);
    }
    // A branch's refresh too.
    host->viewMode = RestrictedView;
    restricted->ClearRows();
    // The refresh names an item here, where null stood for the whole tree, and the list again gets
    // one row and the summary.
    tree->BeginRefresh(work);
    tree->EndRefresh(work);
    EXPECT_EQ(restricted->List()->GetItemCount(), 2);
}

TEST_F(AdminViewLockedTest, RemoveUserAttributesOfRows)
{
    host->viewMode = RestrictedView;
    // The items of both rows have values for user 1, and C:\Work\Deep has one for user 2 as well,
    // which must survive.
    EditData(work).SetUserAttr(1, 2, 0);
    EditData(deep).SetUserAttr(1, 3, 3);
    EditData(deep).SetUserAttr(2, 3, 3);
    FillRestricted();
    // The result counts the items that lost a value: 2 now, and 0 on the second call, when user 1
    // has none left on these rows.
    EXPECT_EQ(restricted->RemoveUserAttributesOfRows(1), 2);
    EXPECT_EQ(work->Data().GetUserAttr(1), AttrPair{});
    EXPECT_EQ(deep->Data().GetUserAttr(1), AttrPair{});
    EXPECT_EQ(deep->Data().GetUserAttr(2), (AttrPair{3, 3}));
    EXPECT_EQ(restricted->RemoveUserAttributesOfRows(1), 0);
}

TEST_F(AdminViewLockedTest, DroppedFilesGoToTheFrameAllOfThem)
{
    EXPECT_TRUE(locked->acceptDrops());
    // The drag events do not take over the mime data, so the test deletes it at the end.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/some folder")), QUrl::fromLocalFile("/tmp/b.txt")});
    // The events are sent by hand. In a real drag a widget gets the drop after it has accepted the
    // enter, so both are checked.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(locked, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(locked, &drop);
    EXPECT_EQ(host->Take(), QStringList{QStringLiteral("OnDropFile /tmp/some folder|/tmp/b.txt")});
    delete mime;
}

TEST_F(AdminViewLockedTest, WithoutAListNothingHappens)
{
    FakeHost other(*tree);
    // A third view, its mode's place taken and never given its initial
    // update: it has no list.
    CAdminViewLocked view(*tree, other.Hosts(), RestrictedView);
    // With List() null these calls must do nothing and the queries must give null and 0.
    view.AddRow(data, QStringLiteral("C:\\Data"), 1, 1, &data->Data());
    view.AddSummaryRow();
    view.ClearRows();
    EXPECT_EQ(view.List(), nullptr);
    EXPECT_EQ(view.GetSelectedRowData(), nullptr);
    EXPECT_EQ(view.RemoveUserAttributesOfRows(0), 0);
}

} // namespace

namespace {

// Pictures for review, saved only when QV_SCREENSHOT_DIR names a folder
// (scripts/screenshot-lists).
TEST_F(AdminViewLockedTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    // Without the variable the test is reported as skipped, not as passed.
    if (dir.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT_DIR not set";
    frame.resize(700, 420);
    locked->resize(700, 420);
    restricted->resize(700, 420);

    // Four slots with different masks, for a row with several password entries next to the single
    // one of C:\Data.
    FolderPwList& four = EditData(work).EnsurePwList();
    four.SetPassword(0, u"a", 1);
    four.SetPassword(1, u"b", 2 | 4);
    four.SetPassword(2, u"c", 1 | 2);
    four.SetPassword(3, u"d", 4);
    locked->ClearRows();
    locked->AddRow(data, tree->GetItemPath(data), 1, 1, &data->Data());
    locked->AddRow(work, tree->GetItemPath(work), 1, 1, &work->Data());
    locked->AddSummaryRow();
    locked->List()->SetCurSel(0);
    QCoreApplication::processEvents();
    // The pointer rests on the link that adds a password, and the events run before the grab, so
    // that the picture shows the link as it looks under the mouse.
    QTest::mouseMove(locked->List()->viewport(),
                     locked->List()->GetLinkRect(0, CAdminViewLocked::kListId + 9).center());
    QCoreApplication::processEvents();
    // save returns false when the folder does not exist or cannot be written, and that fails the
    // test.
    EXPECT_TRUE(locked->grab().save(dir + QStringLiteral("/locked-list.png")));

    locked->hide();
    restricted->show();
    host->viewMode = RestrictedView;
    // The second name has markup characters, so the picture shows whether they appear as text.
    host->names = {{1, QStringLiteral("alice")}, {2, QStringLiteral("R&D <team>")}, {3, QStringLiteral("bob")}};
    // Users 0 to 3 get four different pairs of access and visibility; a 0 leaves that half unset.
    EditData(work).SetUserAttr(0, 2, 1);
    EditData(work).SetUserAttr(1, 3, 0);
    EditData(work).SetUserAttr(2, 0, 3);
    EditData(work).SetUserAttr(3, 1, 2);
    EditData(deep).SetUserAttr(1, 3, 3);
    restricted->ClearRows();
    restricted->AddRow(work, tree->GetItemPath(work), 2, 1, &work->Data());
    restricted->AddRow(deep, tree->GetItemPath(deep), 3, 3, &deep->Data());
    restricted->AddSummaryRow();
    QCoreApplication::processEvents();
    // The pointer is on link 0 this time, the path at the head of the row.
    QTest::mouseMove(restricted->List()->viewport(),
                     restricted->List()->GetLinkRect(0, CAdminViewLocked::kListId).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(restricted->grab().save(dir + QStringLiteral("/restricted-list.png")));
}

} // namespace
