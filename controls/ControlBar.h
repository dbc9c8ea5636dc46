#pragma once
// The framework's control bars: a bar has its id, its bar style and its
// frame. On idle every bar the frame shows runs the update handlers of its
// buttons and controls through the frame. Bars with CBRS_TOOLTIPS ask the
// frame for the tool tip of the command under the pointer; bars with
// CBRS_FLYBY show its prompt in the status bar while the pointer is over
// it. The frame never enables docking: bars neither move nor float.
#include <QObject>
#include <QPoint>
#include <QString>

class CCmdTarget;
class CFrameWnd;
class QWidget;

// Bar styles.
constexpr unsigned CBRS_ALIGN_LEFT = 0x1000;
constexpr unsigned CBRS_ALIGN_TOP = 0x2000;
constexpr unsigned CBRS_ALIGN_RIGHT = 0x4000;
constexpr unsigned CBRS_ALIGN_BOTTOM = 0x8000;
constexpr unsigned CBRS_LEFT = CBRS_ALIGN_LEFT | 0x0100;
constexpr unsigned CBRS_TOP = CBRS_ALIGN_TOP | 0x0200;
constexpr unsigned CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | 0x0800;
constexpr unsigned CBRS_HIDE_INPLACE = 0x0008;
constexpr unsigned CBRS_TOOLTIPS = 0x0010;
constexpr unsigned CBRS_FLYBY = 0x0020;
constexpr unsigned CBRS_SIZE_DYNAMIC = 0x0400;

class CControlBar {
public:
    explicit CControlBar(QWidget* self);
    virtual ~CControlBar();
    CControlBar(const CControlBar&) = delete;
    CControlBar& operator=(const CControlBar&) = delete;

    QWidget* Widget() const { return m_self; }
    // The bar's id (the frame's bar toggles use it); the widget carries it
    // as its dialog-item id.
    int GetDlgCtrlID() const { return m_id; }
    void SetDlgCtrlID(int id);
    unsigned GetBarStyle() const { return m_barStyle; }
    virtual void SetBarStyle(unsigned style) { m_barStyle = style; }
    // Shown as far as the frame goes (the frame itself may be hidden).
    bool IsVisible() const;
    CFrameWnd* GetParentFrame() const;

    // Runs the update handlers of the bar's elements through target.
    virtual void OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler) = 0;
    // WM_CONTEXTMENU at a screen point; nothing by default.
    virtual void OnContextMenu(const QPoint& /*globalPos*/) {}
    // The tip the bar last showed; empty once it hid the tip.
    const QString& LastToolTip() const { return m_lastToolTip; }

protected:
    // Lets the bar's tool tips and prompts cover child, which stands for
    // command id (the child's dialog-item id when id is 0).
    void WatchChild(QWidget* child, int id = 0);
    // A double-click on a watched child or the bar itself.
    virtual void OnBarDoubleClick() {}

private:
    class Watcher;
    friend class Watcher;
    bool ShowToolTip(QWidget* child, int id, const QPoint& globalPos);

    QWidget* m_self;
    Watcher* m_watcher;
    int m_id = 0;
    unsigned m_barStyle = 0;
    QString m_lastToolTip;
};
