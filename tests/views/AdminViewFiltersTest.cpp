// The filters view over a filter list: its rows, command states, menus,
// questions, in-place renaming and keys, driven through the real list
// widget inside a frame that asks the view's accelerators first.
// Also covers FilterListModel.cpp (the rows the list widget shows).
#include "views/AdminViewFilters.h"

#include "controls/FrameWnd.h"
#include "controls/IconMenu.h"
#include "controls/MenuService.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "model/FolderChecks.h"
#include "platform/CmdTarget.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeMenuService.h"
#include "support/FakeMsgService.h"
#include "views/AttrMenu.h"
#include "views/FilterListModel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <deque>
#include <optional>

namespace {

// Lets posted work finish. Deferred deletions are sent by hand because processEvents alone does
// not carry them out outside a running event loop, and a closed name editor would otherwise
// linger. The rounds are repeated since handling one event may post another.
void Pump()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A frame that asks its view's accelerators before its own, as the main
// frame does.
class TestFrame : public CFrameWnd {
public:
    bool PreTranslateMessage(QKeyEvent* key) override
    {
        // True ends the key's way here, so a key the view takes is not looked up again in the
        // frame's own table. Without an active view the frame handles it alone.
        if (CView* view = GetActiveView(); view && view->TranslateViewAccelerator(key))
            return true;
        return CFrameWnd::PreTranslateMessage(key);
    }
};

// The frame and the application as the view sees them, over the real
// attribute layer; records what is asked.
class Host : public FiltersViewHost, public FolderCheckHost {
public:
    // Passes itself to m_checks while still being built. That works because the FolderCheckHost
    // base is complete before the members are made.
    Host(TestFrame& frame, AdminSettings& settings)
        : m_frame(frame), m_checks(settings.m_tree, *this), m_attrs(m_checks, &settings.m_filters)
    {
    }
    const void* GetMainWnd() const override { return &m_frame; }
    // The parameter hides the member of the same name, hence this->. Each call is kept in order,
    // so a test sees a true that is taken back by a false as {true, false}.
    void SetModified(bool modified) override { this->modified.push_back(modified); }
    void SetStatusText(const QString& text) override { status.push_back(text); }
    // Really swaps the frame's accelerator table besides recording the call, since the rename test
    // depends on which keys reach the name editor and which reach the view.
    void UseEditAccelerators(bool editing) override
    {
        editAccelerators.push_back(editing);
        m_frame.LoadAccelTable(editing ? IDR_ACCEL_EDIT : 0);
    }
    void RunIdleUpdate() override { ++idleUpdates; }
    void PostToFrame(int command) override { toFrame.push_back(command); }
    // Plays the properties dialog. The texts are recorded as they came in, before an answer
    // replaces them. An empty queue and a queued nullopt both cancel: the result is false and
    // texts stays untouched.
    bool EditFilterProperties(FilterTexts& texts, bool isNew) override
    {
        dialogs.push_back({texts, isNew});
        if (answers.empty())
            return false;
        std::optional<FilterTexts> answer = answers.front();
        answers.pop_front();
        if (!answer)
            return false;
        texts = *answer;
        return true;
    }
    void BuildAttrMenu(const FilterItemData* data, IconMenu& menu) override
    {
        ::BuildAttrMenu(data, m_attrs.GetCurrentUser(), &menu, AttrHalf::Access);
    }
    // Stands in for the main frame's attribute setter.
    AttrCommands& Attrs() { return m_attrs; }

    std::vector<bool> modified;
    QStringList status;
    std::vector<bool> editAccelerators;
    int idleUpdates = 0;
    std::vector<int> toFrame;
    std::vector<std::pair<FilterTexts, bool>> dialogs;
    std::deque<std::optional<FilterTexts>> answers;

private:
    TestFrame& m_frame;
    FolderChecks m_checks;
    // Must stay below m_checks: members are initialised in the order of their declaration, and
    // this one is built from m_checks.
    AttrCommands m_attrs;
};

// Texts("a", "about a") gives the name "a", the file pattern "*.a" and the comment. The same
// arguments give equal texts, so a test can call it again to build the value it expects.
FilterTexts Texts(const QString& name, const QString& comment = QString())
{
    FilterTexts t;
    t[FC_Name] = name;
    t[FC_ApplyToFiles] = QStringLiteral("*.") + name;
    t[FC_Comment] = comment;
    return t;
}

// Holds a real view in a shown frame. The initial update is left to the tests that need it, so the
// others start without the built-in rows it would add.
class AdminViewFiltersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Texts appear as their ids, such as "<40415>", so the expected strings do not depend on
        // wording or language.
        SetTextTokenMode(true);
        fs.CreateStandardLayout(QStringLiteral("alice"));
        settings.m_users.AppendUser(1, QStringLiteral("alice"));
        settings.SetCurrentUser(1);
        // The view shares viewState with any later view a test builds on it, and that is how
        // set-up and column widths are carried over.
        view = new CAdminViewFilters(settings.m_filters, host, viewState, frame.ClientArea());
        view->SetAttrs(&host.Attrs());
        frame.SetActiveView(view, false);
        frame.resize(900, 400);
        view->resize(900, 360);
        frame.show();
        // Clicks and cell positions need a window that has been laid out. If it does not appear,
        // the failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    void TearDown() override
    {
        // The members go in reverse order, host before frame, so a view left to its parent frame
        // would outlive the host it refers to. A test that deletes the view itself must set the
        // pointer to null, which delete ignores.
        delete view;
        SetTextTokenMode(false);
    }

    // Three own filters a, b, c with comments; nothing selected.
    void ThreeRows()
    {
        // Works on the filter list directly, not through view commands, so host.modified stays
        // empty and a test can count its own changes from zero. The null data leaves the rows
        // without access values.
        filters().DeleteAllRows();
        for (const char* n : {"a", "b", "c"})
            filters().AppendRow(nullptr, Texts(QString::fromLatin1(n), QStringLiteral("about ") + n));
    }
    FilterList& filters() { return settings.m_filters; }
    QTreeView* list() const { return view->ListCtrl(); }
    QStringList Names() const
    {
        QStringList out;
        for (int i = 0; i < view->GetRowCount(); ++i)
            out << view->Model()->data(view->Model()->index(i, 0)).toString();
        return out;
    }
    // The access number that the row's state image stands for, read from the model rather than
    // from pixels.
    int Access(int row) const
    {
        return view->Model()->data(view->Model()->index(row, 0), FilterListModel::AccessRole).toInt();
    }
    // In viewport coordinates, which is why the mouse clicks are sent to the viewport and not to
    // the list itself.
    QRect Cell(int row, int column = 0) const { return list()->visualRect(view->Model()->index(row, column)); }
    // Points of row's state image, icon and name.
    QPoint StateIconAt(int row) const { return QPoint(Cell(row).left() + 9, Cell(row).center().y()); }
    // The state image and the icon together take the first 32 pixels of the row. An offset of 9
    // falls in the state image, 26 in the icon and 60 past both.
    QPoint LabelAt(int row) const { return QPoint(Cell(row).left() + 60, Cell(row).center().y()); }
    void RightClick(const QPoint& pos)
    {
        QTest::mouseClick(list()->viewport(), Qt::RightButton, Qt::NoModifier, pos);
        Pump();
    }
    // Sends the key to the list, as if it had the focus. To type into an open name editor, send
    // the keys to Editor() instead.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(list(), Qt::Key(key), mods);
        Pump();
    }
    // The open name editor (a closed one may linger until deleted).
    QLineEdit* Editor() const
    {
        for (QLineEdit* e : list()->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // Asks through the frame, so the answer takes the same route as a command does, and returns
    // the filled-in state for the test to read.
    CCmdUI State(int id)
    {
        CCmdUI ui(id);
        ui.DoUpdate(&frame, true);
        return ui;
    }
    // Flattens one menu level for comparison: a separator becomes -1 and a submenu -2, whatever
    // their ids. The entries of a submenu are not included; call it again on children for those.
    static std::vector<int> Ids(const std::vector<MenuItemState>& items)
    {
        std::vector<int> out;
        for (const MenuItemState& i : items)
            out.push_back(i.separator ? -1 : i.submenu ? -2 : i.id);
        return out;
    }

    // The order of the members is part of the set-up: settings needs fs, each Scoped object needs
    // its fake, and host needs both frame and settings. Destruction then runs the other way round.
    MemWinFs fs;
    AdminSettings settings{fs, nullptr, QStringLiteral("C:\\Program Files\\Quorvanta")};
    FakeMsgService msgs;
    ScopedMsgService useMsgs{&msgs};
    FakeMenuService menus;
    ScopedMenuService useMenus{&menus};
    TestFrame frame;
    Host host{frame, settings};
    FiltersViewState viewState;
    CAdminViewFilters* view = nullptr;
};

TEST_F(AdminViewFiltersTest, ClosingTheViewFreesTheBuiltInFiltersWhichComeBackWhenNeeded)
{
    filters().ResetToBuiltIn();
    ASSERT_FALSE(filters().BuiltInList().empty());
    FilterTexts first;
    // Takes a copy of the first filter's texts, as the list they come from is emptied when the
    // view goes.
    ASSERT_TRUE(filters().GetBuiltInFilter(0, first));
    delete view;
    // Keeps TearDown from deleting the view a second time.
    view = nullptr;
    EXPECT_TRUE(filters().BuiltInList().empty());
    // The configuration writer still knows an unchanged built-in filter.
    EXPECT_EQ(filters().FindBuiltInFilter(first), 0);
}

TEST_F(AdminViewFiltersTest, FirstInitialUpdateOfTheProcessFillsTheBuiltInFiltersUnmodified)
{
    EXPECT_EQ(view->ClipboardFormat().Format(), QStringLiteral("application/x-qvanta-QV_FiltersData"));
    view->OnInitialUpdate();
    EXPECT_TRUE(viewState.m_setUpDone);
    ASSERT_GT(view->GetRowCount(), 0);
    EXPECT_EQ(view->GetRowCount(), int(filters().BuiltInList().size()));
    // Filling the rows marks the document modified, and the initial update then takes that back,
    // so a new document does not count as changed.
    EXPECT_EQ(host.modified, (std::vector<bool>{true, false}));
    EXPECT_EQ(view->GetSelectedRow(), -1);

    // Later initial updates (each New and Open) leave the rows alone.
    filters().DeleteRow(0);
    // One row short of the full set on purpose: had the second initial update filled the list
    // again, the count would differ.
    const int rows = view->GetRowCount();
    view->OnInitialUpdate();
    EXPECT_EQ(view->GetRowCount(), rows);
    EXPECT_EQ(host.modified.size(), 2u);

    // The document's New: the built-in filters again, no row selected.
    view->SelectRow(1);
    filters().ResetToBuiltIn();
    // The deleted row is back, which shows that the reset really rebuilt the rows.
    EXPECT_EQ(view->GetRowCount(), rows + 1);
    EXPECT_EQ(view->GetSelectedRow(), -1);
    // A null text, not merely an empty one, is what the view sends when no row is selected.
    EXPECT_TRUE(host.status.last().isNull());
}

TEST_F(AdminViewFiltersTest, ColumnsHaveTheirHeadersAndAreNeverCreatedZeroWide)
{
    view->OnInitialUpdate();
    QHeaderView* header = list()->header();
    // Listed by column, not by number: column 2 shows 40419 and column 3 shows 40417, so do not
    // sort them.
    const QStringList expected = {"<40415>", "<40416>", "<40419>", "<40417>",
                                  "<40420>", "<40418>", "<40421>", "<40422>"};
    ASSERT_EQ(view->Model()->columnCount(), 8);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(view->Model()->headerData(c, Qt::Horizontal).toString(), expected[c]);
        // Nothing saved yet in this process: every column still gets a width
        // that shows its header.
        EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(expected[c])) << c;
    }
    EXPECT_GT(header->sectionSize(0), header->sectionSize(1));
    EXPECT_GT(header->sectionSize(7), header->sectionSize(1));

    // The widths of the closing window are the next view's.
    header->resizeSection(2, 333);
    view->SaveColumnWidths();
    EXPECT_EQ(viewState.m_columnWidths[2], 333);
    // The second view has a host of its own but the same viewState, so the width can reach it only
    // through that state.
    Host otherHost(frame, settings);
    CAdminViewFilters next(settings.m_filters, otherHost, viewState);
    // viewState already counts as set up, so an initial update would leave the rows alone; the
    // reset is called directly instead.
    next.ResetToBuiltIn();
    EXPECT_EQ(next.ListCtrl()->header()->sectionSize(2), 333);
    EXPECT_EQ(next.ListCtrl()->header()->sectionSize(0), viewState.m_columnWidths[0]);
}

// A view over another owner's state starts as the first of the program:
// it does the set-up again and has no widths of the other's.
TEST_F(AdminViewFiltersTest, AViewOfAnotherOwnerDoesItsOwnSetUpAndKeepsItsOwnWidths)
{
    view->OnInitialUpdate();
    list()->header()->resizeSection(2, 333);
    view->SaveColumnWidths();
    // Replaces the built-in rows by three others, so that the count checked below can match only
    // if the other view really did its own set-up.
    ThreeRows();

    FiltersViewState otherState;
    Host otherHost(frame, settings);
    CAdminViewFilters other(settings.m_filters, otherHost, otherState);
    other.OnInitialUpdate();
    EXPECT_TRUE(otherState.m_setUpDone);
    EXPECT_EQ(other.GetRowCount(), int(filters().BuiltInList().size()));
    EXPECT_EQ(otherHost.modified, (std::vector<bool>{true, false}));
    EXPECT_NE(other.ListCtrl()->header()->sectionSize(2), 333);
    other.ListCtrl()->header()->resizeSection(2, 222);
    other.SaveColumnWidths();
    EXPECT_EQ(otherState.m_columnWidths[2], 222);
    // Saving 222 in the other state must leave the 333 of this one alone.
    EXPECT_EQ(viewState.m_columnWidths[2], 333);
}

TEST_F(AdminViewFiltersTest, TheModelPassesQtsChecksThroughEveryKindOfChange)
{
    // The tester follows the model's signals and ends the program at the first inconsistent one,
    // so the calls below are checks even where no EXPECT stands beside them.
    QAbstractItemModelTester tester(view->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    view->ResetToBuiltIn();
    ThreeRows();
    // From a b c: inserting x at 1 gives a x b c, and replacing row 0 gives A x b c. Moving row 0
    // down gives x A b c, moving row 3 up gives x A c b, and deleting row 1 leaves x c b.
    filters().PutRow(true, 1, nullptr, Texts("x"));
    filters().PutRow(false, 0, nullptr, Texts("A"));
    filters().MoveRow(0, true);
    filters().MoveRow(3, false);
    filters().DeleteRow(1);
    filters().RefreshAllRows(1);
    filters().RefreshRow(0, 1);
    EXPECT_EQ(Names(), (QStringList{"x", "c", "b"}));
    EXPECT_TRUE(view->Model()->setData(view->Model()->index(0, 0), QStringLiteral("y")));
    // The name in column 0 can be edited in place; here column 1 refuses a value and column 3
    // lacks the editable flag.
    EXPECT_FALSE(view->Model()->setData(view->Model()->index(0, 1), QStringLiteral("no")));
    EXPECT_EQ(view->Model()->flags(view->Model()->index(0, 0)) & Qt::ItemIsEditable, Qt::ItemIsEditable);
    EXPECT_EQ(view->Model()->flags(view->Model()->index(0, 3)) & Qt::ItemIsEditable, Qt::NoItemFlags);
    // A list with line breaks shows on one line and stays as it is.
    FilterTexts texts = *filters().GetRowTexts(0);
    texts[FC_ExcludeFolders] = QStringLiteral("C:\\A;\r\nC:\\B\nC:\\C");
    filters().PutRow(false, 0, nullptr, texts);
    const QModelIndex folders = view->Model()->index(0, FC_ExcludeFolders);
    // Each line break becomes one space, the pair \r\n as well as the single \n. The edit role
    // keeps the breaks, so editing does not lose them.
    EXPECT_EQ(folders.data().toString(), QStringLiteral("C:\\A; C:\\B C:\\C"));
    EXPECT_EQ(folders.data(Qt::EditRole).toString(), texts[FC_ExcludeFolders]);
}

TEST_F(AdminViewFiltersTest, StateImagesShowTheCurrentUsersAccessLoweredToTheCap)
{
    ThreeRows();
    filters().ChangeRowData(0, [](FilterItemData& d) { d.SetUserAttr(0, 2, 0); }); // default read-only
    filters().ChangeRowData(1, [](FilterItemData& d) { d.SetUserAttr(1, 3, 0); }); // alice: no access
    // Alice's own value 3 is stricter than the cap of 2, so row 2 must show 2.
    filters().ChangeRowData(2, [](FilterItemData& d) {
        d.SetUserAttr(1, 3, 0);
        d.SetCaps(2, 0);
    });
    // Alice is already the current user since SetUp. Going through user 0 first makes the second
    // call a real change of user.
    settings.SetCurrentUser(0);
    settings.SetCurrentUser(1);
    EXPECT_EQ(Access(0), 2); // no own value: the filter's default
    EXPECT_EQ(Access(1), 3);
    EXPECT_EQ(Access(2), 2); // above the cap: the cap
    settings.SetCurrentUser(0);
    // For user 0 just the default counts: row 0 keeps its 2, while alice's values in rows 1 and 2
    // are ignored and give 0.
    EXPECT_EQ((std::vector<int>{Access(0), Access(1), Access(2)}), (std::vector<int>{2, 0, 0}));
    // Each access has its own picture; none shows only the icon.
    const QPixmap none = view->Model()->Decoration(0);
    // Wide enough for two 16-pixel pictures even when no state is shown, so the names of all rows
    // start at the same place.
    EXPECT_EQ(none.size(), QSize(32, 16));
    EXPECT_NE(view->Model()->Decoration(3).toImage(), none.toImage());
    EXPECT_NE(view->Model()->Decoration(1).toImage(), view->Model()->Decoration(2).toImage());
}

TEST_F(AdminViewFiltersTest, CommandStatesFollowTheSelectedRow)
{
    ThreeRows();
    struct Case {
        int select;
        std::vector<bool> enabled; // 34402, 34403, 34404, 34405, 34406, 32901
    } cases[] = {
        {-1, {false, false, false, false, false, false}},
        {0, {true, true, true, false, true, true}},
        {1, {true, true, true, true, true, true}},
        {2, {true, true, true, true, false, true}},
    };
    // With no row selected, each command that works on a row is off. The first row cannot move up
    // and the last cannot move down, which gives the single false in cases 0 and 2.
    for (const Case& c : cases) {
        view->SelectRow(c.select);
        // Must keep the same order as the flags in Case::enabled, since both are read with the
        // same index.
        const int order[] = {ID_FILTER_RENAME,  ID_FILTER_DELETE,    ID_FILTER_PROPERTIES,
                             ID_FILTER_MOVE_UP, ID_FILTER_MOVE_DOWN, ID_RESTRICT_SELECTED};
        for (size_t i = 0; i < std::size(order); ++i)
            EXPECT_EQ(State(order[i]).IsEnabled(), c.enabled[i]) << "row " << c.select << " id " << order[i];
        for (int always : {ID_FILTER_NEW, ID_FILTER_RESET, ID_UNRESTRICT})
            EXPECT_TRUE(State(always).IsEnabled()) << always;
        // Filters carry access but no visibility here, so these commands stay disabled and
        // unchecked whichever row is selected.
        for (int id : {ID_TOGGLE_VISIBLE, ID_TOGGLE_EMPTY, ID_TOGGLE_HIDDEN}) {
            EXPECT_FALSE(State(id).IsEnabled()) << id;
            EXPECT_EQ(State(id).Check(), 0) << id;
        }
    }
    // A single row is first and last at once.
    filters().DeleteRow(2);
    filters().DeleteRow(1);
    view->SelectRow(0);
    EXPECT_FALSE(State(ID_FILTER_MOVE_UP).IsEnabled());
    EXPECT_FALSE(State(ID_FILTER_MOVE_DOWN).IsEnabled());
    EXPECT_TRUE(State(ID_FILTER_DELETE).IsEnabled());
}

// A row chosen while the list is hidden (the main window shows another
// view) is the selected, current and whole-row focused row once it shows,
// scrolled into sight.
TEST_F(AdminViewFiltersTest, RowChosenWhileHiddenIsSelectedAndInSightOnceShown)
{
    view->hide();
    view->OnInitialUpdate(); // the columns are made while the list is hidden
    filters().DeleteAllRows();
    for (int i = 0; i < 60; ++i)
        filters().AppendRow(nullptr, Texts(QStringLiteral("f%1").arg(i), QString()));
    // Row 55 of 60 lies far below what the 360-pixel view can show, so the list has to scroll to
    // bring it into sight.
    view->SelectRow(55);
    EXPECT_EQ(view->GetSelectedRow(), 55);
    EXPECT_EQ(list()->currentIndex().row(), 55);
    EXPECT_TRUE(list()->allColumnsShowFocus());
    ASSERT_TRUE(host.status.size() > 0);
    EXPECT_FALSE(host.status.last().isNull()); // the row's comment line was asked for

    view->show();
    Pump();
    EXPECT_EQ(view->GetSelectedRow(), 55);
    EXPECT_TRUE(list()->viewport()->rect().intersects(Cell(55)));
    // Row 0 must be out of sight; otherwise all the rows might simply fit and the check above
    // would prove nothing.
    EXPECT_FALSE(list()->viewport()->rect().intersects(Cell(0)));
    // The cells lie where the header's sections say.
    QHeaderView* header = list()->header();
    for (int c = 0; c < view->Model()->columnCount(); ++c) {
        EXPECT_GE(header->sectionSize(c), 90) << c;
        EXPECT_EQ(Cell(55, c).left(), header->sectionViewportPosition(c)) << c;
        EXPECT_EQ(Cell(55, c).width(), header->sectionSize(c)) << c;
    }
}

TEST_F(AdminViewFiltersTest, AccessCommandsAreCheckedForTheOwnValueAndDisabledAboveTheCap)
{
    ThreeRows();
    filters().ChangeRowData(0, [](FilterItemData& d) { d.SetUserAttr(1, 2, 0); });
    // The default of 3 is above the cap of 2, yet alice has no value of her own, so the checked
    // command is the default one. The cap disables the commands for access 3.
    filters().ChangeRowData(2, [](FilterItemData& d) {
        d.SetUserAttr(0, 3, 0); // a default value is no own value of alice
        d.SetCaps(2, 0);
    });
    struct Case {
        int row;
        int checked;               // the one checked command
        std::vector<int> disabled; // among 34009-34015 and 34023-34027
    } cases[] = {
        {0, ID_ACCESS_READ_ONLY, {}},
        {1, ID_ACCESS_DEFAULT, {}},
        {2, ID_ACCESS_DEFAULT, {ID_ACCESS_NONE, ID_TOGGLE_NO_ACCESS}},
    };
    const int access[] = {ID_ACCESS_DEFAULT,     ID_ACCESS_FULL,      ID_ACCESS_READ_ONLY, ID_ACCESS_NONE,
                          ID_TOGGLE_FULL_ACCESS, ID_TOGGLE_READ_ONLY, ID_TOGGLE_NO_ACCESS};
    for (const Case& c : cases) {
        view->SelectRow(c.row);
        for (int id : access) {
            const CCmdUI ui = State(id);
            // The toggles run parallel to the plain access commands, so a toggle matches when it
            // is as far from the first toggle as the checked command is from ID_ACCESS_FULL. In
            // row 0 both read-only commands are therefore checked. The last condition keeps ids
            // below the toggles from matching by chance.
            const bool toggleOfChecked =
                id - ID_TOGGLE_FULL_ACCESS == c.checked - ID_ACCESS_FULL && id >= ID_TOGGLE_FULL_ACCESS;
            EXPECT_EQ(ui.Check() == 1, id == c.checked || toggleOfChecked) << "row " << c.row << " id " << id;
            const bool off = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
            // A command may be checked or not, but it is disabled just where the case lists it.
            EXPECT_EQ(ui.IsEnabled(), !off) << "row " << c.row << " id " << id;
        }
    }
}

TEST_F(AdminViewFiltersTest, RightClickOnTheStateIconShowsOnlyTheAccessPopup)
{
    ThreeRows();
    // The choice is queued before the click, because the fake menu takes its answer at the moment
    // the menu is shown.
    menus.QueueChoice(ID_ACCESS_NONE);
    RightClick(StateIconAt(1));
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(Ids(menus.Shown()[0]),
              (std::vector<int>{ID_ACCESS_DEFAULT, -1, ID_ACCESS_FULL, ID_ACCESS_READ_ONLY, ID_ACCESS_NONE}));
    EXPECT_TRUE(menus.Shown()[0][0].isDefault);
    // The choice went to the view, for alice, on the row clicked.
    EXPECT_EQ(view->GetSelectedRow(), 1);
    // Access 3 with visibility 0, stored for user 1: the command acted for the current user and
    // changed no visibility.
    EXPECT_EQ(filters().GetRowItemData(1)->GetUserAttr(1), (AttrPair{3, 0}));
    EXPECT_EQ(Access(1), 3);
    // What was hit by the click is forgotten once the menu is done, so it cannot influence a later
    // command.
    EXPECT_EQ(view->HitFlags(), 0u);
    EXPECT_GE(host.idleUpdates, 1);

    // The small icon counts as the picture too.
    RightClick(QPoint(Cell(0).left() + 26, Cell(0).center().y()));
    ASSERT_EQ(menus.Shown().size(), 2u);
    // Four access commands and one separator, the same popup as before.
    EXPECT_EQ(Ids(menus.Shown()[1]).size(), 5u);
    EXPECT_EQ(view->GetSelectedRow(), 0);
}

TEST_F(AdminViewFiltersTest, RightClickOnTheNameShowsTheFullMenu)
{
    ThreeRows();
    // The first row: Move up greyed; no values: no Unrestrict.
    RightClick(LabelAt(0));
    ASSERT_EQ(menus.Shown().size(), 1u);
    const std::vector<MenuItemState>& full = menus.Shown()[0];
    // Here -2 is the access submenu, whose entries are checked separately below, and each -1 is a
    // separator.
    EXPECT_EQ(Ids(full), (std::vector<int>{ID_FILTER_PROPERTIES, -2, -1, ID_FILTER_MOVE_UP, ID_FILTER_MOVE_DOWN, -1,
                                           ID_FILTER_NEW, ID_FILTER_RENAME, ID_FILTER_DELETE}));
    EXPECT_TRUE(full[0].isDefault);
    EXPECT_EQ(full[1].text, "<40351>");
    EXPECT_EQ(Ids(full[1].children),
              (std::vector<int>{ID_ACCESS_DEFAULT, -1, ID_ACCESS_FULL, ID_ACCESS_READ_ONLY, ID_ACCESS_NONE}));
    EXPECT_FALSE(full[3].enabled);
    EXPECT_TRUE(full[4].enabled);
    EXPECT_EQ(full[6].text, "<40203>");

    // Another column of the row counts as its label; the last row greys
    // Move down; a filter with values offers Unrestrict, which goes to the
    // main frame.
    filters().ChangeRowData(2, [](FilterItemData& d) { d.SetUserAttr(4, 1, 0); });
    menus.QueueChoice(ID_UNRESTRICT);
    RightClick(Cell(2, 5).center());
    ASSERT_EQ(menus.Shown().size(), 2u);
    const std::vector<MenuItemState>& last = menus.Shown()[1];
    EXPECT_EQ(Ids(last).back(), ID_UNRESTRICT);
    EXPECT_TRUE(last[3].enabled);
    EXPECT_FALSE(last[4].enabled);
    // The host records the command without running it, so no question is asked and the message
    // list stays empty.
    EXPECT_EQ(host.toFrame, std::vector<int>{ID_UNRESTRICT});
    EXPECT_TRUE(msgs.Requests().empty());

    // Beside the rows: nothing selected, New alone.
    menus.QueueChoice(ID_FILTER_NEW);
    // Three rows fill just the top of the list, so a point 5 pixels above its lower edge hits no
    // row.
    RightClick(QPoint(20, list()->viewport()->height() - 5));
    ASSERT_EQ(menus.Shown().size(), 3u);
    EXPECT_EQ(Ids(menus.Shown()[2]), std::vector<int>{ID_FILTER_NEW});
    EXPECT_EQ(view->GetSelectedRow(), -1);
    // No answer is queued for the dialog, so it counts as cancelled and New adds no row.
    EXPECT_EQ(host.dialogs.size(), 1u); // New ran
}

TEST_F(AdminViewFiltersTest, TheMenuKeyOpensTheFullMenuUnderTheSelectedLabelOrNewAlone)
{
    ThreeRows();
    // A keyboard request carries no useful position, here the list's corner, so the view has to
    // work out the place from the selected row.
    auto menuKey = [&] {
        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0), list()->mapToGlobal(QPoint(0, 0)));
        QCoreApplication::sendEvent(list(), &e);
        Pump();
    };
    menuKey();
    ASSERT_EQ(menus.Shown().size(), 1u);
    EXPECT_EQ(Ids(menus.Shown()[0]), std::vector<int>{ID_FILTER_NEW});

    view->SelectRow(1);
    menuKey();
    ASSERT_EQ(menus.Shown().size(), 2u);
    EXPECT_EQ(Ids(menus.Shown()[1]).front(), ID_FILTER_PROPERTIES);
    // The label's left edge (right of the icons), one pixel below the row.
    const QPoint at = list()->viewport()->mapFromGlobal(menus.Positions()[1]);
    // QRect::bottom() is the last pixel inside the rectangle. For a row from 0 to 19 it is 19, so
    // adding 2 gives 21, which leaves one pixel free below the row.
    EXPECT_EQ(at.y(), Cell(1).bottom() + 2);
    // The text starts after the 32 pixels of pictures plus a small margin that depends on the
    // style, hence a range and not an exact value.
    EXPECT_GT(at.x(), Cell(1).left() + 32);
    EXPECT_LT(at.x(), Cell(1).left() + 48);
}

TEST_F(AdminViewFiltersTest, DeleteAsksAndSelectsTheNeighbour)
{
    ThreeRows();
    view->SelectRow(2);
    // Queued for the first question alone; the later ones get the default answer set below.
    msgs.QueueAnswer(IDNO);
    Key(Qt::Key_Delete);
    ASSERT_EQ(msgs.Requests().size(), 1u);
    EXPECT_EQ(msgs.Requests()[0].textId, 40478);
    EXPECT_EQ(msgs.Requests()[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(msgs.Requests()[0].owner, view);
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(host.modified.empty());

    msgs.SetDefaultAnswer(IDYES);
    Key(Qt::Key_Delete); // the last row: the new last is selected
    EXPECT_EQ(Names(), (QStringList{"a", "b"}));
    EXPECT_EQ(view->GetSelectedRow(), 1);
    view->SelectRow(0);
    Key(Qt::Key_Delete); // the first row: the next one moves up into its place
    EXPECT_EQ(Names(), QStringList{"b"});
    EXPECT_EQ(view->GetSelectedRow(), 0);
    Key(Qt::Key_Delete); // the only row
    EXPECT_EQ(view->GetRowCount(), 0);
    EXPECT_EQ(view->GetSelectedRow(), -1);
    // One entry for each row really deleted; the refused question added none.
    EXPECT_EQ(host.modified, (std::vector<bool>{true, true, true}));
    Key(Qt::Key_Delete); // nothing selected: not even asked
    // One question refused and three accepted make four; the last key press adds no fifth.
    EXPECT_EQ(msgs.Requests().size(), 4u);
}

TEST_F(AdminViewFiltersTest, ResetAsksAndRestoresTheBuiltInFiltersWithoutValues)
{
    ThreeRows();
    filters().ChangeRowData(0, [](FilterItemData& d) { d.SetUserAttr(1, 3, 0); });
    msgs.QueueAnswer(IDNO);
    // Runs the command through the frame, so the route to the active view is tested along with the
    // command itself.
    EXPECT_EQ(RunCommand(frame, ID_FILTER_RESET), CmdResult::Ran);
    ASSERT_EQ(msgs.Requests().size(), 1u);
    EXPECT_EQ(msgs.Requests()[0].textId, 40477);
    EXPECT_EQ(msgs.Requests()[0].style, MB_YESNO | MB_ICONEXCLAMATION);
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));

    msgs.QueueAnswer(IDYES);
    RunCommand(frame, ID_FILTER_RESET);
    const auto& builtIn = filters().BuiltInList();
    ASSERT_EQ(view->GetRowCount(), int(builtIn.size()));
    // m_index is used as the row number, so this also checks that the filters come back in their
    // built-in order.
    for (const BuiltInFilter& f : builtIn) {
        EXPECT_EQ(*filters().GetRowTexts(f.m_index), f.m_texts) << f.m_index;
        EXPECT_TRUE(filters().GetRowItemData(f.m_index)->IsEmpty());
        EXPECT_EQ(Access(f.m_index), 0);
    }
    // The whole reset counts as one change, however many rows it writes, and the refused one does
    // not count.
    EXPECT_EQ(host.modified, std::vector<bool>{true});
}

TEST_F(AdminViewFiltersTest, UnrestrictAsksTheMainWindowFirstAndClearsAllValues)
{
    ThreeRows();
    // No row: asked all the same, nothing changes.
    msgs.QueueAnswer(IDOK);
    EXPECT_EQ(RunCommand(frame, ID_UNRESTRICT), CmdResult::Ran);
    ASSERT_EQ(msgs.Requests().size(), 1u);
    EXPECT_EQ(msgs.Requests()[0].textId, IDL_UNRESTRICT_QUESTION);
    EXPECT_EQ(msgs.Requests()[0].style, MB_OKCANCEL | MB_ICONEXCLAMATION);
    // The owner is the main window here, while the question before a deletion belongs to the view.
    EXPECT_EQ(msgs.Requests()[0].owner, &frame);
    // Although the question was accepted, there was no row to change, so the document must not
    // become modified.
    EXPECT_TRUE(host.modified.empty());

    filters().ChangeRowData(1, [](FilterItemData& d) {
        d.SetUserAttr(0, 2, 0);
        d.SetUserAttr(1, 3, 0);
    });
    // Brings the displayed access up to date for user 1, so that the later check for 0 sees a real
    // change.
    filters().RefreshAllRows(1);
    view->SelectRow(1);
    msgs.QueueAnswer(IDCANCEL);
    RunCommand(frame, ID_UNRESTRICT);
    // The cancelled question must leave both values, the default and alice's, in place.
    EXPECT_FALSE(filters().GetRowItemData(1)->IsEmpty());
    msgs.QueueAnswer(IDOK);
    RunCommand(frame, ID_UNRESTRICT);
    EXPECT_TRUE(filters().GetRowItemData(1)->IsEmpty());
    EXPECT_EQ(Access(1), 0);
    EXPECT_EQ(host.modified, std::vector<bool>{true});
}

TEST_F(AdminViewFiltersTest, RenameInPlaceKeepsTheKeysInTheEditorAndRefusesAnEmptyName)
{
    ThreeRows();
    view->SelectRow(1);
    Key(Qt::Key_F2);
    QLineEdit* editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(view->IsEditingLabel());
    EXPECT_EQ(host.editAccelerators, std::vector<bool>{true});
    EXPECT_EQ(editor->maxLength(), 259);
    EXPECT_EQ(editor->text(), "b");

    // Delete and Insert edit the text: no filter goes or comes.
    QTest::keyClick(editor, Qt::Key_Home);
    // Sent to the editor itself, since Key would send it to the list. Home has put the cursor
    // before "b", so this removes the letter, Insert adds nothing, and the typed "zz" is all that
    // is left.
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClick(editor, Qt::Key_Insert);
    QTest::keyClicks(editor, QStringLiteral("zz"));
    EXPECT_EQ(editor->text(), "zz");
    EXPECT_EQ(view->GetRowCount(), 3);
    EXPECT_TRUE(msgs.Requests().empty());
    EXPECT_TRUE(host.dialogs.empty());
    // Esc keeps the old name.
    QTest::keyClick(editor, Qt::Key_Escape);
    Pump();
    EXPECT_FALSE(view->IsEditingLabel());
    EXPECT_EQ(host.editAccelerators, (std::vector<bool>{true, false}));
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(host.modified.empty());

    // An empty name ends the edit as a cancel does.
    Key(Qt::Key_F2);
    // The editor is looked up anew for each edit, because the earlier one is deleted after closing
    // and its pointer must not be used again.
    ASSERT_NE(Editor(), nullptr);
    Editor()->clear();
    QTest::keyClick(Editor(), Qt::Key_Return);
    Pump();
    EXPECT_FALSE(view->IsEditingLabel());
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(host.modified.empty());

    // A name typed is taken, and only then is the document modified.
    Key(Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->selectAll();
    QTest::keyClicks(Editor(), QStringLiteral("Block tools"));
    QTest::keyClick(Editor(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(Names(), (QStringList{"a", "Block tools", "c"}));
    EXPECT_EQ(host.modified, std::vector<bool>{true});
    // Three edits, each switching the editing keys on and then off. The cancelled and the refused
    // one must also switch them off, or the view's own keys would stay dead.
    EXPECT_EQ(host.editAccelerators, (std::vector<bool>{true, false, true, false, true, false}));
    // The keys reach the view's table again.
    Key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"Block tools", "a", "c"}));
}

TEST_F(AdminViewFiltersTest, NewGoesBeforeTheSelectedRowAndOpensItsNameForEditing)
{
    ThreeRows();
    view->SelectRow(2);
    host.answers.push_back(Texts("fresh", "new comment"));
    Key(Qt::Key_Insert);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_TRUE(host.dialogs[0].second);
    EXPECT_EQ(Names(), (QStringList{"a", "b", "fresh", "c"}));
    // The new row takes index 2, and "c", which was selected there, moves down to 3.
    EXPECT_EQ(view->GetSelectedRow(), 2);
    EXPECT_TRUE(view->IsEditingLabel());
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->text(), "fresh");
    EXPECT_EQ(host.status.last(), "new comment");
    EXPECT_TRUE(filters().GetRowItemData(2)->IsEmpty());
    // Escape ends just the renaming. The row was already added when the dialog was accepted and
    // stays, which is why the next check counts 4 rows.
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Pump();

    // Without a selection the new row goes last; a cancelled dialog adds
    // nothing.
    view->SelectRow(-1);
    host.answers.push_back(std::nullopt);
    Key(Qt::Key_Insert);
    EXPECT_EQ(view->GetRowCount(), 4);
    host.answers.push_back(Texts("end"));
    Key(Qt::Key_Insert);
    EXPECT_EQ(Names().last(), "end");
    EXPECT_EQ(view->GetSelectedRow(), 4);
    // Two rows added, two entries: neither the cancelled dialog nor the abandoned renaming marks a
    // change.
    EXPECT_EQ(host.modified, (std::vector<bool>{true, true}));
}

TEST_F(AdminViewFiltersTest, PropertiesEditTheSelectedRowsTextsAndKeepItsValues)
{
    ThreeRows();
    filters().ChangeRowData(1, [](FilterItemData& d) { d.SetUserAttr(1, 2, 0); });
    view->SelectRow(1);
    FilterTexts changed = Texts("b2", "changed");
    host.answers.push_back(changed);
    Key(Qt::Key_Return);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_FALSE(host.dialogs[0].second);
    // The dialog must open with the row's present texts, built here by the same helper that filled
    // the row.
    EXPECT_EQ(host.dialogs[0].first, Texts("b", "about b"));
    EXPECT_EQ(*filters().GetRowTexts(1), changed);
    // The new texts replace the old ones, but alice's read-only value stays with the row.
    EXPECT_EQ(filters().GetRowItemData(1)->GetUserAttr(1), (AttrPair{2, 0}));
    EXPECT_EQ(Access(1), 2);
    EXPECT_EQ(view->GetRowCount(), 3);

    // A double click asks for the properties of the row clicked.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, LabelAt(0));
    Pump();
    // No answer is left for this dialog, so it is cancelled; what matters is which row's texts it
    // was given.
    ASSERT_EQ(host.dialogs.size(), 2u);
    EXPECT_EQ(host.dialogs[1].first[FC_Name], "a");
}

TEST_F(AdminViewFiltersTest, MovesKeepValuesAndTheSelection)
{
    ThreeRows();
    filters().ChangeRowData(0, [](FilterItemData& d) {
        d.SetUserAttr(1, 3, 0);
        d.SetUserAttr(7, 1, 0);
    });
    view->SelectRow(0);
    Key(Qt::Key_Up, Qt::ControlModifier); // disabled on the first row
    EXPECT_EQ(Names(), (QStringList{"a", "b", "c"}));
    Key(Qt::Key_Down, Qt::ControlModifier);
    Key(Qt::Key_Down, Qt::ControlModifier);
    // The two moves go from a b c to b a c to b c a.
    EXPECT_EQ(Names(), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(view->GetSelectedRow(), 2);
    // The default pair comes first, then each user as id:access,visibility. Both alice's value and
    // that of user 7 have travelled with the row.
    EXPECT_EQ(filters().GetRowItemData(2)->FormatAttrText(), "0,0;1:3,0;7:1,0");
    EXPECT_EQ(Access(2), 3);
    // One entry for each move made; the disabled Ctrl+Up left none.
    EXPECT_EQ(host.modified, (std::vector<bool>{true, true}));
}

TEST_F(AdminViewFiltersTest, SelectingARowShowsItsCommentAndLosingItTheIdleText)
{
    ThreeRows();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, LabelAt(1));
    ASSERT_FALSE(host.status.isEmpty());
    EXPECT_EQ(host.status.last(), "about b");
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, LabelAt(2));
    EXPECT_EQ(host.status.last(), "about c");
    // Clearing the selection must send a text as well, otherwise the comment of the last row would
    // stay in the status bar.
    view->SelectRow(-1);
    EXPECT_TRUE(host.status.last().isNull());
}

} // namespace

namespace {

// A picture for review, saved only when QV_SCREENSHOT_DIR names a folder
// (scripts/screenshot-filters): the built-in filters in their own words,
// three of them showing full access, read-only and no access for alice.
TEST_F(AdminViewFiltersTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "QV_SCREENSHOT_DIR not set";
    // SetUp turned on the ids for texts; a picture needs the real words. This comes before the
    // initial update, so that headers and filters are made with them.
    SetTextTokenMode(false);
    frame.resize(1000, 380);
    view->resize(1000, 380);
    view->OnInitialUpdate();
    ASSERT_GE(view->GetRowCount(), 3);
    // Rows 0, 1 and 2 get access 1, 2 and 3 for alice, one row for each state image.
    for (int row = 0; row < 3; ++row)
        filters().ChangeRowData(row, [row](FilterItemData& d) { d.SetUserAttr(1, uint8_t(row + 1), 0); });
    // Done for user 1, the one whose values were just set, so the picture shows the new state
    // images.
    filters().RefreshAllRows(1);
    view->SelectRow(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/filters-view.png")));
}

} // namespace
