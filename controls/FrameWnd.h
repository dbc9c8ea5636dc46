#pragma once
// The framework's frame window: the main window with a menu bar built from
// data, accelerator tables, a client area holding the views, an optional
// status bar and the idle update of its bars. Commands are routed to the
// active view (which passes them on to its document), then to the frame,
// then to the application.
#include "controls/MenuData.h"
#include "controls/View.h"
#include "platform/CmdTarget.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <vector>

class CControlBar;
class CDocument;
class CStatusBar;
struct NMTTDISPINFO;
class QKeyEvent;
class QMenu;

// What the framework hands a new frame: the document and the first view.
struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    std::function<CView*()> m_pNewViewClass;
};

class CFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    explicit CFrameWnd(QWidget* parent = nullptr);
    ~CFrameWnd() override;

    // Creates the window: OnCreate (which creates the client area and the
    // first view), the menu and the accelerators of that resource id.
    bool LoadFrame(int resourceId, CCreateContext* context);

    bool OnCmdMsg(int id, CmdCall call, CCmdUI* ui) override;

    CView* GetActiveView() const { return m_pActiveView; }
    virtual void SetActiveView(CView* view, bool notify = true);
    CDocument* GetActiveDocument() const;
    // Creates a view in the client area with that pane id.
    CView* CreateView(CCreateContext* context, int id);
    // The view of the client area with that pane id.
    CView* GetPaneView(int id) const;
    QWidget* ClientArea() const { return m_client; }
    // Places the view with the first pane id over the client area.
    virtual void RecalcLayout(bool notify = true);

    // Sends the initial update to every view, activates the first pane and
    // shows the frame when asked.
    virtual void InitialUpdateFrame(CDocument* doc, bool makeVisible);

    // The menu bar built from data; null until a menu was set.
    QMenuBar* GetMenu() const { return m_hasMenu ? menuBar() : nullptr; }
    void SetMenuDef(const MenuDef& def);
    // Runs the update handlers of a popup's items (menu about to show).
    virtual void OnInitMenuPopup(QMenu* popup);
    // Shows a popup through the menu service and returns the chosen id
    // (not run).
    int TrackPopupMenu(QMenu* popup, const QPoint& globalPos);

    // The frame's own accelerator table; 0 for none.
    void LoadAccelTable(int id) { m_accelTableId = id; }
    // A key before it reaches the focus window: true when it was translated
    // into a command that is enabled now (the command then ran); a key of a
    // disabled command goes on to the focus window.
    virtual bool PreTranslateMessage(QKeyEvent* key);
    bool TranslateAcceleratorTable(int tableId, QKeyEvent* key);

    // The idle pass: update handlers of the status bar's panes and the
    // frame's other elements.
    virtual void OnIdleUpdateCmdUI();
    virtual void OnUpdateFrameTitle(bool /*addToTitle*/) {}

    CStatusBar* GetStatusBar() const { return m_pStatusBar; }
    void SetStatusBar(CStatusBar* bar);

    // --- control bars, laid out at the frame's edges in the order added
    // (a second bar at the top takes the next row). Bars never move or
    // float.
    void AddControlBar(CControlBar* bar);
    CControlBar* GetControlBar(int id) const;
    void ShowControlBar(CControlBar* bar, bool show, bool delay = false);
    // The bar toggle of the bar with the command's id: false when there is
    // no such bar.
    bool OnBarCheck(int id);
    // Checked while the bar is visible to the frame.
    void OnUpdateControlBarMenu(CCmdUI& ui);
    // The bars' placement and visibility into the profile (never read back).
    void SaveBarState(const QString& profileName) const;
    // A tool tip asks for its text (TTN_NEEDTEXT): the second part of the
    // command's string. True when handled.
    virtual bool OnNotify(NMTTDISPINFO* info);
    // Qt's own toolbar menu never shows: bars bring their own.
    QMenu* createPopupMenu() override { return nullptr; }
    // The status bar's message pane.
    void SetMessageText(const QString& text);
    // The prompt of id; an id without a prompt of its own gives the idle
    // prompt, never an empty bar.
    void SetMessageText(int id);
    QString GetMessageText() const;
    // The prompt of a command: the first line of its string.
    virtual QString GetMessageString(int id) const;

    // Close: the active document decides; a refused close leaves the frame
    // open. Closing destroys the window (DestroyWindow).
    virtual bool OnClose();
    virtual void DestroyWindow();
    // End of the session: the application saves all modified documents.
    virtual bool OnQueryEndSession();
    // Frames made by the framework delete themselves when destroyed.
    bool m_bAutoDelete = true;

protected:
    // WM_CREATE: -1 fails the creation. The base creates the client area.
    virtual int OnCreate(CCreateContext* context);
    virtual bool OnCreateClient(CCreateContext* context);
    virtual MenuDef LoadMenuResource(int /*id*/) const { return {}; }

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void UpdateMenuAction(QAction* action);
    QPointer<CView> m_pActiveView;
    QWidget* m_client = nullptr;
    CStatusBar* m_pStatusBar = nullptr;
    std::vector<QPointer<QWidget>> m_bars;
    int m_accelTableId = 0;
    int m_resourceId = 0;
    bool m_hasMenu = false;
    bool m_destroyed = false;
};
