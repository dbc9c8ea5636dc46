// The main window under the offscreen platform: caption, view switching and
// cycling, the Filter popup, accelerators, placement and the end of the
// session.
#include "app/MainFrame.h"
#include "app/MainFrameHost.h"
#include "controls/DocTemplate.h"
#include "controls/StatusBar.h"
#include "controls/WinApp.h"
#include "model/AdminSettings.h"
#include "platform/Document.h"
#include "platform/MemWinFs.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeMsgService.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {
// The fixture deletes this key with all that lies under it. The placement key below is inside it,
// so a saved window position goes too.
const QString kProfileRoot = QStringLiteral("HKCU\\Software\\Arkenvalle");
const QString kPlacementKey = QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta\\Frame Window");

// Plays both parts the frame needs, the application and its host. The public flags are the answers
// the frame gets, and a test changes them while the frame is running. The using line makes
// AddCommand callable from the tests.
struct TestApp : CWinApp, CMainFrameHost {
    using CCmdTarget::AddCommand;
    CWinApp* WinApp() override { return this; }
    bool protectionOn = false;
    bool monitorRunning = true;
    std::vector<quintptr> helps;
    void WinHelp(quintptr data, unsigned) override { helps.push_back(data); }
    std::vector<std::pair<quintptr, qintptr>> messages;
    bool IsProtectionOn() const override { return protectionOn; }
    bool IsMonitorRunning() override { return monitorRunning; }
    // Notes each message before deciding on it, so refused ones are recorded too. Code 3 is
    // answered with 77; for other codes the result is left untouched and false tells the frame
    // that nobody handled the message.
    bool OnCompanyMessage(quintptr code, qintptr data, qintptr* result) override
    {
        messages.push_back({code, data});
        if (code != 3)
            return false;
        *result = 77;
        return true;
    }
};

// Stands in for the configuration document: the modified mark of the
// caption and a save that can be told to fail.
struct StubDoc : CDocument {
    using CCmdTarget::AddUpdate;
    bool saveSucceeds = true;
    int saves = 0;
    StubDoc()
    {
        // ContinueRouting lets handlers further along the route see the same update, so setting
        // the text here does not end the search.
        AddUpdate(ID_MODIFIED_PANE, [this](CCmdUI& ui) {
            ui.SetText(IsModified() ? QStringLiteral(" *") : QString());
            ui.ContinueRouting();
        });
    }
    bool OnSaveDocument(const QString&) override
    {
        // Counted before the outcome is decided, so a failed save shows up in the count as well. A
        // failed save also leaves the modified mark in place.
        ++saves;
        if (!saveSucceeds)
            return false;
        SetModifiedFlag(false);
        return true;
    }
};

// The program's start as far as the main window goes: the frame holds
// settings of its own and shows the real views over them.
struct Fixture {
    // The order of the members matters. They are destroyed from last to first, so the application
    // goes while the file system and the message service it may use still exist.
    FakeMsgService msgs;
    ScopedMsgService useMsgs{&msgs};
    MemWinFs fs;
    std::shared_ptr<AdminSettings> settings =
        std::make_shared<AdminSettings>(fs, nullptr, QStringLiteral("C:\\Program Files\\Arkenvalle\\Quorvanta"));
    std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
    StubDoc* doc = nullptr;
    CMainFrame* frame = nullptr;

    // Pass false when the test has prepared the registry itself, or when a second start must find
    // what the first one saved.
    explicit Fixture(bool clearProfile = true)
    {
        if (clearProfile)
            RegKey::DeleteKey(kProfileRoot);
        fs.CreateStandardLayout(QStringLiteral("alice"));
        app->SetRegistryKey(QStringLiteral("Arkenvalle"));
        // The three factories are kept for later and capture this, so the fixture must stay where
        // it is. The view factory uses the frame that the frame factory has just stored; they
        // cannot run the other way round.
        app->AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            IDR_MAINFRAME,
            [this] {
                auto d = std::make_unique<StubDoc>();
                doc = d.get();
                return d;
            },
            [this] {
                frame = new CMainFrame(*app);
                frame->SetSettings(settings);
                return frame;
            },
            [this] { return frame->MakeFolderTreeView(); }));
        EXPECT_NE(app->OpenDocumentFile(QString()), nullptr);
        frame = CMainFrame::Get();
        EXPECT_NE(frame, nullptr);
        frame->CreateViews();
        frame->ShowFilterMenu(false);
        frame->SwitchView(CMainFrame::LockedView);
        // The document was opened without a name, so it gets its path here.
        doc->SetPathName(QStringLiteral("C:\\Quorvanta.QV"));
    }

    QStringList MenuTitles() const
    {
        QStringList titles;
        for (QAction* a : frame->GetMenu()->actions())
            titles << a->text();
        return titles;
    }
    // Keys go to the active view, not to the frame, so they pass the view's accelerator table
    // first and the frame's after it.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(frame->GetActiveView(), static_cast<Qt::Key>(key), mods);
    }
};
} // namespace

TEST(MainFrame, CaptionShowsTheModifiedMark)
{
    Fixture f;
    // The caption is rebuilt at idle time from the modified pane's update handler. Setting the
    // flag alone changes nothing, hence one idle pass before each check.
    f.app->RunIdleLoop();
    EXPECT_EQ(f.frame->windowTitle(), "Quorvanta");
    f.doc->SetModifiedFlag(true);
    f.app->RunIdleLoop();
    EXPECT_EQ(f.frame->windowTitle(), "Quorvanta *");
    f.doc->SetModifiedFlag(false);
    f.app->RunIdleLoop();
    EXPECT_EQ(f.frame->windowTitle(), "Quorvanta");
}

TEST(MainFrame, StatusPaneTextComesFromItsUpdateHandlerOnIdle)
{
    Fixture f;
    QString account = QStringLiteral("alice");
    // The handler holds the variable by reference. Assigning a new name below is enough for the
    // next idle pass to show it, with no call to the status bar.
    f.doc->AddUpdate(IDS_USER_PANE, [&](CCmdUI& ui) { ui.SetText(account); });
    CStatusBar* bar = f.frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetCount(), 2);
    EXPECT_EQ(bar->GetItemID(1), IDS_USER_PANE);
    EXPECT_TRUE(bar->GetPaneStyle(1) & SBPS_POPOUT);
    f.frame->show();
    f.app->RunIdleLoop();
    EXPECT_EQ(bar->GetPaneText(1), "alice");
    account = QStringLiteral("bob");
    f.app->RunIdleLoop();
    EXPECT_EQ(bar->GetPaneText(1), "bob");
    f.frame->SetMessageText(QStringLiteral("Working..."));
    EXPECT_EQ(f.frame->GetMessageText(), "Working...");
}

TEST(MainFrame, CtrlTabAndCtrlShiftTabCycleTheViews)
{
    Fixture f;
    // The fixture leaves view 0 active, so the cycle begins with 1 and wraps from 3 to 0. The way
    // back starts at 0 again and wraps at once to 3.
    const std::vector<int> forward = {1, 2, 3, 0};
    for (int mode : forward) {
        f.Key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(f.frame->ViewMode(), mode);
    }
    const std::vector<int> backward = {3, 2, 1, 0};
    for (int mode : backward) {
        f.Key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(f.frame->ViewMode(), mode);
        // Exactly the view of the mode shows, in the first pane.
        for (int m = 0; m < 4; ++m) {
            // The frame is not shown in this test, so isVisible would be false for each view.
            // isVisibleTo asks whether the view would show if the frame did.
            EXPECT_EQ(f.frame->GetView(m)->isVisibleTo(f.frame), m == mode) << m;
            EXPECT_EQ(f.frame->GetView(m)->PaneId() == AFX_IDW_PANE_FIRST, m == mode) << m;
        }
        EXPECT_EQ(f.frame->GetActiveView(), f.frame->GetView(mode));
        EXPECT_EQ(f.frame->GetPaneView(AFX_IDW_PANE_FIRST), f.frame->GetView(mode));
    }
}

TEST(MainFrame, ViewCommandsCarryTheRadioMarkOfTheCurrentView)
{
    Fixture f;
    const int commands[] = {ID_VIEW_LOCKED, ID_VIEW_RESTRICTED, ID_VIEW_FOLDER_TREE, ID_VIEW_FILTERS};
    for (int mode : {2, 3, 1}) {
        EXPECT_EQ(RunCommand(*f.frame, commands[mode]), CmdResult::Ran);
        for (int m = 0; m < 4; ++m) {
            CCmdUI ui(commands[m]);
            ui.DoUpdate(f.frame, true);
            EXPECT_EQ(ui.IsRadio(), m == mode);
        }
    }
}

TEST(MainFrame, FilterPopupIsOnTheMenuBarExactlyInViewThree)
{
    Fixture f;
    const QString filterTitle = GetLangString(40176);
    EXPECT_FALSE(f.MenuTitles().contains(filterTitle));
    EXPECT_EQ(f.MenuTitles().size(), 6);
    // Holds 3 twice in a row, because switching to the filters view again must not insert a second
    // popup. The other steps leave and enter it from different views.
    const int path[] = {3, 0, 3, 3, 1, 2, 3};
    for (int mode : path) {
        f.frame->SwitchView(mode);
        const QStringList titles = f.MenuTitles();
        EXPECT_EQ(titles.count(filterTitle), mode == 3 ? 1 : 0) << mode;
        if (mode == 3) {
            ASSERT_EQ(titles.size(), 7);
            EXPECT_EQ(titles.indexOf(filterTitle), 3);
            EXPECT_EQ(f.frame->GetMenu()->actions().at(3)->menu(), f.frame->FilterMenu());
        } else {
            EXPECT_EQ(titles.size(), 6);
        }
    }
}

TEST(MainFrame, MenuTextsAreTheLanguageTexts)
{
    Fixture f;
    f.frame->SwitchView(3);
    const QStringList titles = f.MenuTitles();
    // Title ids run on without a gap in menu order, with Filter at position 3. That is why the
    // filters view has to be active: without the popup the later titles would be one place off.
    for (int pos = 0; pos < 7; ++pos)
        EXPECT_EQ(titles.at(pos), GetLangString(IDL_MENU_POPUP_FIRST + pos));
    // The translation item is taken off the Help menu; a posted command
    // could still reach it.
    QMenu* help = f.frame->GetMenu()->actions().at(6)->menu();
    EXPECT_EQ(FindCommandAction(help, ID_IMPROVE_TRANSLATION), nullptr);
    EXPECT_EQ(FindCommandAction(help, 57664)->text(), GetLangString(IDL_MENU_APP_ABOUT));
}

TEST(MainFrame, ViewAcceleratorsComeBeforeTheFrameAndTheEditTableReplacesTheFrame)
{
    Fixture f;
    // Commands of the views' tables that the views leave to the application,
    // so that the application sees which table the key went through.
    std::vector<int> ran;
    for (int id : {57637, ID_PROTECT_WIZARD, ID_REFRESH_ALL})
        f.app->AddCommand(id, [&ran, id] { ran.push_back(id); });
    f.frame->SwitchView(3); // the filters view: table 130
    f.Key(Qt::Key_Insert, Qt::ShiftModifier);
    f.frame->SwitchView(2); // the folder tree view: table 131
    f.Key(Qt::Key_Return);
    f.Key(Qt::Key_F5);
    EXPECT_EQ(ran, (std::vector<int>{57637, ID_PROTECT_WIZARD, ID_REFRESH_ALL}));

    ran.clear();
    // The edit table takes the place of the frame's table, so Ctrl+Tab no longer changes the view
    // and F5 runs no command. F1 still reaches the help. Switching the table off gives Ctrl+Tab
    // back, and the view goes from 2 to 3.
    f.frame->UseEditAccelerators(true);
    f.Key(Qt::Key_Tab, Qt::ControlModifier);
    f.Key(Qt::Key_F5);
    f.Key(Qt::Key_F1);
    EXPECT_EQ(f.frame->ViewMode(), 2);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(f.app->helps, std::vector<quintptr>{0}); // F1: the help command
    f.frame->UseEditAccelerators(false);
    f.Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(f.frame->ViewMode(), 3);
}

TEST(MainFrame, StatusPromptsFollowTheViewAndTheProtectionState)
{
    Fixture f;
    for (bool on : {false, true}) {
        f.app->protectionOn = on;
        const QString idle = GetLangString(on ? IDL_PROMPT_PROTECTION_ON : IDL_PROMPT_PROTECTION_OFF);
        EXPECT_EQ(f.frame->GetMessageString(AFX_IDS_IDLEMESSAGE), idle);
        f.frame->SwitchView(3);
        // The filters view has no use for this command, so its prompt falls back to the idle text.
        // In view 0 the same command has a prompt of its own.
        EXPECT_EQ(f.frame->GetMessageString(ID_TOGGLE_HIDDEN), idle);
        f.frame->SwitchView(0);
        EXPECT_NE(f.frame->GetMessageString(ID_TOGGLE_HIDDEN), idle);
        EXPECT_EQ(f.frame->GetMessageString(ID_TOGGLE_PROTECTION),
                  GetLangString(on ? IDL_PROMPT_RESUME : IDL_PROMPT_PAUSE));
    }
    EXPECT_EQ(f.frame->GetMessageString(ID_VIEW_FILTERS), GetLangString(IDL_PROMPT_VIEW_FILTERS));
}

TEST(MainFrame, RegisteredMessageGoesToTheApplication)
{
    Fixture f;
    EXPECT_EQ(f.frame->OnCompanyMessage(3, 3), 77);
    // The application refuses code 6, and the frame then returns 0. The message still reached the
    // application, as the second record shows.
    EXPECT_EQ(f.frame->OnCompanyMessage(6, 0), 0);
    ASSERT_EQ(f.app->messages.size(), 2u);
    EXPECT_EQ(f.app->messages[1].first, 6u);
}

TEST(MainFrame, MonitorNotRunningIsReportedAtEveryCreateViews)
{
    Fixture f;
    f.app->monitorRunning = false;
    // The fixture has already called CreateViews once while the monitor counted as running, which
    // raised no message. The two requests below therefore belong to these two calls, one each.
    f.frame->CreateViews();
    f.frame->CreateViews();
    ASSERT_EQ(f.msgs.Requests().size(), 2u);
    EXPECT_EQ(f.msgs.Requests()[0].textId, IDS_MONITOR_NOT_RUNNING);
    EXPECT_EQ(f.msgs.Requests()[0].style, MB_ICONHAND | MB_OK);
}

TEST(MainFrame, EndOfSessionIsRefusedAndWarnsOnlyAfterASuccessfulSave)
{
    // Each pass builds a new fixture, so the count of saves and the recorded messages start from
    // nothing.
    for (bool saveOk : {true, false}) {
        Fixture f;
        f.doc->saveSucceeds = saveOk;
        f.doc->SetModifiedFlag(true);
        // The end of the session is refused in both passes, even when the save went through. What
        // differs is the warning, which follows a successful save alone.
        EXPECT_FALSE(f.frame->OnQueryEndSession());
        EXPECT_EQ(f.doc->saves, 1);
        EXPECT_EQ(f.doc->IsModified(), !saveOk);
        EXPECT_TRUE(f.msgs.Requests().empty()); // the warning is posted, not shown at once
        PumpWaitingMessages();
        if (saveOk) {
            ASSERT_EQ(f.msgs.Requests().size(), 1u);
            EXPECT_EQ(f.msgs.Requests()[0].textId, IDL_END_SESSION_WARNING);
            EXPECT_EQ(f.msgs.Requests()[0].style, MB_ICONEXCLAMATION | MB_OK);
        } else {
            EXPECT_TRUE(f.msgs.Requests().empty());
        }
    }
}

TEST(Placement, OffScreenRectangleIsCentredInTheNearestWorkAreaAndShrunk)
{
    // Each entry holds the whole screen and its work area. Both screens lose 40 pixels at the
    // bottom, which gives the fourth case below a strip that is on the screen but outside the work
    // area.
    const QList<ScreenArea> screens = {
        {QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 760)},
        {QRect(1280, 0, 1920, 1080), QRect(1280, 0, 1920, 1040)},
    };
    struct Case {
        QRect in, out;
    };
    // Touching a work area is enough to be left alone, as in the second case. Otherwise the
    // rectangle is cut to the work area less 20 pixels each way and centred. In the last case the
    // width of 600 fits and gives x = (1280 - 600) / 2 = 340, while the height of 1000 is cut to
    // 760 - 20 = 740 and gives y = 10.
    const Case cases[] = {
        {QRect(100, 100, 600, 400), QRect(100, 100, 600, 400)},     // on a screen
        {QRect(-500, -300, 600, 400), QRect(-500, -300, 600, 400)}, // partly on
        // Right of the second screen: centred there.
        {QRect(5000, 100, 600, 400), QRect(1280 + 660, 320, 600, 400)},
        // Only over the first screen's task bar: centred in its work area.
        {QRect(100, 765, 300, 30), QRect(490, 365, 300, 30)},
        // Larger than the work area it lands in: 20 pixels smaller.
        {QRect(-4000, 0, 3000, 2000), QRect(10, 10, 1260, 740)},
        {QRect(-800, 900, 600, 1000), QRect(340, 10, 600, 740)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitPlacementToScreens(c.in, screens), c.out) << c.in.x() << "," << c.in.y();
    // Without a screen there is nothing to centre in, so the rectangle comes back unchanged.
    EXPECT_EQ(FitPlacementToScreens(QRect(9000, 9000, 10, 10), {}), QRect(9000, 9000, 10, 10));
}

TEST(Placement, SavedAtCloseAndRestoredAtTheNextStart)
{
    const QRect rect(50, 60, 700, 500);
    {
        Fixture f;
        f.frame->setGeometry(rect);
        EXPECT_TRUE(f.frame->close());
        RegKey key(kPlacementKey, false);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_EQ(key.GetDWORD(QStringLiteral("Show")), 0u);
        EXPECT_EQ(key.GetDWORD(QStringLiteral("Left")), 50u);
        EXPECT_EQ(key.GetDWORD(QStringLiteral("Top")), 60u);
        // Right and Bottom are stored as left plus width and top plus height: 50 + 700 = 750 and
        // 60 + 500 = 560. QRect::right() would give 749, one less.
        EXPECT_EQ(key.GetDWORD(QStringLiteral("Right")), 750u);
        EXPECT_EQ(key.GetDWORD(QStringLiteral("Bottom")), 560u);
    }
    // Keeps the registry, so this start reads what the first fixture stored. That one was
    // destroyed at the end of the block above.
    Fixture again(false);
    EXPECT_EQ(again.frame->geometry(), rect);
}

TEST(Placement, RectangleOffEveryScreenComesBackCentredAndShrunk)
{
    RegKey::DeleteKey(kProfileRoot);
    {
        RegKey key(kPlacementKey, true);
        // Negative coordinates are stored as their 32-bit two's complement pattern and must be
        // read back as signed. The saved window is 4000 by 3000 and lies to the left of and below
        // the screen.
        key.SetDWORD(QStringLiteral("Left"), static_cast<uint32_t>(-9000));
        key.SetDWORD(QStringLiteral("Top"), 5000);
        key.SetDWORD(QStringLiteral("Right"), static_cast<uint32_t>(-9000 + 4000));
        key.SetDWORD(QStringLiteral("Bottom"), 5000 + 3000);
    }
    Fixture f(false);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Ten pixels of margin on each side, which holds as long as the test screen is smaller than
    // the saved window in both directions.
    const QRect expected(work.left() + 10, work.top() + 10, work.width() - 20, work.height() - 20);
    EXPECT_EQ(f.frame->geometry(), expected);
    // The frame keeps the corrected rectangle as its placement, not the one it read from the
    // registry.
    EXPECT_EQ(f.frame->Placement().Rect(), expected);
}

TEST(Placement, NothingSavedLeavesTheWindowWhereItIs)
{
    RegKey::DeleteKey(kProfileRoot);
    Fixture f(false);
    EXPECT_TRUE(f.frame->Placement().IsEmpty());
    EXPECT_EQ(f.frame->Placement().show, 0);
}
