/*
 * Carries a frame's rectangle and show state between runs through the application's profile, and
 * runs one delayed call on a timer. Restoring reads the record, moves the rectangle onto a present
 * screen and sets the geometry; the show state is applied separately from the same record, so
 * restoring has to come first. Destroying the frame writes the record back. The placement
 * functions work only on the screen list they are given, so they need no window.
 */
#include "app/SMainFrame.h"

#include "controls/WinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace {
const QString kSection = QStringLiteral("Frame Window");

// Squared gap between two rectangles, enough for comparing distances without a root. Per axis the
// gap is 0 where the spans overlap or touch: spans 0 to 1920 and 2000 to 2800 are 80 apart, which
// adds 6400.
qint64 DistanceSquared(const QRect& a, const QRect& b)
{
    auto gap = [](int lo1, int hi1, int lo2, int hi2) -> qint64 {
        if (hi1 <= lo2)
            return lo2 - hi1;
        if (hi2 <= lo1)
            return lo1 - hi2;
        return 0;
    };
    const qint64 dx = gap(a.left(), a.left() + a.width(), b.left(), b.left() + b.width());
    const qint64 dy = gap(a.top(), a.top() + a.height(), b.top(), b.top() + b.height());
    return dx * dx + dy * dy;
}
} // namespace

QRect FitPlacementToScreens(const QRect& rect, const QList<ScreenArea>& screens)
{
    if (screens.isEmpty())
        return rect;
    // The nearest screen: the one the rectangle overlaps most, else the
    // closest.
    const ScreenArea* nearest = nullptr;
    qint64 bestArea = 0;
    for (const ScreenArea& s : screens) {
        const QRect i = rect.intersected(s.geometry);
        const qint64 area = i.isEmpty() ? 0 : qint64(i.width()) * i.height();
        // Strictly greater, so the first screen wins a tie and a rectangle that overlaps none
        // leaves the pointer null for the distance search.
        if (area > bestArea) {
            bestArea = area;
            nearest = &s;
        }
    }
    if (!nearest) {
        // Minus one marks that nothing is measured yet; the first screen then always sets the
        // pointer, which is dereferenced below.
        qint64 best = -1;
        for (const ScreenArea& s : screens) {
            const qint64 d = DistanceSquared(rect, s.geometry);
            if (best < 0 || d < best) {
                best = d;
                nearest = &s;
            }
        }
    }
    const QRect work = nearest->workArea;
    // A single shared pixel is enough to keep the rectangle as it is.
    if (rect.intersects(work))
        return rect;
    int width = rect.width();
    int height = rect.height();
    // Each direction shrinks on its own: 2500 wide on a 1920 work area becomes 1900, leaving 10
    // pixels at either side.
    if (width > work.width())
        width = work.width() - 20;
    if (height > work.height())
        height = work.height() - 20;
    const int left = work.left() + (work.width() - width) / 2;
    const int top = work.top() + (work.height() - height) / 2;
    return QRect(left, top, width, height);
}

QRect DefaultFramePlacement(const QList<ScreenArea>& screens)
{
    if (screens.isEmpty())
        return {};
    const QRect work = screens.first().workArea;
    const int width = work.width() * 2 / 3;
    const int height = work.height() * 2 / 3;
    return QRect(work.left() + (work.width() - width) / 2, work.top() + (work.height() - height) / 2, width, height);
}

QList<ScreenArea> CurrentScreenAreas()
{
    QList<ScreenArea> areas;
    const auto screens = QGuiApplication::screens();
    for (QScreen* s : screens)
        areas.push_back({s->geometry(), s->availableGeometry()});
    return areas;
}

void CSMainFrame::WindowPlacementRecord::SetRect(const QRect& r)
{
    left = r.left();
    top = r.top();
    // The record's edges are exclusive, unlike QRect::right(), which is one less: left 100 and
    // width 800 store 900, and Rect() gets 800 back.
    right = r.left() + r.width();
    bottom = r.top() + r.height();
}

CSMainFrame::CSMainFrame(QWidget* parent) : CFrameWnd(parent)
{
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] { OnDelayedCall(m_delayedArgument); });
}

void CSMainFrame::RestoreWindowPlacement()
{
    CWinApp* app = CWinApp::Instance();
    auto read = [app](const char* entry) {
        // Without an application every value reads as 0, which counts as an empty record.
        return app ? app->GetProfileInt(kSection, QString::fromLatin1(entry), 0) : 0;
    };
    m_placement.show = read("Show");
    m_placement.left = read("Left");
    m_placement.top = read("Top");
    m_placement.right = read("Right");
    m_placement.bottom = read("Bottom");
    const QList<ScreenArea> screens = CurrentScreenAreas();
    if (m_placement.IsEmpty()) {
        // None stored (the first start): a size to work in, not the
        // framework's smallest.
        if (const QRect rect = DefaultFramePlacement(screens); !rect.isEmpty())
            setGeometry(rect);
        return;
    }
    m_placement.SetRect(FitPlacementToScreens(m_placement.Rect(), screens));
    setGeometry(m_placement.Rect());
    update();
}

void CSMainFrame::ApplySavedShowState()
{
    if (m_placement.show == 1)
        showMinimized();
    else if (m_placement.show == 2)
        showMaximized();
}

void CSMainFrame::SaveWindowPlacement()
{
    if (isMinimized())
        m_placement.show = 1;
    else if (isMaximized())
        m_placement.show = 2;
    else
        m_placement.show = 0;
    // A minimised or maximised frame keeps the rectangle already recorded; its normal geometry is
    // taken only when there is none, as after a first start.
    if (m_placement.show == 0)
        m_placement.SetRect(geometry());
    else if (m_placement.IsEmpty())
        m_placement.SetRect(normalGeometry());
    SaveBarState(QStringLiteral("Control Bars"));
    CWinApp* app = CWinApp::Instance();
    if (!app)
        return;
    app->WriteProfileInt(kSection, QStringLiteral("Show"), m_placement.show);
    app->WriteProfileInt(kSection, QStringLiteral("Left"), m_placement.left);
    app->WriteProfileInt(kSection, QStringLiteral("Top"), m_placement.top);
    app->WriteProfileInt(kSection, QStringLiteral("Right"), m_placement.right);
    app->WriteProfileInt(kSection, QStringLiteral("Bottom"), m_placement.bottom);
}

void CSMainFrame::DestroyWindow()
{
    // Saved first, so that geometry and state are read before the base class acts.
    SaveWindowPlacement();
    CFrameWnd::DestroyWindow();
}

void CSMainFrame::WinHelp(quintptr data, unsigned command)
{
    if (CWinApp* app = CWinApp::Instance())
        app->WinHelp(data, command);
}

bool CSMainFrame::SetDelayedCall(int argument, unsigned milliseconds)
{
    if (milliseconds == 0) {
        m_timer->stop();
        m_delayedArgument = 0;
        return true;
    }
    // There is one slot: a new request replaces the pending argument and restarts the wait.
    m_delayedArgument = argument;
    m_timer->stop();
    m_timer->start(static_cast<int>(milliseconds));
    return true;
}

// QTimer repeats by default, and the zero delay passed here stops it. An override that neither
// calls this nor sets a new delay is called again at every interval.
bool CSMainFrame::OnDelayedCall(int argument)
{
    return SetDelayedCall(argument, 0);
}
