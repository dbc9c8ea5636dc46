// The command router: order, the enabled check for every way a command
// comes in, and what update handlers give menu items.
// Also covers FrameWnd.cpp, View.cpp, WinApp.cpp and DocTemplate.cpp.
#include "controls/DocTemplate.h"
#include "controls/FrameWnd.h"
#include "controls/MenuService.h"
#include "controls/View.h"
#include "controls/WinApp.h"
#include "platform/Document.h"
#include "platform/MessagePump.h"
#include "platform/Resource.h"
#include "support/FakeMenuService.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

namespace {
constexpr int kCmd = 40001;
// Handlers append the name of their target here. It outlives the tests' fixtures, so the Fixture
// constructor clears it.
std::vector<std::string> g_log;

struct TestApp : CWinApp {
    using CCmdTarget::AddCommand;
    using CCmdTarget::AddUpdate;
};
struct TestDoc : CDocument {
    using CCmdTarget::AddCommand;
    using CCmdTarget::AddUpdate;
};
struct TestView : CView {
    using CCmdTarget::AddCommand;
    using CCmdTarget::AddUpdate;
};
struct TestFrame : CFrameWnd {
    using CCmdTarget::AddCommand;
    using CCmdTarget::AddUpdate;
    MenuDef menu;
    // Returns the member whatever id is asked for, so a test needs no menu resource. The member
    // must be filled before the frame loads its menu, which is why the frame factory below sets
    // it.
    MenuDef LoadMenuResource(int) const override { return menu; }
};

// A frame with one view over one document, made the framework's way.
struct Fixture {
    TestApp app;
    // These three pointers only observe: the factories fill them while a document is opened, and
    // the fixture deletes none of them.
    TestDoc* doc = nullptr;
    TestFrame* frame = nullptr;
    TestView* view = nullptr;

    // The factories capture this and stay in app, so a Fixture must remain at the address where it
    // was built.
    explicit Fixture(MenuDef menu = {}, int accelTable = 0)
    {
        app.AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            0,
            [this] {
                auto d = std::make_unique<TestDoc>();
                // The raw pointer is taken before the return gives ownership of the document away.
                doc = d.get();
                return d;
            },
            [this, menu] {
                frame = new TestFrame;
                frame->menu = menu;
                return frame;
            },
            [this] { return view = new TestView; }));
        // The empty path opens a new document, which runs the three factories; before this line
        // doc, frame and view are null. It is an EXPECT because a constructor cannot use the
        // ASSERT macros.
        EXPECT_NE(app.OpenDocumentFile(QString()), nullptr);
        if (accelTable)
            frame->LoadAccelTable(accelTable);
        g_log.clear();
    }
};
} // namespace

TEST(CommandRouting, AsksViewDocumentFrameApplicationInThatOrder)
{
    // Which targets have a handler -> which one runs.
    struct Case {
        bool view, doc, frame, app;
        const char* expected;
    };
    const Case cases[] = {
        {true, true, true, true, "view"},   {false, true, true, true, "doc"},   {false, false, true, true, "frame"},
        {false, false, false, true, "app"}, {true, false, false, true, "view"}, {false, true, false, true, "doc"},
        {false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // A new fixture for each row, so that handlers of earlier rows cannot answer.
        Fixture f;
        if (c.view)
            f.view->AddCommand(kCmd, [] { g_log.push_back("view"); });
        if (c.doc)
            f.doc->AddCommand(kCmd, [] { g_log.push_back("doc"); });
        if (c.frame)
            f.frame->AddCommand(kCmd, [] { g_log.push_back("frame"); });
        if (c.app)
            f.app.AddCommand(kCmd, [] { g_log.push_back("app"); });
        // The command enters at the frame, yet the view and the document are asked before the
        // frame's own handler.
        const CmdResult r = RunCommand(*f.frame, kCmd);
        // An empty expected string marks the row in which no target has a handler.
        if (*c.expected) {
            EXPECT_EQ(r, CmdResult::Ran);
            ASSERT_EQ(g_log.size(), 1u);
            EXPECT_EQ(g_log[0], c.expected);
        } else {
            EXPECT_EQ(r, CmdResult::Unhandled);
            EXPECT_TRUE(g_log.empty());
        }
    }
}

TEST(CommandRouting, UpdateHandlerOfAnEarlierTargetDecidesAndMayPassOn)
{
    Fixture f;
    f.app.AddCommand(kCmd, [] { g_log.push_back("app"); });
    // Without ContinueRouting the document's handler would end the search and this one would not
    // be asked. With it the route goes on to the frame, so the first run gives Disabled although
    // the application has a handler.
    f.frame->AddUpdate(kCmd, [](CCmdUI& ui) { ui.Enable(false); });
    // The document's handler passes the update on: the frame's disables.
    f.doc->AddUpdate(kCmd, [](CCmdUI& ui) {
        ui.SetText(QStringLiteral("doc"));
        ui.ContinueRouting();
    });
    EXPECT_EQ(RunCommand(*f.frame, kCmd), CmdResult::Disabled);
    EXPECT_TRUE(g_log.empty());
    // The view's handler takes the update and enables.
    f.view->AddUpdate(kCmd, [](CCmdUI& ui) { ui.Enable(true); });
    EXPECT_EQ(RunCommand(*f.frame, kCmd), CmdResult::Ran);
    EXPECT_EQ(g_log, std::vector<std::string>{"app"});
}

TEST(CommandRouting, DisabledCommandNeverReachesItsHandlerFromAnySource)
{
    const MenuDef menu = {MenuItemDef::Popup(QStringLiteral("Menu"), {MenuItemDef::Command(kCmd, "Item")})};
    for (bool enabled : {false, true}) {
        Fixture f(menu);
        // Counts one run for each of the three sources: posted to the frame, posted to the view,
        // and chosen from the menu.
        int runs = 0;
        // The document is reached from the frame and from the view.
        f.doc->AddCommand(kCmd, [&] { ++runs; });
        f.doc->AddUpdate(kCmd, [&](CCmdUI& ui) { ui.Enable(enabled); });
        PostCommand(f.frame, kCmd);
        // PostCommand only queues the command; this delivers it before the next source is tried.
        QCoreApplication::sendPostedEvents();
        PostCommand(f.view, kCmd); // a command posted to the view
        QCoreApplication::sendPostedEvents();
        QAction* item = FindCommandAction(f.frame->GetMenu(), kCmd);
        ASSERT_NE(item, nullptr);
        // Even an item left enabled on screen is checked again when chosen.
        item->setEnabled(true);
        // Emitting the signal by hand skips the enabled state that Qt keeps in the action, so only
        // the router's own check can hold the command back.
        Q_EMIT f.frame->GetMenu()->triggered(item);
        EXPECT_EQ(runs, enabled ? 3 : 0) << "enabled=" << enabled;
    }
}

TEST(CommandRouting, AcceleratorRunsThroughTheSameCheck)
{
    for (bool enabled : {false, true}) {
        Fixture f({}, 128); // table 128: F5 is 34505
        int runs = 0;
        f.frame->AddCommand(ID_REFRESH_ALL, [&] { ++runs; });
        f.frame->AddUpdate(ID_REFRESH_ALL, [&](CCmdUI& ui) { ui.Enable(enabled); });
        f.view->setFocus();
        // The key goes to the view while the handler sits on the frame, so it must be translated
        // by the table that the frame loaded.
        QTest::keyClick(f.view, Qt::Key_F5);
        EXPECT_EQ(runs, enabled ? 1 : 0);
        // A key outside the table reaches the focus window untranslated.
        QTest::keyClick(f.view, Qt::Key_F9);
        EXPECT_EQ(runs, enabled ? 1 : 0);
    }
}

TEST(CommandRouting, MenuUpdateSetsEnableCheckRadioAndText)
{
    constexpr int kChecked = 40010, kRadio = 40011, kTexted = 40012, kNoHandler = 40013, kCommandOnly = 40014;
    const MenuDef menu = {MenuItemDef::Popup(QStringLiteral("Menu"),
                                             {MenuItemDef::Command(kChecked, "a"), MenuItemDef::Command(kRadio, "b"),
                                              MenuItemDef::Command(kTexted, "c"), MenuItemDef::Command(kNoHandler, "d"),
                                              MenuItemDef::Command(kCommandOnly, "e")})};
    Fixture f(menu);
    // The update handlers capture this by reference, so changing it between two popups must change
    // what the same handlers give.
    bool state = true;
    f.frame->AddUpdate(kChecked, [&](CCmdUI& ui) { ui.SetCheck(state ? 1 : 0); });
    f.doc->AddUpdate(kRadio, [&](CCmdUI& ui) { ui.SetRadio(!state); });
    f.app.AddUpdate(kTexted, [&](CCmdUI& ui) { ui.SetText(state ? QStringLiteral("On") : QStringLiteral("Off")); });
    f.app.AddCommand(kCommandOnly, [] {});

    FakeMenuService menus;
    // Declared after the fake it points to, so it is destroyed first.
    ScopedMenuService use(&menus);
    QMenu* popup = f.frame->GetMenu()->actions().at(0)->menu();
    for (bool s : {true, false}) {
        state = s;
        // Tracking runs the update handlers before the popup is shown; the fake records the items
        // as shown, the latest popup last.
        f.frame->TrackPopupMenu(popup, {});
        const auto& items = menus.Shown().back();
        // An ASSERT, because the checks below index items 0 to 4.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].checked, s);
        EXPECT_EQ(items[1].checked, !s);
        EXPECT_EQ(items[2].text, s ? "On" : "Off");
        // Items that nothing serves are greyed; a command handler alone
        // keeps an item enabled.
        EXPECT_FALSE(items[3].enabled);
        EXPECT_TRUE(items[4].enabled);
    }
}

TEST(CommandRouting, TrackedPopupReturnsTheScriptedChoiceWithoutRunningIt)
{
    Fixture f;
    int runs = 0;
    f.frame->AddCommand(kCmd, [&] { ++runs; });
    QMenu popup;
    // This popup is not built from a MenuDef, so the action is given its command id as a property.
    popup.addAction(QStringLiteral("x"))->setProperty("qvCommandId", kCmd);
    FakeMenuService menus;
    ScopedMenuService use(&menus);
    // One choice is queued for two calls: the first returns it, the second finds none and returns
    // 0. Running the returned command is left to the caller.
    menus.QueueChoice(kCmd);
    EXPECT_EQ(f.frame->TrackPopupMenu(&popup, {}), kCmd);
    EXPECT_EQ(f.frame->TrackPopupMenu(&popup, {}), 0);
    EXPECT_EQ(runs, 0);
}

TEST(MessagePump, NestedPumpReturnsAtOnce)
{
    Fixture f;
    std::vector<int> order;
    f.frame->AddCommand(kCmd, [&] {
        order.push_back(1);
        // The second posted command waits: this pump runs inside another.
        PumpWaitingMessages();
        order.push_back(2);
    });
    f.frame->AddCommand(kCmd + 1, [&] { order.push_back(3); });
    PostCommand(f.frame, kCmd);
    PostCommand(f.frame, kCmd + 1);
    PumpWaitingMessages();
    // The outer pump logs 1, the inner one returns at once, 2 follows, and then the outer pump
    // delivers the second command. A nested pump that delivered messages would give 1, 3, 2.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(IsPumpingMessages());
}

TEST(MessagePump, PostedCommandToADeletedWindowIsDropped)
{
    auto* frame = new TestFrame;
    // The test deletes the frame itself, so the frame must not do it too.
    frame->m_bAutoDelete = false;
    int runs = 0;
    frame->AddCommand(kCmd, [&] { ++runs; });
    PostCommand(frame, kCmd);
    // The command is still queued here. Delivering it later would touch a dead window, so it has
    // to go with the frame.
    delete frame;
    PumpWaitingMessages();
    EXPECT_EQ(runs, 0);
}

TEST(DocTemplate, OpenReusesDocumentAndFrameAndStopsWhenSaveRefused)
{
    struct RefusingDoc : CDocument {
        bool refuse = false;
        bool SaveModified() override { return !refuse; }
    };
    TestApp app;
    RefusingDoc* doc = nullptr;
    // Count the factory calls: a second open that built a new frame or view would raise them above
    // 1.
    int frames = 0, views = 0;
    app.AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        0,
        [&] {
            auto d = std::make_unique<RefusingDoc>();
            doc = d.get();
            return d;
        },
        [&] {
            ++frames;
            return new TestFrame;
        },
        [&] {
            ++views;
            return new TestView;
        }));
    ASSERT_EQ(app.OpenDocumentFile(QString()), doc);
    // The second open must return the same document object under its new path.
    ASSERT_EQ(app.OpenDocumentFile(QStringLiteral("C:\\a.QV")), doc);
    EXPECT_EQ(doc->GetPathName(), "C:\\a.QV");
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(views, 1);
    ASSERT_NE(app.GetMainWnd(), nullptr);
    EXPECT_EQ(app.GetMainWnd()->GetActiveDocument(), doc);
    doc->refuse = true;
    // The document refuses to be replaced, so the open gives null and the old path stays.
    EXPECT_EQ(app.OpenDocumentFile(QString()), nullptr);
    EXPECT_EQ(doc->GetPathName(), "C:\\a.QV");
}
