/*
 * Keeps at most one current splash in g_splash and ties its ending to that pointer. StartSplash
 * builds the window, stores it, paints it and lets waiting events through. A click, the timer or
 * StopSplash clears the pointer and then goes through CloseSplashWindow, which unlocks the close
 * event. Opening, closing and typed characters are posted to the window's owner.
 */
#include "app/Splash.h"

#include "app/KeyStateService.h"
#include "controls/DIB.h"
#include "controls/FrameWnd.h"
#include "controls/WinApp.h"
#include "platform/MessagePump.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {
SplashEnvironment g_environment;
QPointer<QObject> g_owner;
// The splash shown now. Cleared before the window closes, so that a stop
// reached again while it closes does nothing.
QPointer<CSplashWndEx> g_splash;

void StopFromSplash()
{
    CSplashWndEx* splash = g_splash;
    if (!splash)
        return;
    g_splash = nullptr;
    CloseSplashWindow(splash, false);
}

void RaiseMainWindow()
{
    if (g_environment.bringMainWindowForward) {
        g_environment.bringMainWindowForward();
        return;
    }
    CWinApp* app = CWinApp::Instance();
    if (CFrameWnd* frame = app ? app->GetMainWnd() : nullptr) {
        frame->raise();
        frame->activateWindow();
    }
}
} // namespace

void SetSplashEnvironment(const SplashEnvironment& environment)
{
    g_environment = environment;
}

QEvent::Type SplashOwnerEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The owner is copied here, so a SplashAbout must exist before StartSplash; one made later does
// not change where this window reports.
CSplashWndEx::CSplashWndEx()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_owner(g_owner)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setObjectName(QStringLiteral("Splash"));
}

// Defined here because unique_ptr needs the complete CDIB and CDIBPal to delete them, and the
// header only declares both.
CSplashWndEx::~CSplashWndEx() = default;

bool CSplashWndEx::Create(int pictureId)
{
    auto dib = std::make_unique<CDIB>();
    if (!dib->LoadResource(pictureId))
        return false;
    // Without a palette the picture is shown with its own colours anyway.
    auto palette = std::make_unique<CDIBPal>();
    if (!palette->Create(dib.get()))
        palette.reset();
    m_dib = std::move(dib);
    m_palette = std::move(palette);
    m_image = m_dib->DecodeIndexed();
    setFixedSize(m_dib->GetWidth(), m_dib->GetHeight());
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Half the spare room goes on each side: an area 1920 wide starting at 0 and a picture 400
        // wide give x = 760.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    // Posted rather than sent, so StartSplash has stored the window in g_splash before the owner
    // handles this.
    PostToOwner(SplashOwnerEvent::kOpened, 0);
    const KeyStateService real;
    const KeyStateService& keys = g_environment.keys ? *g_environment.keys : real;
    if (!(keys.QueryModifiers() & Qt::ControlModifier))
        m_timerId = startTimer(g_environment.timeoutMs);
    return true;
}

unsigned CSplashWndEx::RealizeSplashPalette(bool background)
{
    if (background)
        update();
    return 0;
}

void CSplashWndEx::PostToOwner(int code, qint64 data)
{
    if (m_owner)
        QCoreApplication::postEvent(m_owner, new SplashOwnerEvent(code, data, this));
}

void CSplashWndEx::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        CDIB::DrawIndexed(painter, QPoint(0, 0), m_image, event->rect());
}

void CSplashWndEx::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && g_splash == this)
        StopFromSplash();
    event->accept();
}

void CSplashWndEx::keyPressEvent(QKeyEvent* event)
{
    // One key event can carry no text or several characters; a character outside the basic plane
    // is posted as two UTF-16 units.
    for (QChar c : event->text())
        PostToOwner(SplashOwnerEvent::kChar, c.unicode());
    QWidget::keyPressEvent(event);
}

void CSplashWndEx::closeEvent(QCloseEvent* event)
{
    if (!m_closable) {
        event->ignore();
        return;
    }
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    PostToOwner(SplashOwnerEvent::kClosed, 0);
    event->accept();
}

void CSplashWndEx::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId && g_splash == this)
        StopFromSplash();
}

void StartSplash(int pictureId)
{
    if (g_splash)
        return;
    auto* splash = new CSplashWndEx;
    if (!splash->Create(pictureId)) {
        delete splash;
        return;
    }
    // Stored before the window shows and events run, because the click and timer handlers act only
    // when g_splash is this window. Either may already have closed it when PumpWaitingMessages
    // returns.
    g_splash = splash;
    splash->show();
    splash->repaint();
    PumpWaitingMessages();
}

void StopSplash()
{
    CSplashWndEx* splash = g_splash;
    if (!splash)
        return;
    g_splash = nullptr;
    CloseSplashWindow(splash, true);
}

bool IsSplashShown()
{
    return !g_splash.isNull();
}

CSplashWndEx* GetSplashWindow()
{
    return g_splash;
}

void CloseSplashWindow(CSplashWndEx* splash, bool bringMainWindowForward)
{
    if (!splash)
        return;
    if (bringMainWindowForward)
        RaiseMainWindow();
    // closeEvent ignores requests until this flag is set, so it must come before close().
    splash->AllowClose();
    splash->close();
    // Deletion waits for the event loop, since a click or timer stop gets here from inside the
    // window's own event handler.
    splash->deleteLater();
}

SplashAbout::SplashAbout(QObject* owner) : m_previous(g_owner)
{
    g_owner = owner;
}

// Puts back the owner saved by the constructor, so nested objects must end in reverse order. If
// that earlier owner has been deleted, the pointer is null and later splashes post nothing.
SplashAbout::~SplashAbout()
{
    g_owner = m_previous;
}
