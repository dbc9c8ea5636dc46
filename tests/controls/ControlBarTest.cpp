// Control bars on a frame under the offscreen platform: the idle update of
// bar buttons and dialog-bar controls, the bar toggles, the saved bar state,
// the prompts while the pointer is over a button and the tool tips.
// Also covers ToolBar2.cpp, DialogBar.cpp, FlatBar.cpp and StatusBar.cpp.
#include "controls/ControlBar.h"
#include "controls/DialogBar.h"
#include "controls/FrameWnd.h"
#include "controls/StatusBar.h"
#include "controls/ToolBar2.h"
#include "controls/WinApp.h"
#include "controls/WindowHelpers.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"

#include "support/BarTesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace bartest;

namespace {
struct TestFrame : CFrameWnd {
    using CCmdTarget::AddCommand;
    using CCmdTarget::AddUpdate;
    TestFrame()
    {
        auto* status = new CStatusBar(this);
        status->SetIndicators({ID_SEPARATOR});
        SetStatusBar(status);
        resize(640, 480);
    }
};

CToolBar2* MakeBar(TestFrame& frame, const std::vector<uint16_t>& ids, unsigned style = CBRS_TOP, int id = 59392)
{
    auto* bar = new CToolBar2(&frame);
    bar->Create(&frame, true, style, id);
    bar->SetButtons(ids);
    return bar;
}

} // namespace

TEST(ControlBar, IdleUpdateRunsTheButtonsHandlersLikeMenuItems)
{
    TestFrame frame;
    QObject* menuSeen = &frame;
    QObject* otherSeen = nullptr;
    frame.AddCommand(100, [] {});
    frame.AddUpdate(102, [&](CCmdUI& ui) {
        menuSeen = ui.m_pMenu;
        otherSeen = ui.m_pOther;
        ui.SetCheck(1);
    });
    frame.AddUpdate(103, [](CCmdUI& ui) { ui.SetRadio(true); });
    frame.AddUpdate(104, [](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetText(QStringLiteral("ignored"));
    });
    CToolBar2* bar = MakeBar(frame, {100, 0, 101, 102, 103, 104});
    bar->SetButtonText(5, QStringLiteral("Own"));
    frame.show();
    frame.OnIdleUpdateCmdUI();

    struct Row {
        int index;
        bool enabled;
        bool pressed;
    };
    const Row rows[] = {
        {0, true, false},  // a command handler
        {2, false, false}, // no handler at all
        {3, false, true},  // checked, but no command handler
        {4, false, true},  // radio
        {5, true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        QToolButton* b = bar->ButtonWidget(r.index);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isEnabled(), r.enabled);
        EXPECT_EQ(b->isChecked(), r.pressed);
    }
    // The handler can tell a button from a menu item; a button keeps its
    // own text.
    EXPECT_EQ(menuSeen, nullptr);
    EXPECT_EQ(otherSeen, bar);
    EXPECT_EQ(bar->GetButtonText(5), QStringLiteral("Own"));

    // A hidden bar is not updated.
    frame.AddCommand(101, [] {});
    bar->hide();
    frame.OnIdleUpdateCmdUI();
    EXPECT_FALSE(bar->ButtonWidget(2)->isEnabled());
    bar->show();
    frame.OnIdleUpdateCmdUI();
    EXPECT_TRUE(bar->ButtonWidget(2)->isEnabled());
}

TEST(ControlBar, DialogBarDisablesOnlyPushButtonsWithoutHandler)
{
    TestFrame frame;
    DialogTemplateDef t;
    t.id = 900;
    t.units = QSize(200, 20);
    t.fontFamily = QStringLiteral("Tahoma");
    using C = DialogControlDef;
    t.controls = {{10, C::StaticRight, QRect(0, 4, 40, 8), QStringLiteral("Label")},
                  {11, C::DropDownList, QRect(44, 4, 60, 80), QString()},
                  {12, C::PushButton, QRect(110, 4, 12, 12), QStringLiteral("A")},
                  {13, C::PushButton, QRect(130, 4, 12, 12), QStringLiteral("B")}};
    auto* bar = new CDialogBar(&frame);
    ASSERT_TRUE(bar->Create(&frame, t, CBRS_TOP, 59396));
    frame.AddCommand(13, [] {});
    frame.AddUpdate(10, [](CCmdUI& ui) { ui.SetText(QStringLiteral("Text")); });
    frame.show();
    frame.OnIdleUpdateCmdUI();

    EXPECT_EQ(qobject_cast<QLabel*>(GetDlgItem(bar->Body(), 10))->text(), QStringLiteral("Text"));
    EXPECT_TRUE(GetDlgItem(bar->Body(), 11)->isEnabled());
    EXPECT_FALSE(GetDlgItem(bar->Body(), 12)->isEnabled());
    EXPECT_TRUE(GetDlgItem(bar->Body(), 13)->isEnabled());
    // Controls sit where their dialog units put them.
    const QFont font(QStringLiteral("Tahoma"), 8);
    EXPECT_EQ(GetDlgItem(bar->Body(), 12)->geometry(), MapDialogRect(font, QRect(110, 4, 12, 12)));
    EXPECT_EQ(bar->Body()->size(), MapDialogRect(font, QRect(0, 0, 200, 20)).size());
}

TEST(ControlBar, BarTogglesAndTheirCheckMarks)
{
    TestFrame frame;
    CToolBar2* bar = MakeBar(frame, {100});
    frame.show();
    auto check = [&](int id) {
        CCmdUI ui(id);
        ui.DoUpdate(&frame, true);
        return ui.Check();
    };
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_TOOLBAR), bar);
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_STATUS_BAR), frame.GetStatusBar());
    EXPECT_EQ(frame.GetControlBar(59402), nullptr);
    EXPECT_EQ(check(AFX_IDW_TOOLBAR), 1);

    EXPECT_EQ(RunCommand(frame, AFX_IDW_TOOLBAR), CmdResult::Ran);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(check(AFX_IDW_TOOLBAR), 0);
    EXPECT_EQ(RunCommand(frame, AFX_IDW_STATUS_BAR), CmdResult::Ran);
    EXPECT_EQ(check(AFX_IDW_STATUS_BAR), 0);

    // Visible to the frame, even while the frame itself is hidden.
    EXPECT_TRUE(frame.OnBarCheck(AFX_IDW_TOOLBAR));
    frame.hide();
    EXPECT_EQ(check(AFX_IDW_TOOLBAR), 1);
    // A toggle without its bar is not handled.
    EXPECT_FALSE(frame.OnBarCheck(59402));
}

TEST(ControlBar, SaveBarStateWritesEveryBar)
{
    RegKey::DeleteKey(QStringLiteral("HKCU\\Software\\QvBarTest"));
    CWinApp app;
    app.SetRegistryKey(QStringLiteral("QvBarTest"));
    TestFrame frame;
    CToolBar2* bar = MakeBar(frame, {100});
    bar->hide();
    frame.SaveBarState(QStringLiteral("Control Bars"));
    RegKey summary(app.ProfileKeyPath(QStringLiteral("Control Bars-Summary")), false);
    ASSERT_TRUE(summary.IsOpen());
    EXPECT_EQ(summary.GetDWORD(QStringLiteral("Bars")), 2u);
    RegKey second(app.ProfileKeyPath(QStringLiteral("Control Bars-Bar1")), false);
    EXPECT_EQ(second.GetDWORD(QStringLiteral("BarID")), uint32_t(AFX_IDW_TOOLBAR));
    EXPECT_EQ(second.GetDWORD(QStringLiteral("Visible"), 7), 0u);
    RegKey::DeleteKey(QStringLiteral("HKCU\\Software\\QvBarTest"));
}

TEST(ControlBar, FlybyPromptsAndToolTips)
{
    TestFrame frame;
    // 32874 and 32875 have prompts and tips in the string table; 34999 has
    // no string.
    CToolBar2* flyby = MakeBar(frame, {ID_NEXT_VIEW, 34999}, CBRS_TOP | CBRS_FLYBY | CBRS_TOOLTIPS);
    CToolBar2* quiet = MakeBar(frame, {ID_PREV_VIEW}, CBRS_TOP, 59400);
    frame.show();
    frame.SetMessageText(AFX_IDS_IDLEMESSAGE);
    const QString idle = frame.GetMessageText();

    Hover(flyby->ButtonWidget(0), true);
    EXPECT_EQ(frame.GetMessageText(), QStringLiteral("Show the next view"));
    Hover(flyby->ButtonWidget(0), false);
    EXPECT_EQ(frame.GetMessageText(), idle);
    Hover(quiet->ButtonWidget(0), true);
    EXPECT_EQ(frame.GetMessageText(), idle);

    EXPECT_EQ(AskToolTip(flyby, flyby->ButtonWidget(0)), QStringLiteral("Next view"));
    EXPECT_EQ(AskToolTip(flyby, flyby->ButtonWidget(1)), QString());
    // Without CBRS_TOOLTIPS no tip shows, not even Qt's own.
    quiet->SetButtonText(0, QStringLiteral("Label"));
    EXPECT_EQ(AskToolTip(quiet, quiet->ButtonWidget(0)), QString());
}

TEST(ControlBar, FrameToolTipIsTheSecondPartOfTheString)
{
    TestFrame frame;
    NMTTDISPINFO info;
    info.idFrom = ID_SWITCH_FOCUS; // "...\nSwitch focus"
    EXPECT_TRUE(frame.OnNotify(&info));
    EXPECT_EQ(info.Text(), QStringLiteral("Switch focus"));
    info.idFrom = 0;
    frame.OnNotify(&info);
    EXPECT_EQ(info.Text(), QString());
}

TEST(ControlBar, FlatStyleNeedsCommonControls470)
{
    TestFrame frame;
    CToolBar2* bar = MakeBar(frame, {100});
    const struct {
        uint32_t version;
        bool flat;
    } rows[] = {{0x400, false}, {0x445, false}, {0x446, true}, {0x600, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.version);
        SetComCtl32VersionForTest(r.version);
        bar->SetStyle(0);
        bar->SetFlatStyle(true);
        EXPECT_EQ((bar->GetStyle() & TBSTYLE_FLAT) != 0, r.flat);
        EXPECT_EQ(bar->ButtonWidget(0)->autoRaise(), r.flat);
    }
    SetComCtl32VersionForTest(0);
    bar->SetFlatStyle(false);
    EXPECT_EQ(bar->GetStyle() & TBSTYLE_FLAT, 0u);
}

// A bar paints a flat face in the window colour with an etched edge on the
// side that faces the client area: a shadow line, then a light line.
TEST(ControlBar, BarsPaintAFlatFaceWithAnEtchedEdge)
{
    TestFrame frame;
    const struct {
        unsigned style;
        bool horizontal;
        bool edgeAtEnd; // at the bottom or right
    } rows[] = {{CBRS_TOP, true, true}, {CBRS_BOTTOM, true, false}, {CBRS_LEFT, false, true}};
    int id = 59392;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.style);
        CToolBar2* bar = MakeBar(frame, {}, r.style, id++);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPalette pal = bar->palette();
        const QRgb face = pal.color(QPalette::Window).rgb();
        const QRgb shadow = pal.color(QPalette::Mid).rgb();
        const QRgb light = pal.color(QPalette::Light).rgb();
        const int w = image.width();
        const int h = image.height();
        ASSERT_GT(std::min(w, h), 4);
        const QPoint middle(w / 2, h / 2);
        EXPECT_EQ(image.pixel(middle), face);
        auto at = [&](int fromEdge) {
            if (r.horizontal)
                return image.pixel(w / 2, r.edgeAtEnd ? h - 1 - fromEdge : fromEdge);
            return image.pixel(r.edgeAtEnd ? w - 1 - fromEdge : fromEdge, h / 2);
        };
        // Outermost the light line when the edge is at the end, the shadow
        // line when at the start.
        EXPECT_EQ(at(0), r.edgeAtEnd ? light : shadow);
        EXPECT_EQ(at(1), r.edgeAtEnd ? shadow : light);
        EXPECT_EQ(at(2), face);
        delete bar;
    }
}

TEST(ControlBar, QtsOwnToolbarMenuNeverShows)
{
    TestFrame frame;
    MakeBar(frame, {100});
    EXPECT_EQ(frame.createPopupMenu(), nullptr);
}
