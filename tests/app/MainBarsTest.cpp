// The main window's bars: the main toolbar's stored layout, the bars in
// order with their texts and sizes, the view bar's buttons, the user bar
// and its option bit, the bars' shortcut menus, tool tips and prompts, and
// the localised menu.
// Also covers MainMenu.cpp.
#include "AdminAppFixture.h"

#include "app/MainBars.h"
#include "app/MainMenu.h"
#include "controls/MenuData.h"
#include "controls/MenuService.h"
#include "controls/StatusBar.h"
#include "controls/WindowHelpers.h"
#include "model/AdminSettings.h"
#include "platform/AppOpts.h"
#include "platform/ProductInfo.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeMenuService.h"

#include "support/BarTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <optional>

using namespace apptest;

using namespace bartest;

namespace {
// Name of the registry value that SetupLayout reads and SaveLayout writes under the application's
// root key. The tests plant and inspect the raw bytes under the same name.
const QString kLayoutValue = QStringLiteral("ToolBar");
// Zero stands for a separator, the other numbers are command ids. CurrentLayout gives this list
// back when no usable value is stored and after a reset.
const std::vector<uint16_t> kDefaultLayout = {
    132, 133, 134, 0, ID_PROTECT_WIZARD, ID_PASSWORD_PROTECT, ID_RESTRICT_SELECTED, 0, ID_SETTINGS};

RegKey RootKey()
{
    return RegKey(GetMyProductInfo().GetAppRootKey());
}

// A command chosen in a shortcut menu is posted and not run on the spot. A test has to call this
// between the choice and the check of its effect.
void RunPostedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Separators become 0, the same notation the stored layouts use, so one vector comparison checks
// the order of a menu and the place of its gaps together.
std::vector<int> Ids(const std::vector<MenuItemState>& items)
{
    std::vector<int> ids;
    for (const MenuItemState& s : items)
        ids.push_back(s.separator ? 0 : s.id);
    return ids;
}

// Tells three cases apart. An absent item gives nullopt, which equals neither true nor false, so
// an expectation of an unchecked item also fails when the item is missing altogether.
std::optional<bool> CheckOf(const std::vector<MenuItemState>& items, int id)
{
    for (const MenuItemState& s : items) {
        if (s.id == id)
            return s.checked;
    }
    return std::nullopt;
}

// The view bar is allowed or forbidden for the time of a test.
struct ScopedViewBar {
    // Must be constructed before the AppFixture, because the start of the program decides whether
    // the frame gets a view bar. Declared first, it is also destroyed last, after the frame is
    // gone. The destructor sets -1 instead of either forced value.
    explicit ScopedViewBar(bool use) { SetShouldUseViewBarForTest(use ? 1 : 0); }
    ~ScopedViewBar() { SetShouldUseViewBarForTest(-1); }
};

// In token mode a language text reads as its id in angle brackets, for instance "<40173>". The
// destructor ends the mode even when a failed ASSERT leaves the test early. It sets false and does
// not bring back an earlier state, so two of these must not be nested.
struct ScopedTokens {
    ScopedTokens() { SetTextTokenMode(true); }
    ~ScopedTokens() { SetTextTokenMode(false); }
};
} // namespace

// ---------------------------------------------------------------- layouts

TEST(MainToolbarLayout, StoredValuesTable)
{
    // An entry takes two bytes, so this is 514 bytes against the 512 of atTheBound. The pair pins
    // the limit at exactly 256 entries: one more and the whole value is refused, not cut short.
    std::vector<uint16_t> tooMany(257, 132);
    std::vector<uint16_t> atTheBound(256, 133);
    // stored tells a missing value (nullopt, nothing is written) from a value of 0 bytes (an empty
    // QByteArray is written). Both must end in the default layout.
    struct Row {
        const char* name;
        std::optional<QByteArray> stored;
        std::vector<uint16_t> shown;
    };
    // A value of bad length is refused as a whole and the default shows: 3 bytes are one and a
    // half entries. A single 0 means a bar without buttons, not a bar with one separator. An
    // unknown id is dropped alone, so 132, 0, 4711, 0, 134 leaves both separators side by side.
    const Row rows[] = {
        {"no value", std::nullopt, kDefaultLayout},
        {"0 bytes", QByteArray(), kDefaultLayout},
        {"3 bytes", QByteArray("\x84\x00\x85", 3), kDefaultLayout},
        {"over the bound", LayoutBytes(tooMany), kDefaultLayout},
        {"at the bound", LayoutBytes(atTheBound), atTheBound},
        {"an empty bar", LayoutBytes({0}), {}},
        {"separators kept", LayoutBytes({132, 0, 0, 134}), {132, 0, 0, 134}},
        {"unknown id leaves no gap", LayoutBytes({132, 0, 4711, 0, 134}), {132, 0, 0, 134}},
        {"any order", LayoutBytes({ID_SETTINGS, 132}), {ID_SETTINGS, 132}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Without this the value of the row before would still be there, and the "no value" row
        // would read it.
        RegKey::DeleteKey(GetMyProductInfo().GetAppRootKey());
        if (r.stored)
            RootKey().SetBinary(kLayoutValue, *r.stored);
        CMainTB bar;
        bar.SetupLayout(kLayoutValue, CAdminApp::GetMainToolbarLayout(), 0);
        EXPECT_EQ(bar.CurrentLayout(), r.shown);
        // Reading never writes back.
        EXPECT_EQ(RegKey(GetMyProductInfo().GetAppRootKey(), false).HasValue(kLayoutValue), r.stored.has_value());
        if (r.stored) {
            // The bytes must be untouched even in the rows where they were refused, so showing the
            // default does not replace a bad value.
            EXPECT_EQ(RootKey().GetBinary(kLayoutValue), *r.stored);
        }
    }
}

TEST(MainToolbarLayout, SavingAnEmptyBarWritesOneSeparator)
{
    RegKey::DeleteKey(GetMyProductInfo().GetAppRootKey());
    CMainTB bar;
    bar.SetupLayout(kLayoutValue, CAdminApp::GetMainToolbarLayout(), 0);
    bar.ApplyLayout({0});
    EXPECT_EQ(bar.GetCount(), 0);
    bar.SaveLayout();
    // An empty bar cannot be saved as 0 bytes, since that reads back as the default layout. One
    // separator is written in its place, and SetupLayout turns it into an empty bar again.
    EXPECT_EQ(RootKey().GetBinary(kLayoutValue), QByteArray("\x00\x00", 2));
    bar.ApplyLayout({ID_PASSWORD_PROTECT, 0, 132});
    bar.SaveLayout();
    // Each id is stored as two bytes, low byte first. ID_PASSWORD_PROTECT is 34205 or 0x859D and
    // gives 9D 85, the separator gives 00 00, and 132 gives 84 00.
    EXPECT_EQ(RootKey().GetBinary(kLayoutValue), QByteArray("\x9d\x85\x00\x00\x84\x00", 6));
}

// The stored order differs from the full list on purpose. If images were handed out by position on
// the bar, the first button would get the picture of 132 instead of its own.
TEST(MainToolbarLayout, ImagesFollowTheFullList)
{
    RegKey::DeleteKey(GetMyProductInfo().GetAppRootKey());
    RootKey().SetBinary(kLayoutValue, LayoutBytes({ID_SETTINGS, 134, 0, 132}));
    CMainTB bar;
    CAdminApp::LoadToolbarImages(&bar, 128);
    bar.SetupLayout(kLayoutValue, CAdminApp::GetMainToolbarLayout(), 0);
    auto imageOf = [&](int index) { return bar.ButtonAction(index)->icon().pixmap(32, 32).toImage(); };
    auto icon = [](int id) { return LoadIconResource(id).pixmap(32, 32).toImage(); };
    // Two null images compare equal, so a resource that fails to load could let the comparison for
    // button 1 pass without proving a thing.
    ASSERT_FALSE(icon(264).isNull());
    EXPECT_EQ(imageOf(0), icon(238));
    EXPECT_EQ(imageOf(1), icon(264));
    EXPECT_EQ(imageOf(3), icon(251));
    TBBUTTON b;
    bar.GetButton(1, &b);
    // Button 1 is command 134. Its image number is its place in the full list, counted from 0
    // (132, 133, 134), and not its place on this bar. Index 2 is the separator, which is why the
    // checks above go from 1 to 3.
    EXPECT_EQ(b.iBitmap, 2);
}

TEST(MainToolbarLayout, ResetAppliesTheDefaultAndDeletesTheValue)
{
    RegKey::DeleteKey(GetMyProductInfo().GetAppRootKey());
    RootKey().SetBinary(kLayoutValue, LayoutBytes({132}));
    {
        // The inner scope destroys this bar before the next one is set up, so the second bar can
        // learn of the reset through the registry alone.
        CMainTB bar;
        bar.SetupLayout(kLayoutValue, CAdminApp::GetMainToolbarLayout(), 0);
        EXPECT_EQ(bar.CurrentLayout(), std::vector<uint16_t>{132});
        NMTOOLBAR nm;
        nm.code = TBN_RESET;
        bar.OnNotify(&nm);
        EXPECT_EQ(bar.CurrentLayout(), kDefaultLayout);
        // A reset removes the value instead of storing the default list. The next bar then finds
        // nothing stored and falls back to the default by the usual path.
        EXPECT_FALSE(RootKey().HasValue(kLayoutValue));
    }
    CMainTB next;
    next.SetupLayout(kLayoutValue, CAdminApp::GetMainToolbarLayout(), 0);
    EXPECT_EQ(next.CurrentLayout(), kDefaultLayout);
}

TEST(MainToolbarLayout, StoredValueSurvivesAStartAndTheSettingsFile)
{
    AppFixture f;
    const std::vector<uint16_t> stored = {ID_SETTINGS, 0, 132, 133};
    RootKey().SetBinary(kLayoutValue, LayoutBytes(stored));
    // The older values of the same name one key lower go at start-up.
    RegKey(GetMyProductInfo().GetAppRootKey() + QStringLiteral("\\Quorvanta"))
        .SetBinary(QStringLiteral("Toolbar"), LayoutBytes({134}));
    ASSERT_TRUE(f.StartNormally());
    EXPECT_EQ(CMainFrame::Get()->MainToolBar()->CurrentLayout(), stored);
    EXPECT_FALSE(RegKey(GetMyProductInfo().GetAppRootKey() + QStringLiteral("\\Quorvanta"), false)
                     .HasValue(QStringLiteral("Toolbar")));

    ASSERT_TRUE(CMainFrame::Get()->close());
    f.app->ExitInstance();
    // Exported into the settings file, gone from the registry...
    EXPECT_TRUE(f.fs.FileExists(kDocFolder + QStringLiteral("\\Qvanta.CFG")));
    EXPECT_FALSE(RegKey(GetMyProductInfo().GetAppRootKey(), false).HasValue(kLayoutValue));
    // ...and back at the next start.
    f.NewApp();
    ASSERT_TRUE(f.StartNormally());
    // The key was empty after the first run ended, so these bytes can only have come out of the
    // settings file. They are back under the root key by the time the new toolbar shows them.
    EXPECT_EQ(RootKey().GetBinary(kLayoutValue), LayoutBytes(stored));
    EXPECT_EQ(CMainFrame::Get()->MainToolBar()->CurrentLayout(), stored);
}

// ---------------------------------------------------------------- the main window

TEST(MainWindowBars, BarsInOrderWithTextsAndSizes)
{
    for (bool withViewBar : {true, false}) {
        SCOPED_TRACE(withViewBar ? "with the view bar" : "without the view bar");
        ScopedViewBar use(withViewBar);
        AppFixture f;
        ASSERT_TRUE(f.StartNormally());
        CMainFrame* frame = CMainFrame::Get();
        CMainTB* main = frame->MainToolBar();
        CUserListBar* user = frame->UserBar();
        ASSERT_TRUE(main && user);
        EXPECT_EQ(frame->toolBarArea(main), Qt::TopToolBarArea);
        EXPECT_EQ(frame->toolBarArea(user), Qt::TopToolBarArea);
        // Both bars sit in the top area, and this shows that they take a row each: the main
        // toolbar ends above the line where the user bar begins.
        EXPECT_LT(main->geometry().bottom(), user->geometry().top());
        EXPECT_EQ(main->windowTitle(), LoadString(IDS_TOOLBAR_TITLE));
        EXPECT_EQ(user->windowTitle(), LoadString(IDS_USER_BAR_TITLE));

        // The main toolbar: its labels under the images, 59 by 54.
        const std::pair<int, int> labels[] = {{132, IDL_BAR_RESUME},
                                              {133, IDL_BAR_PAUSE},
                                              {134, IDL_BAR_APPLY_CHANGES},
                                              {ID_PROTECT_WIZARD, IDL_BAR_PROTECT_WIZARD},
                                              {ID_PASSWORD_PROTECT, IDL_BAR_PASSWORD_PROTECT},
                                              {ID_RESTRICT_SELECTED, IDL_BAR_RESTRICT_SELECTED},
                                              {ID_SETTINGS, IDL_BAR_SETTINGS}};
        for (auto [id, text] : labels) {
            const int index = main->CommandToIndex(id);
            ASSERT_GE(index, 0);
            EXPECT_EQ(main->GetButtonText(index), GetLangString(text));
            EXPECT_TRUE(main->GetButtonStyle(index) & BTNS_SHOWTEXT);
            EXPECT_EQ(main->ButtonWidget(index)->size(), QSize(59, 54));
            EXPECT_EQ(main->ButtonWidget(index)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
        EXPECT_EQ(main->iconSize(), QSize(32, 32));
        EXPECT_EQ(main->m_customHelpId, 7061);
        EXPECT_TRUE(main->GetStyle() & TBSTYLE_LIST);
        EXPECT_TRUE(main->GetBarStyle() & CBRS_FLYBY);

        // The user bar's texts.
        EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(user->Body(), IDC_USER_LABEL))->text(),
                  GetLangString(IDL_USER_LABEL));
        EXPECT_EQ(user->TrustedLabel()->text(), GetLangString(IDL_TRUSTED_USER_LABEL));
        EXPECT_NE(user->UserCombo(), nullptr);
        EXPECT_NE(user->UserButton(), nullptr);

        CViewBar* view = frame->ViewBar();
        // A forbidden view bar is not created at all, as opposed to being created and hidden. Both
        // ways of reaching it have to agree, the frame's own pointer and the lookup by control bar
        // id.
        EXPECT_EQ(view != nullptr, withViewBar);
        EXPECT_EQ(frame->GetControlBar(ID_VIEW_BAR) != nullptr, withViewBar);
        if (!view)
            continue;
        EXPECT_EQ(frame->toolBarArea(view), Qt::LeftToolBarArea);
        EXPECT_EQ(view->m_toolbarResourceId, 206);
        // The position in this array is the button's index on the bar, so the order counts. Other
        // tests here rely on it when they use button 0 for the locked folders, 2 for the folder
        // tree and 3 for the filters.
        const std::pair<int, int> views[] = {{ID_VIEW_LOCKED, IDL_BAR_VIEW_LOCKED},
                                             {ID_VIEW_RESTRICTED, IDL_BAR_VIEW_RESTRICTED},
                                             {ID_VIEW_FOLDER_TREE, IDL_BAR_VIEW_FOLDER_TREE},
                                             {ID_VIEW_FILTERS, IDL_BAR_VIEW_FILTERS}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(view->GetItemID(i), views[i].first);
            EXPECT_EQ(view->GetButtonText(i), GetLangString(views[i].second));
        }
        // A label wider than 52 pixels widens every view bar button by the
        // difference; the main toolbar keeps its size.
        struct Size {
            int pixels;
        };
        // The two font sizes are chosen to put the widest label on either side of the 52 pixel
        // limit. The checks at the end of the loop confirm that they do on the font in use.
        for (Size s : {Size{6}, Size{24}}) {
            SCOPED_TRACE(s.pixels);
            QFont font = view->font();
            font.setPixelSize(s.pixels);
            view->setFont(font);
            int widest = 0;
            for (int i = 0; i < 4; ++i)
                widest = std::max(widest, QFontMetrics(font).horizontalAdvance(view->GetButtonText(i)));
            // The button size is worked out from the label widths during this call, so it has to
            // run again after the font has changed.
            CAdminApp::SetupMainToolbar(*frame, false);
            // With a widest label of 40 pixels the width stays 59; with one of 70 it becomes 59 +
            // 18 = 77. The height does not follow the label. The first and the last button are
            // measured because the widest label sets the width for the whole bar.
            const int expected = 59 + std::max(widest - 52, 0);
            EXPECT_EQ(view->ButtonWidget(0)->size(), QSize(expected, 59));
            EXPECT_EQ(view->ButtonWidget(3)->size(), QSize(expected, 59));
            EXPECT_EQ(main->ButtonWidget(0)->size(), QSize(59, 54));
            // Guards the test itself: if the font metrics put both sizes on the same side of 52,
            // one branch of the formula would go untested without notice.
            if (s.pixels == 6)
                EXPECT_LE(widest, 52);
            else
                EXPECT_GT(widest, 52);
        }
    }
}

TEST(MainWindowBars, FiltersButtonShowsTheFiltersView)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    CViewBar* view = frame->ViewBar();
    ASSERT_NE(view, nullptr);
    // Check marks on the buttons are set by update handlers, which run at idle time. They must be
    // read after an idle pass, both at the start and after the click below.
    f.app->RunIdleLoop();
    EXPECT_TRUE(view->ButtonWidget(0)->isChecked()); // the locked folders

    QTest::mouseClick(view->ButtonWidget(3), Qt::LeftButton);
    f.app->RunIdleLoop();
    EXPECT_EQ(frame->ViewMode(), CMainFrame::FiltersView);
    EXPECT_TRUE(view->ButtonWidget(3)->isChecked());
    EXPECT_FALSE(view->ButtonWidget(0)->isChecked());
    EXPECT_EQ(frame->GetMenu()->actions().value(kFilterMenuPosition)->menu(), frame->FilterMenu());
}

TEST(MainWindowBars, HiddenUserBarStaysHiddenAtTheNextStart)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    ASSERT_TRUE(frame->UserBar()->IsVisible());
    // From the View menu.
    QAction* item = FindCommandAction(frame->GetMenu(), ID_USER_BAR);
    ASSERT_NE(item, nullptr);
    auto* viewMenu = qobject_cast<QMenu*>(item->parent());
    // The check mark of a menu item is read while its menu is open, since opening is the moment
    // when the items are brought up to date.
    viewMenu->popup(frame->mapToGlobal(QPoint(20, 20)));
    EXPECT_TRUE(item->isChecked());
    // The menu bar reports the chosen item.
    viewMenu->hide();
    // The popup was closed without a choice, so the signal is emitted by hand. From here on the
    // command takes the route of an item picked by the user.
    Q_EMIT frame->GetMenu()->triggered(item);
    EXPECT_TRUE(frame->UserBar()->isHidden());

    ASSERT_TRUE(frame->close());
    // The option bit is already cleared once the window has closed, before ExitInstance stores the
    // options. The check at the next start then shows that the bit was stored and read back.
    EXPECT_FALSE(f.app->m_opts.AdminOptions().Get(AO_USER_BAR_VISIBLE));
    f.app->ExitInstance();

    f.NewApp();
    ASSERT_TRUE(f.StartNormally());
    EXPECT_FALSE(f.app->m_opts.AdminOptions().Get(AO_USER_BAR_VISIBLE));
    EXPECT_TRUE(CMainFrame::Get()->UserBar()->isHidden());
}

TEST(MainWindowBars, ShowingTheUserBarEvaluatesTheTrustedLabel)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    AdminSettings* settings = frame->Settings();
    ASSERT_NE(settings, nullptr);
    frame->UpdateTrustedUserLabel();
    EXPECT_TRUE(frame->UserBar()->TrustedLabel()->isHidden()); // Default is never trusted

    // The first toggle hides the bar and the second one shows it again. The user data changes in
    // between, and UpdateTrustedUserLabel is not called by the test, so the label can only be
    // right if showing the bar evaluates it.
    EXPECT_TRUE(frame->OnToggleUserBar());
    EXPECT_TRUE(frame->UserBar()->isHidden());
    settings->m_users.AppendUser(1, QStringLiteral("alice"));
    settings->m_users.SetCurrentUser(1);
    // Written in capitals while the current user is "alice": the match against the trusted list
    // must ignore case.
    settings->m_trusted.m_users << QStringLiteral("ALICE");
    EXPECT_TRUE(frame->OnToggleUserBar());
    EXPECT_FALSE(frame->UserBar()->isHidden());
    EXPECT_FALSE(frame->UserBar()->TrustedLabel()->isHidden());
}

// ---------------------------------------------------------------- shortcut menus

TEST(MainWindowBars, ShortcutMenusOfTheBars)
{
    for (bool withViewBar : {true, false}) {
        SCOPED_TRACE(withViewBar ? "with the view bar" : "without the view bar");
        ScopedViewBar use(withViewBar);
        FakeMenuService menus;
        // Installed before the program starts and removed after it ends, so each menu of the run
        // goes to the fake, which records the items and answers with the queued choice.
        ScopedMenuService useMenus(&menus);
        AppFixture f;
        ASSERT_TRUE(f.StartNormally());
        CMainFrame* frame = CMainFrame::Get();
        int updates = 0;
        // A handler that would clear the toolbar's check mark if it ran.
        f.doc->AddUpdate(AFX_IDW_TOOLBAR, [&](CCmdUI& ui) {
            ++updates;
            ui.SetCheck(0);
        });
        frame->GetStatusBar()->hide(); // just hidden

        // 59402 is in the list only when the view bar exists; the other entries and their order
        // stay the same.
        const std::vector<int> bars =
            withViewBar ? std::vector<int>{59392, 59393, 59402, 59396} : std::vector<int>{59392, 59393, 59396};
        // The choice is queued before the click because the fake answers as soon as the menu is
        // asked for. The same holds for the user bar's menu below.
        menus.QueueChoice(AFX_IDW_STATUS_BAR);
        RightClick(frame->MainToolBar());
        ASSERT_EQ(menus.Shown().size(), 1u);
        EXPECT_EQ(Ids(menus.Shown()[0]), bars);
        EXPECT_EQ(CheckOf(menus.Shown()[0], 59392), true);
        EXPECT_EQ(CheckOf(menus.Shown()[0], 59393), false);
        EXPECT_EQ(CheckOf(menus.Shown()[0], 59396), true);
        // The main toolbar's menu takes its marks from the bars themselves and skips the update
        // handlers. That is why 59392 is still checked above, although the handler would have
        // cleared it.
        EXPECT_EQ(updates, 0);
        EXPECT_FALSE(frame->m_bTrackingBarsMenu);
        // The chosen command is posted.
        EXPECT_TRUE(frame->GetStatusBar()->isHidden());
        // Up to here the command is only in the queue and the status bar is still hidden.
        // Delivering the posted events is what shows it.
        RunPostedWork();
        EXPECT_FALSE(frame->GetStatusBar()->isHidden());

        // The user bar's menu: the user list command, then the bars; the
        // frame's update handlers run.
        menus.QueueChoice(0x10000 | ID_USER_BAR);
        RightClick(frame->UserBar()->Body());
        ASSERT_EQ(menus.Shown().size(), 2u);
        std::vector<int> expected = {ID_MODIFY_USER_LIST, 0};
        expected.insert(expected.end(), bars.begin(), bars.end());
        EXPECT_EQ(Ids(menus.Shown()[1]), expected);
        EXPECT_EQ(menus.Shown()[1][0].text, GetLangString(IDL_MENU_MODIFY_USER_LIST));
        // The toolbar is visible, yet its mark is off: this menu does run the update handlers, and
        // the one added above cleared it. The count of 1 shows that it ran once for this menu.
        EXPECT_EQ(CheckOf(menus.Shown()[1], 59392), false);
        EXPECT_EQ(updates, 1);
        RunPostedWork();
        // The queued choice had a bit set above the 16 bits of the command id. The user bar is
        // hidden all the same, so the extra bit must not keep the command from being found.
        EXPECT_TRUE(frame->UserBar()->isHidden());

        if (withViewBar) {
            RightClick(frame->ViewBar());
            ASSERT_EQ(menus.Shown().size(), 3u);
            EXPECT_EQ(Ids(menus.Shown()[2]), bars);
            // The user bar was hidden a moment ago, so its mark is off now, while the first menu
            // still showed it checked.
            EXPECT_EQ(CheckOf(menus.Shown()[2], 59396), false);
        } else {
            // The View menu loses its View bar item when it first opens.
            QMenu* viewMenu = qobject_cast<QMenu*>(FindCommandAction(frame->GetMenu(), 59396)->parent());
            ASSERT_NE(FindCommandAction(viewMenu, ID_VIEW_BAR), nullptr);
            // Called directly in place of opening the menu. The item is there before the call and
            // gone after it, so code that looks at the View menu before its first opening still
            // finds the View bar item.
            frame->OnInitMenuPopup(viewMenu);
            EXPECT_EQ(FindCommandAction(viewMenu, ID_VIEW_BAR), nullptr);
        }
    }
}

// ---------------------------------------------------------------- tips and prompts

TEST(MainWindowBars, ToolTipsAndPrompts)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    CMainTB* main = frame->MainToolBar();
    EXPECT_EQ(AskToolTip(main, main->ButtonWidget(main->CommandToIndex(132))), GetLangString(IDL_PROMPT_RESUME));
    EXPECT_EQ(AskToolTip(main, main->ButtonWidget(main->CommandToIndex(133))), GetLangString(IDL_PROMPT_PAUSE));
    EXPECT_EQ(AskToolTip(frame->ViewBar(), frame->ViewBar()->ButtonWidget(2)),
              GetLangString(IDL_PROMPT_VIEW_FOLDER_TREE));
    // A command outside the table: the string table's tip.
    NMTTDISPINFO info;
    // The tip is asked for by command id alone, without a button, which takes the request straight
    // to the frame's handler.
    info.idFrom = ID_NEXT_VIEW;
    EXPECT_TRUE(frame->OnNotify(&info));
    EXPECT_EQ(info.Text(), QStringLiteral("Next view"));

    // Over a button its prompt; away from it the idle prompt.
    const QString idle =
        GetLangString(frame->GetMessageString(AFX_IDS_IDLEMESSAGE) == GetLangString(IDL_PROMPT_PROTECTION_ON)
                          ? IDL_PROMPT_PROTECTION_ON
                          : IDL_PROMPT_PROTECTION_OFF);
    QToolButton* apply = main->ButtonWidget(main->CommandToIndex(134));
    Hover(apply, true);
    EXPECT_EQ(frame->GetMessageText(), GetLangString(IDL_PROMPT_APPLY_CHANGES));
    Hover(apply, false);
    EXPECT_EQ(frame->GetMessageText(), idle);

    // The protection command's prompt tells the state the Resume and Pause
    // buttons stand for.
    EXPECT_EQ(frame->GetMessageString(ID_TOGGLE_PROTECTION), GetLangString(IDL_PROMPT_PAUSE));
    f.app->m_bProtectionOn = true;
    EXPECT_EQ(frame->GetMessageString(ID_TOGGLE_PROTECTION), GetLangString(IDL_PROMPT_RESUME));
    // Back to the value it had when the idle prompt was taken above, because the idle prompt
    // depends on the protection state and is compared again below.
    f.app->m_bProtectionOn = false;

    // In the filters view the lock button stands for nothing.
    frame->SwitchView(CMainFrame::FiltersView);
    Hover(main->ButtonWidget(main->CommandToIndex(ID_PASSWORD_PROTECT)), true);
    EXPECT_EQ(frame->GetMessageText(), idle);
    EXPECT_TRUE(idle == GetLangString(IDL_PROMPT_PROTECTION_ON) || idle == GetLangString(IDL_PROMPT_PROTECTION_OFF));
}

// ---------------------------------------------------------------- the menu

TEST(MainWindowMenu, LocalisedInTokenMode)
{
    // Has to come before the fixture, as the menu gets its texts while the program starts. With
    // ids in place of words the test shows which text belongs to which command, whatever the
    // language.
    ScopedTokens tokens;
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    // The program starts outside the filters view, where the bar has six popups. This adds the
    // Filter popup, so that all seven titles can be checked.
    frame->ShowFilterMenu(true);
    QStringList titles;
    for (QAction* a : frame->GetMenu()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"<40173>", "<40174>", "<40175>", "<40176>", "<40177>", "<40178>", "<40179>"}));

    // The program's own text ids as numbers: pinned apart from the names the
    // menu table gives them.
    const std::pair<int, int> items[] = {
        {32907, 40182}, {134, 40183},   {32930, 40184}, {32921, 40186}, {34103, 40188}, {34104, 40189}, {32925, 40191},
        {57665, 40194}, {34205, 40196}, {32943, 40197}, {32901, 40199}, {32923, 40200}, {34401, 40203}, {34402, 40205},
        {34403, 40207}, {34404, 40209}, {34405, 40211}, {34406, 40213}, {34407, 40215}, {32919, 40217}, {32937, 40218},
        {34501, 40219}, {34502, 40220}, {59392, 40221}, {59393, 40223}, {59402, 40225}, {59396, 40227}, {32950, 40229},
        {32952, 40231}, {34504, 40233}, {34505, 40235}, {32909, 40237}, {34202, 40239}, {32953, 40241}, {34204, 40243},
        {32910, 40245}, {34709, 40247}, {34605, 50189}, {34604, 50190}, {34602, 50191}, {34601, 50192}, {57667, 50042},
        {34701, 50044}, {34707, 50016}, {32918, 50020}, {57664, 50058},
    };
    for (auto [id, text] : items) {
        SCOPED_TRACE(id);
        QAction* a = FindCommandAction(frame->GetMenu(), id);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QStringLiteral("<%1>").arg(text));
    }
    EXPECT_EQ(FindCommandAction(frame->GetMenu(), ID_IMPROVE_TRANSLATION), nullptr);
    // The address is no language text, so it stays readable even in token mode.
    EXPECT_EQ(FindCommandAction(frame->GetMenu(), ID_WEB_SITE)->text(), QStringLiteral("&www.arkenvalle.com"));
    QMenu* tools = frame->GetMenu()->actions()[5]->menu();
    EXPECT_EQ(tools->actions().last()->text(), QStringLiteral("<50188>"));
}

// The access key of a menu text ("&&" is a plain ampersand); null when it
// has none.
QChar AccessKey(const QString& text)
{
    // Stops one short of the end so that text[i + 1] exists; a lone ampersand as the last
    // character therefore counts as no key. In "A && &B" the pair at 2 and 3 is stepped over by
    // the extra increment, and the ampersand at 5 yields B.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        // Upper case makes "&a" and "&A" the same key, as they are for the user who presses it.
        if (text[i + 1] != u'&')
            return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

TEST(MainWindowMenu, EveryMenuHasUniqueAccessKeys)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    CMainFrame* frame = CMainFrame::Get();
    frame->ShowFilterMenu(true);
    // One row per menu: its title and the texts of its items; the toggle of
    // the protection shows either of two texts.
    std::vector<std::pair<QString, QStringList>> menus;
    // A std::function and not an auto lambda, because the body calls itself by name for submenus.
    // A submenu is added to the list before the menu that holds it, so the order of the rows says
    // nothing about the menu bar.
    std::function<void(const QString&, const QMenu*)> collect = [&](const QString& title, const QMenu* menu) {
        QStringList texts;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (ActionCommandId(a) == ID_TOGGLE_PROTECTION) {
                // Both texts are entered and the current one is skipped. Each must be free of
                // clashes with its neighbours, and also with the other, although the two are never
                // shown together.
                texts << GetLangString(IDL_PAUSE_PROTECTION) << GetLangString(IDL_RESUME_PROTECTION);
                continue;
            }
            // The title of a submenu competes for a key with the items beside it, while its own
            // items form a separate row.
            texts << a->text();
            if (a->menu())
                collect(a->text(), a->menu());
        }
        menus.emplace_back(title, texts);
    };
    QStringList titles;
    for (const QAction* a : frame->GetMenu()->actions()) {
        titles << a->text();
        ASSERT_NE(a->menu(), nullptr);
        collect(a->text(), a->menu());
    }
    menus.emplace_back(QStringLiteral("the menu bar"), titles);
    // Without the count a popup that failed to be collected would make the loop below pass with
    // less to check.
    ASSERT_EQ(menus.size(), 9u); // seven popups, the Windows tools and the bar

    for (const auto& [title, texts] : menus) {
        SCOPED_TRACE(title.toStdString());
        // A fresh map for each menu: the same key may appear in different menus, but not twice in
        // one.
        std::map<QChar, QString> keys;
        for (const QString& text : texts) {
            const QChar key = AccessKey(text);
            EXPECT_FALSE(key.isNull()) << "no access key: " << text.toStdString();
            // When the key is taken, emplace leaves the map as it is and returns the earlier
            // entry, so the failure message can name both texts.
            const auto [it, added] = keys.emplace(key, text);
            EXPECT_TRUE(added) << text.toStdString() << " and " << it->second.toStdString() << " share "
                               << QString(key).toStdString();
        }
    }
}

TEST(MainWindowMenu, ResourceTextsNameTheirCommands)
{
    // What shows where a language text is missing.
    const std::pair<int, const char*> rows[] = {
        {ID_EMERGENCY_RECOVERY, "&Emergency recovery..."},
        {ID_STEALTH_MODE, "S&tealth mode..."},
        {ID_ADD_NETWORK_LOCATION, "&Add network location..."},
        {ID_REMOVE_NETWORK_LOCATION, "Re&move network location"},
        {ID_TRUSTED_USERS, "Trusted &users..."},
        {ID_TRUSTED_PROGRAMS, "Trusted &programs..."},
        {ID_GO_TO_SPECIAL_FOLDER, "&Go to special folder..."},
    };
    std::map<int, QString> texts;
    std::function<void(const std::vector<MenuItemDef>&)> walk = [&](const std::vector<MenuItemDef>& items) {
        for (const MenuItemDef& i : items) {
            // Flattens the tree into one map by id. Entries that share an id overwrite each other,
            // which does no harm as long as the ids in the rows above are used once.
            texts[i.id] = i.text;
            walk(i.items);
        }
    };
    walk(MainMenuResource());
    // An id that the resource lacks gets an empty string from operator[], so a missing command
    // shows up as a text mismatch with its id.
    for (auto [id, text] : rows)
        EXPECT_EQ(texts[id], QString::fromLatin1(text)) << id;
}
