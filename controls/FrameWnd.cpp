/*
 * Runs a window in the manner of an MFC frame on top of QMainWindow: menu picks, accelerator keys
 * and posted command events become command ids, which are offered to the active view, the frame
 * and the application in turn. LoadFrame sets up the title, menu and accelerators and creates the
 * view; InitialUpdateFrame then activates it and shows the window. Menu items are updated just
 * before their menu opens, bars when OnIdleUpdateCmdUI is called. Closing runs from closeEvent
 * through OnClose to DestroyWindow, whose m_destroyed flag stops accelerators and a second
 * teardown.
 */
#include "controls/FrameWnd.h"

#include "controls/ControlBar.h"
#include "controls/MenuService.h"
#include "controls/StatusBar.h"
#include "controls/View.h"
#include "controls/WinApp.h"
#include "controls/WindowHelpers.h"
#include "platform/AccelTable.h"
#include "platform/Document.h"
#include "platform/MessagePump.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>

namespace {
// The client area: the view with the first pane id covers it.
class ClientPane : public QWidget {
public:
    ClientPane(CFrameWnd* frame) : QWidget(frame), m_frame(frame) { setObjectName(QStringLiteral("clientArea")); }

protected:
    // The client area also changes size when bars appear or disappear, not only with the window,
    // so the view is fitted from here.
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        m_frame->RecalcLayout(false);
    }

private:
    CFrameWnd* m_frame;
};

// A menu item as an update handler sees it.
class CMenuCmdUI : public CCmdUI {
public:
    explicit CMenuCmdUI(QAction* action) : CCmdUI(ActionCommandId(action)), m_action(action) { m_pMenu = action; }
    // The setters pass the value to the base class and then mirror it on the action, so that what
    // an update handler sets is what the menu shows.
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        m_action->setEnabled(on);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        // An action that is not checkable shows no mark. Any nonzero check, so also the
        // indeterminate 2, appears as checked.
        m_action->setCheckable(true);
        m_action->setChecked(check != 0);
    }
    void SetRadio(bool on) override
    {
        CCmdUI::SetRadio(on);
        m_action->setCheckable(true);
        m_action->setChecked(on);
    }
    void SetText(const QString& text) override
    {
        CCmdUI::SetText(text);
        m_action->setText(text);
    }

private:
    QAction* m_action;
};

// Marks a menu whose signals are connected, so that a later pass does not connect them again and
// run the handlers twice.
constexpr const char* kHookedProperty = "qvPopupHooked";
} // namespace

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    m_client = new ClientPane(this);
    setCentralWidget(m_client);
    // A filter on the application sees a key press before the widget it is meant for, whichever
    // child of the frame has the focus.
    qApp->installEventFilter(this);
    for (int id : {AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR}) {
        AddCommandEx(id, [this, id] { return OnBarCheck(id); });
        AddUpdate(id, [this](CCmdUI& ui) { OnUpdateControlBarMenu(ui); });
    }
}

CFrameWnd::~CFrameWnd()
{
    // The application object may already be gone when a frame is destroyed late.
    if (qApp)
        qApp->removeEventFilter(this);
}

// False means that the view asked for could not be created. Without a context, or without a view
// class in it, the client area stays empty and that counts as success.
bool CFrameWnd::LoadFrame(int resourceId, CCreateContext* context)
{
    m_resourceId = resourceId;
    // The window's first title is the first part of the resource's string.
    QString title = LoadString(resourceId).section(QLatin1Char('\n'), 0, 0);
    if (title.isEmpty())
        title = LoadString(AFX_IDS_APP_TITLE);
    setWindowTitle(title);
    const MenuDef menu = LoadMenuResource(resourceId);
    if (!menu.empty())
        SetMenuDef(menu);
    LoadAccelTable(resourceId);
    return OnCreate(context) != -1;
}

int CFrameWnd::OnCreate(CCreateContext* context)
{
    return OnCreateClient(context) ? 0 : -1;
}

bool CFrameWnd::OnCreateClient(CCreateContext* context)
{
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return true;
}

// The view has to be a direct child of m_client, because GetPaneView and InitialUpdateFrame look
// for views only there. The result is null without a view class or when the class's creation call
// returns null.
CView* CFrameWnd::CreateView(CCreateContext* context, int id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CView* view = context->m_pNewViewClass();
    if (!view)
        return nullptr;
    view->setParent(m_client);
    view->SetPaneId(id);
    view->SetDocument(context->m_pCurrentDoc);
    view->setGeometry(m_client->rect());
    // A child added to a parent that is already visible stays hidden until it is shown.
    view->show();
    return view;
}

CView* CFrameWnd::GetPaneView(int id) const
{
    for (QObject* o : m_client->children()) {
        if (auto* v = qobject_cast<CView*>(o); v && v->PaneId() == id)
            return v;
    }
    return nullptr;
}

void CFrameWnd::RecalcLayout(bool)
{
    if (CView* v = GetPaneView(AFX_IDW_PANE_FIRST))
        v->setGeometry(m_client->rect());
}

void CFrameWnd::SetActiveView(CView* view, bool notify)
{
    CView* old = m_pActiveView;
    if (old == view)
        return;
    // Changed before the calls below, so that code run from OnActivateView already finds the new
    // view and its document.
    m_pActiveView = view;
    if (old)
        old->OnActivateView(false);
    if (view) {
        view->OnActivateView(true);
        if (notify)
            view->setFocus();
    }
}

CDocument* CFrameWnd::GetActiveDocument() const
{
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    // Only fills a gap: a view made active earlier stays active, and the first pane is activated
    // without being given the focus.
    if (!m_pActiveView) {
        if (CView* first = GetPaneView(AFX_IDW_PANE_FIRST))
            SetActiveView(first, false);
    }
    if (makeVisible) {
        // The loop runs over a copy, since a view's handler may create further children meanwhile.
        // The views get their initial update before show, so that the first paint finds them
        // ready.
        const QObjectList children = m_client->children();
        for (QObject* o : children) {
            if (auto* v = qobject_cast<CView*>(o))
                v->OnInitialUpdate();
        }
        show();
    }
    OnUpdateFrameTitle(true);
}

bool CFrameWnd::OnCmdMsg(int id, CmdCall call, CCmdUI* ui)
{
    // The active view first (it passes the message on to its document),
    // then the frame, then the application.
    if (CView* view = m_pActiveView; view && view->OnCmdMsg(id, call, ui))
        return true;
    // The qualified call reaches the frame's own handlers, such as those the constructor added; an
    // unqualified one would call this override again without end.
    if (CCmdTarget::OnCmdMsg(id, call, ui))
        return true;
    if (CWinApp* app = CWinApp::Instance())
        return app->OnCmdMsg(id, call, ui);
    return false;
}

void CFrameWnd::SetMenuDef(const MenuDef& def)
{
    QMenuBar* bar = menuBar();
    bar->clear();
    BuildMenuBar(bar, def, this);
    // The menu bar outlives its contents, so these connections are made once. Made on each call,
    // they would run a command twice after the second SetMenuDef.
    if (!m_hasMenu) {
        connect(bar, &QMenuBar::triggered, this, [this](QAction* a) {
            if (int id = ActionCommandId(a))
                RunCommand(*this, id);
        });
        connect(bar, &QMenuBar::hovered, this, [this](QAction* a) {
            if (int id = ActionCommandId(a))
                SetMessageText(id);
        });
    }
    m_hasMenu = true;
    // The search includes submenus, so that each of them updates its own items when it opens.
    const auto menus = findChildren<QMenu*>();
    for (QMenu* m : menus) {
        if (m->property(kHookedProperty).toBool())
            continue;
        m->setProperty(kHookedProperty, true);
        connect(m, &QMenu::aboutToShow, this, [this, m] { OnInitMenuPopup(m); });
        connect(m, &QMenu::aboutToHide, this, [this] { SetMessageText(AFX_IDS_IDLEMESSAGE); });
    }
}

void CFrameWnd::UpdateMenuAction(QAction* action)
{
    CMenuCmdUI ui(action);
    // Without a command id there is nothing to route, so such an item keeps its state.
    if (ui.m_nID == 0)
        return;
    // Items that no handler serves are disabled, as the framework's menus are.
    ui.DoUpdate(this, true);
}

void CFrameWnd::OnInitMenuPopup(QMenu* popup)
{
    if (!popup)
        return;
    const auto actions = popup->actions();
    for (QAction* a : actions)
        UpdateMenuAction(a);
}

// A popup that did not come from SetMenuDef is hooked here at its first use, so that its items are
// updated like those of the menu bar. Without a popup the result is 0.
int CFrameWnd::TrackPopupMenu(QMenu* popup, const QPoint& globalPos)
{
    if (!popup)
        return 0;
    if (!popup->property(kHookedProperty).toBool()) {
        popup->setProperty(kHookedProperty, true);
        connect(popup, &QMenu::aboutToShow, this, [this, popup] { OnInitMenuPopup(popup); });
    }
    return GetMenuService()->Track(*popup, globalPos, this);
}

// True means that the key is used up, and eventFilter then keeps it from the focused widget. An id
// of 0 means that the table has no entry for the key.
bool CFrameWnd::TranslateAcceleratorTable(int tableId, QKeyEvent* key)
{
    if (tableId == 0 || !key)
        return false;
    const int id = TranslateAccelerator(::LoadAccelTable(tableId), key->key(), key->modifiers());
    if (id == 0)
        return false;
    // A command that is disabled now leaves the key to the window that has
    // the focus, as if the table did not hold it (Tab then moves the focus).
    return RunCommand(*this, id) != CmdResult::Disabled;
}

bool CFrameWnd::PreTranslateMessage(QKeyEvent* key)
{
    return TranslateAcceleratorTable(m_accelTableId, key);
}

bool CFrameWnd::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && !m_destroyed) {
        // The key press is also delivered to the QWindow, which is no widget and drops out at the
        // cast. A key typed in a dialog has another window() and must not run this frame's
        // commands.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && PreTranslateMessage(static_cast<QKeyEvent*>(e)))
            return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

// A posted command runs here, from the event loop and not inside the code that posted it. The
// event counts as handled whatever the command's result.
bool CFrameWnd::event(QEvent* e)
{
    if (e->type() == CommandEvent::EventType()) {
        RunCommand(*this, static_cast<CommandEvent*>(e)->Id());
        return true;
    }
    return QMainWindow::event(e);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    if (m_pStatusBar && m_pStatusBar->isVisible())
        m_pStatusBar->OnUpdateCmdUI(this, false);
    for (const QPointer<QWidget>& w : m_bars) {
        // The QPointer is null once its widget is deleted, and the cast of null is null, so
        // entries of deleted bars are passed over.
        auto* bar = dynamic_cast<CControlBar*>(w.data());
        // The status bar is in m_bars as well, but was updated above with the other flag.
        if (bar && bar != m_pStatusBar && w->isVisible())
            bar->OnUpdateCmdUI(this, true);
    }
}

void CFrameWnd::SetStatusBar(CStatusBar* bar)
{
    m_pStatusBar = bar;
    setStatusBar(bar);
    if (bar) {
        // The id has to be set before AddControlBar, which uses it to tell whether the bar is
        // already listed. A status bar is no QToolBar, so that call only records it.
        bar->SetDlgCtrlID(AFX_IDW_STATUS_BAR);
        bar->SetBarStyle(bar->GetBarStyle() | CBRS_BOTTOM);
        AddControlBar(bar);
    }
}

void CFrameWnd::AddControlBar(CControlBar* bar)
{
    // A bar that is already listed under its id is not added a second time.
    if (!bar || GetControlBar(bar->GetDlgCtrlID()) == bar)
        return;
    m_bars.emplace_back(bar->Widget());
    auto* toolbar = qobject_cast<QToolBar*>(bar->Widget());
    if (!toolbar)
        return;
    const unsigned style = bar->GetBarStyle();
    // Top is the default when no alignment bit matches; if several are set, left is taken before
    // right and right before bottom.
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if (style & CBRS_ALIGN_LEFT)
        area = Qt::LeftToolBarArea;
    else if (style & CBRS_ALIGN_RIGHT)
        area = Qt::RightToolBarArea;
    else if (style & CBRS_ALIGN_BOTTOM)
        area = Qt::BottomToolBarArea;
    // Each bar at the top or bottom takes a row of its own, in the order
    // the bars were made.
    const bool rows = area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea;
    // Only tool bars directly in the frame count, not those inside other widgets. The first bar of
    // an area needs no break, and bars at the left or right get none.
    bool areaUsed = false;
    for (QToolBar* other : findChildren<QToolBar*>()) {
        if (other != toolbar && toolBarArea(other) == area && other->parentWidget() == this)
            areaUsed = true;
    }
    if (rows && areaUsed)
        addToolBarBreak(area);
    addToolBar(area, toolbar);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
}

CControlBar* CFrameWnd::GetControlBar(int id) const
{
    for (const QPointer<QWidget>& w : m_bars) {
        auto* bar = dynamic_cast<CControlBar*>(w.data());
        if (bar && bar->GetDlgCtrlID() == id)
            return bar;
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* bar, bool show, bool)
{
    if (!bar)
        return;
    bar->Widget()->setVisible(show);
    RecalcLayout(true);
}

// Toggles the bar with this id. False means that the frame has no such bar, the case in which
// OnUpdateControlBarMenu lets the routing go on.
bool CFrameWnd::OnBarCheck(int id)
{
    CControlBar* bar = GetControlBar(id);
    if (!bar)
        return false;
    ShowControlBar(bar, !bar->IsVisible());
    return true;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI& ui)
{
    if (CControlBar* bar = GetControlBar(ui.m_nID)) {
        ui.SetCheck(bar->IsVisible() ? 1 : 0);
        return;
    }
    ui.ContinueRouting();
}

// Writes one section per live bar and a summary. For the profile name Main and two bars these are
// Main-Bar0, Main-Bar1 and Main-Summary with Bars set to 2. The number n grows only for bars that
// still exist, so the sections have no gaps.
void CFrameWnd::SaveBarState(const QString& profileName) const
{
    CWinApp* app = CWinApp::Instance();
    if (!app)
        return;
    int n = 0;
    for (const QPointer<QWidget>& w : m_bars) {
        auto* bar = dynamic_cast<CControlBar*>(w.data());
        if (!bar)
            continue;
        const QString section = QStringLiteral("%1-Bar%2").arg(profileName).arg(n++);
        const QRect r = w->geometry();
        app->WriteProfileInt(section, QStringLiteral("BarID"), bar->GetDlgCtrlID());
        app->WriteProfileInt(section, QStringLiteral("Visible"), bar->IsVisible() ? 1 : 0);
        app->WriteProfileInt(section, QStringLiteral("XPos"), r.x());
        app->WriteProfileInt(section, QStringLiteral("YPos"), r.y());
    }
    const QString summary = profileName + QStringLiteral("-Summary");
    app->WriteProfileInt(summary, QStringLiteral("Bars"), n);
    const QScreen* s = screen();
    app->WriteProfileInt(summary, QStringLiteral("ScreenCX"), s ? s->geometry().width() : 0);
    app->WriteProfileInt(summary, QStringLiteral("ScreenCY"), s ? s->geometry().height() : 0);
}

// The tip is the second part of the command's string: "Open a file\nOpen" gives "Open", and a
// string without a line break gives an empty tip. Id 0 also gets an empty tip and still counts as
// answered.
bool CFrameWnd::OnNotify(NMTTDISPINFO* info)
{
    if (!info || (info->code != TTN_NEEDTEXTW && info->code != TTN_NEEDTEXTA))
        return false;
    const int id = static_cast<int>(info->idFrom);
    // At most 255 characters of the string are read, as the framework does.
    const QString tip = id != 0 ? LoadString(id).left(255).section(QLatin1Char('\n'), 1, 1) : QString();
    SetToolTipText(info, tip);
    return true;
}

void CFrameWnd::SetMessageText(const QString& text)
{
    // Messages go to the pane with the id ID_SEPARATOR; without a status bar the text is dropped
    // and GetMessageText returns an empty string.
    if (m_pStatusBar) {
        const int index = m_pStatusBar->CommandToIndex(ID_SEPARATOR);
        m_pStatusBar->SetPaneText(index, text);
    }
}

void CFrameWnd::SetMessageText(int id)
{
    QString text = GetMessageString(id);
    // A command without a prompt shows the idle message instead of an empty pane. The second test
    // saves looking up the same string twice.
    if (text.isEmpty() && id != AFX_IDS_IDLEMESSAGE)
        text = GetMessageString(AFX_IDS_IDLEMESSAGE);
    SetMessageText(text);
}

QString CFrameWnd::GetMessageText() const
{
    return m_pStatusBar ? m_pStatusBar->GetPaneText(m_pStatusBar->CommandToIndex(ID_SEPARATOR)) : QString();
}

QString CFrameWnd::GetMessageString(int id) const
{
    return LoadString(id).section(QLatin1Char('\n'), 0, 0);
}

// With an active document, that document decides whether the frame may close. Without one, the
// main window asks the application to save everything modified. False leaves the window open; on
// true DestroyWindow has already run.
bool CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return false;
    CWinApp* app = CWinApp::Instance();
    if (app && app->GetMainWnd() == this && !doc && !app->SaveAllModified())
        return false;
    DestroyWindow();
    return true;
}

void CFrameWnd::DestroyWindow()
{
    if (m_destroyed)
        return;
    // Set before anything else, so that a close event arriving during or after the teardown is
    // accepted without asking about the documents again.
    m_destroyed = true;
    hide();
    CWinApp* app = CWinApp::Instance();
    if (app && app->GetMainWnd() == this)
        QCoreApplication::quit();
    // deleteLater waits for the event loop, so that OnClose and closeEvent, which may still be on
    // the call stack, finish on a live object.
    if (m_bAutoDelete)
        deleteLater();
}

void CFrameWnd::closeEvent(QCloseEvent* e)
{
    if (m_destroyed || OnClose())
        e->accept();
    else
        e->ignore();
}

// Only asks and closes nothing. The main window answers for all modified documents, so the other
// frames simply agree.
bool CFrameWnd::OnQueryEndSession()
{
    CWinApp* app = CWinApp::Instance();
    if (app && app->GetMainWnd() == this)
        return app->SaveAllModified();
    return true;
}
