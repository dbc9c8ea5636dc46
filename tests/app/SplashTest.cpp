// The splash on the main thread: its window, its keys and timer, who closes
// it and what that brings forward, and start-up with the splash shown.
// SplashPreview.cpp, the splash alone for its picture, is run by
// scripts/screenshot-splash.
#include "AdminAppFixture.h"

#include "app/Splash.h"
#include "controls/DIB.h"
#include "platform/MessagePump.h"
#include "support/FakeKeyState.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

using namespace apptest;

namespace {

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSplashEnvironment({&m_keys, [this] { ++m_raised; }, 5000});
    }
    void TearDown() override
    {
        StopSplash();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetSplashEnvironment({});
    }
    // The window just stopped is hidden (or gone) and goes away at the next
    // deferred delete.
    static void ExpectGone(const QPointer<CSplashWndEx>& window)
    {
        EXPECT_FALSE(IsSplashShown());
        EXPECT_EQ(GetSplashWindow(), nullptr);
        EXPECT_TRUE(window.isNull() || !window->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
    }

    FakeKeyState m_keys;
    int m_raised = 0;
};

TEST_F(SplashTest, ShowsTheFramelessTopmostPictureCentredAtOnce)
{
    StartSplash(499);
    ASSERT_TRUE(IsSplashShown());
    QPointer<CSplashWndEx> splash = GetSplashWindow();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->isWindow());
    const Qt::WindowFlags flags = splash->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool); // no taskbar entry
    EXPECT_EQ(splash->size(), QSize(480, 270));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((splash->geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_NE(splash->TimerId(), 0);
    EXPECT_NE(splash->Palette(), nullptr);
    EXPECT_EQ(splash->RealizeSplashPalette(true), 0u);
    // What it paints is the picture.
    QImage want(QStringLiteral(QV_TEST_DATA "/dib/499.png"));
    EXPECT_EQ(splash->grab().toImage().convertToFormat(QImage::Format_RGB32),
              want.convertToFormat(QImage::Format_RGB32));

    // A second start while one is shown changes nothing.
    StartSplash(499);
    EXPECT_EQ(GetSplashWindow(), splash);

    // The program's stop brings the main window forward.
    StopSplash();
    EXPECT_EQ(m_raised, 1);
    ExpectGone(splash);
    // With none shown a stop is harmless.
    StopSplash();
    EXPECT_EQ(m_raised, 1);
}

TEST_F(SplashTest, TimerOnlyWithoutCtrlAndItClosesAtTheNextPump)
{
    m_keys.m_modifiers = Qt::ControlModifier;
    StartSplash(499);
    ASSERT_TRUE(IsSplashShown());
    EXPECT_EQ(GetSplashWindow()->TimerId(), 0);
    StopSplash();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The timer's expiry is handled at the next pump, and brings nothing
    // forward.
    m_keys.m_modifiers = Qt::NoModifier;
    m_raised = 0;
    StartSplash(499);
    QPointer<CSplashWndEx> splash = GetSplashWindow();
    ASSERT_TRUE(splash);
    ASSERT_NE(splash->TimerId(), 0);
    QCoreApplication::postEvent(splash, new QTimerEvent(splash->TimerId()));
    EXPECT_TRUE(IsSplashShown());
    PumpWaitingMessages();
    ExpectGone(splash);
    EXPECT_EQ(m_raised, 0);

    // A real timer that has run out already: the splash's own first pump
    // closes it.
    SetSplashEnvironment({&m_keys, [this] { ++m_raised; }, 0});
    StartSplash(499);
    EXPECT_FALSE(IsSplashShown());
    EXPECT_EQ(m_raised, 0);
}

TEST_F(SplashTest, AClickClosesItWithoutRaisingTheMainWindow)
{
    StartSplash(499);
    QPointer<CSplashWndEx> splash = GetSplashWindow();
    ASSERT_TRUE(splash);
    QTest::mouseClick(splash, Qt::RightButton);
    EXPECT_TRUE(IsSplashShown());
    QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(m_raised, 0);
    ExpectGone(splash);
}

TEST_F(SplashTest, OtherCloseRequestsLeaveIt)
{
    StartSplash(499);
    QPointer<CSplashWndEx> splash = GetSplashWindow();
    ASSERT_TRUE(splash);
    EXPECT_FALSE(splash->close());
    QTest::keyClick(splash, Qt::Key_F4, Qt::AltModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(IsSplashShown());
    EXPECT_NE(splash->TimerId(), 0);
}

TEST_F(SplashTest, APictureThatCannotLoadShowsNothing)
{
    StartSplash(498);
    EXPECT_FALSE(IsSplashShown());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<CSplashWndEx*>(w) && w->isVisible());
    StopSplash();
    EXPECT_EQ(m_raised, 0);
}

TEST_F(SplashTest, AStopReachedAgainWhileClosingDoesNothing)
{
    int inner = 0;
    SetSplashEnvironment({&m_keys,
                          [&] {
                              ++m_raised;
                              StopSplash(); // the pointer is already cleared
                              inner += IsSplashShown() ? 1 : 0;
                          },
                          5000});
    StartSplash(499);
    QPointer<CSplashWndEx> splash = GetSplashWindow();
    StopSplash();
    EXPECT_EQ(m_raised, 1);
    EXPECT_EQ(inner, 0);
    ExpectGone(splash);
}

TEST_F(SplashTest, AnOwnerHearsOpenCharactersAndClose)
{
    struct Owner : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() != SplashOwnerEvent::EventType())
                return QObject::event(e);
            auto* m = static_cast<SplashOwnerEvent*>(e);
            got.push_back({m->Code(), m->Data()});
            return true;
        }
        std::vector<std::pair<int, qint64>> got;
    } owner;
    {
        SplashAbout about(&owner);
        StartSplash(499);
    }
    QTest::keyClicks(GetSplashWindow(), "a");
    StopSplash();
    QCoreApplication::processEvents();
    const std::vector<std::pair<int, qint64>> want = {{15, 0}, {18, 'a'}, {17, 0}};
    EXPECT_EQ(owner.got, want);

    // Without an owner nothing is posted.
    owner.got.clear();
    StartSplash(499);
    StopSplash();
    QCoreApplication::processEvents();
    EXPECT_TRUE(owner.got.empty());
}

// Start-up with the splash: it is on the screen before the driver loads, a
// click queued while the document loads closes it at the load's pump, and
// start-up ends with no splash.
TEST_F(SplashTest, StartupShowsItFirstAndTakesAClickDuringTheLoad)
{
    AppFixture f;
    f.startup.m_startSplash = [&](int bitmap) {
        StartSplash(bitmap);
        CSplashWndEx* splash = GetSplashWindow();
        f.startup.Record(splash && splash->isVisible() ? "SplashOnScreen" : "NoSplash");
    };
    f.startup.m_stopSplash = [] { StopSplash(); };
    QPointer<CSplashWndEx> splash;
    f.duringLoad = [&] {
        splash = GetSplashWindow();
        ASSERT_TRUE(splash) << f.startup.Log().join('\n').toStdString();
        const QPointF at(20, 20);
        QCoreApplication::postEvent(splash, new QMouseEvent(QEvent::MouseButtonPress, at, splash->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        f.startup.Record("ClickQueued");
        PumpWaitingMessages();
        f.startup.Record(IsSplashShown() ? "SplashStillShown" : "SplashClosed");
    };
    ASSERT_TRUE(f.StartNormally());
    const QStringList names = f.startup.LogNames();
    const QStringList order = {"StartSplash", "SplashOnScreen", "LoadMyDriver", "OpenDocument",
                               "ClickQueued", "SplashClosed",   "StopSplash",   "StartupDone"};
    qsizetype at = -1;
    for (const QString& step : order) {
        const qsizetype next = names.indexOf(step, at + 1);
        EXPECT_GT(next, at) << step.toStdString() << "\n" << names.join('\n').toStdString();
        at = next;
    }
    EXPECT_FALSE(IsSplashShown());
    EXPECT_EQ(m_raised, 0); // the click's stop brought nothing forward
    // Closed at that pump, and deleted since.
    EXPECT_TRUE(splash.isNull() || !splash->isVisible());
}

// A splash still shown when start-up ends is closed there, and the main
// window comes forward.
TEST_F(SplashTest, StartupClosesItAtTheEndAndRaisesTheMainWindow)
{
    m_keys.m_modifiers = Qt::ControlModifier; // no timer
    {
        AppFixture f;
        f.startup.m_startSplash = [](int bitmap) { StartSplash(bitmap); };
        f.startup.m_stopSplash = [] { StopSplash(); };
        bool shownDuringLoad = false;
        f.duringLoad = [&] { shownDuringLoad = IsSplashShown(); };
        ASSERT_TRUE(f.StartNormally());
        EXPECT_TRUE(shownDuringLoad);
        EXPECT_FALSE(IsSplashShown());
        EXPECT_EQ(m_raised, 1);
    }
    // A driver that fails to load stops it too.
    AppFixture g;
    g.startup.m_startSplash = [](int bitmap) { StartSplash(bitmap); };
    g.startup.m_stopSplash = [] { StopSplash(); };
    g.driver.FailCall("LoadMyDriver");
    EXPECT_FALSE(g.StartNormally());
    EXPECT_FALSE(IsSplashShown());
    EXPECT_EQ(m_raised, 2);
}

} // namespace
