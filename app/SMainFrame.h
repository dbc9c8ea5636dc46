#pragma once
// A frame that keeps its placement in the profile section "Frame Window"
// and can call itself back once after a delay.
#include "controls/FrameWnd.h"

#include <QList>
#include <QRect>

class QTimer;

// Where a window may be placed: a screen and its work area.
struct ScreenArea {
    QRect geometry;
    QRect workArea;
};

// The rectangle a saved placement is shown at: unchanged while it meets the
// work area of the nearest screen, else centred in that work area (and
// shrunk to its size minus 20 pixels where larger). Unchanged without screens.
QRect FitPlacementToScreens(const QRect& rect, const QList<ScreenArea>& screens);
// Where the frame opens when no placement is stored: two thirds of the first
// screen's work area in each direction, centred in it.
QRect DefaultFramePlacement(const QList<ScreenArea>& screens);
// The screens as the windowing system reports them.
QList<ScreenArea> CurrentScreenAreas();

class CSMainFrame : public CFrameWnd {
    Q_OBJECT
public:
    struct WindowPlacementRecord {
        int show = 0; // 0 normal, 1 minimised, 2 maximised
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool IsEmpty() const { return top == bottom; }
        QRect Rect() const { return QRect(QPoint(left, top), QSize(right - left, bottom - top)); }
        void SetRect(const QRect& r);
    };

    explicit CSMainFrame(QWidget* parent = nullptr);

    void RestoreWindowPlacement();
    void ApplySavedShowState();
    void SaveWindowPlacement();
    void DestroyWindow() override;
    void WinHelp(quintptr data, unsigned command);

    bool SetDelayedCall(int argument, unsigned milliseconds);
    virtual bool OnDelayedCall(int argument);

    const WindowPlacementRecord& Placement() const { return m_placement; }

private:
    WindowPlacementRecord m_placement;
    int m_delayedArgument = 0;
    QTimer* m_timer = nullptr;
};
