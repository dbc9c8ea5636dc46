#include "controls/FrameWnd.h"

#include "controls/FrameworkIds.h"
#include "controls/MenuService.h"
#include "controls/StatusBar.h"
#include "controls/View.h"
#include "controls/WinApp.h"
#include "platform/AccelTable.h"
#include "platform/Document.h"
#include "platform/MessagePump.h"
#include "platform/Texts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {
// The client area: the view with the first pane id covers it.
class ClientPane : public QWidget {
public:
    ClientPane(CFrameWnd* frame) : QWidget(frame), m_frame(frame) { setObjectName(QStringLiteral("clientArea")); }

protected:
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
    explicit CMenuCmdUI(QAction* action) : CCmdUI(ActionCommandId(action)), m_action(action) {}
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        m_action->setEnabled(on);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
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

constexpr const char* kHookedProperty = "qvPopupHooked";
} // namespace

CFrameWnd::CFrameWnd(QWidget* parent) : QMainWindow(parent)
{
    m_client = new ClientPane(this);
    setCentralWidget(m_client);
    qApp->installEventFilter(this);
}

CFrameWnd::~CFrameWnd()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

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
    if (!m_pActiveView) {
        if (CView* first = GetPaneView(AFX_IDW_PANE_FIRST))
            SetActiveView(first, false);
    }
    if (makeVisible) {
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
    if (!m_hasMenu) {
        connect(bar, &QMenuBar::triggered, this, [this](QAction* a) {
            if (int id = ActionCommandId(a))
                RunCommand(*this, id);
        });
        connect(bar, &QMenuBar::hovered, this, [this](QAction* a) {
            if (int id = ActionCommandId(a))
                SetMessageText(GetMessageString(id));
        });
    }
    m_hasMenu = true;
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

bool CFrameWnd::TranslateAcceleratorTable(int tableId, QKeyEvent* key)
{
    if (tableId == 0 || !key)
        return false;
    const int id = TranslateAccelerator(::LoadAccelTable(tableId), key->key(), key->modifiers());
    if (id == 0)
        return false;
    // The key is used up whether or not the command is enabled now.
    RunCommand(*this, id);
    return true;
}

bool CFrameWnd::PreTranslateMessage(QKeyEvent* key)
{
    return TranslateAcceleratorTable(m_accelTableId, key);
}

bool CFrameWnd::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && !m_destroyed) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && PreTranslateMessage(static_cast<QKeyEvent*>(e)))
            return true;
    }
    return QMainWindow::eventFilter(watched, e);
}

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
}

void CFrameWnd::SetStatusBar(CStatusBar* bar)
{
    m_pStatusBar = bar;
    setStatusBar(bar);
}

void CFrameWnd::SetMessageText(const QString& text)
{
    if (m_pStatusBar) {
        const int index = m_pStatusBar->CommandToIndex(ID_SEPARATOR);
        m_pStatusBar->SetPaneText(index, text);
    }
}

QString CFrameWnd::GetMessageText() const
{
    return m_pStatusBar ? m_pStatusBar->GetPaneText(m_pStatusBar->CommandToIndex(ID_SEPARATOR)) : QString();
}

QString CFrameWnd::GetMessageString(int id) const
{
    return LoadString(id).section(QLatin1Char('\n'), 0, 0);
}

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
    m_destroyed = true;
    hide();
    CWinApp* app = CWinApp::Instance();
    if (app && app->GetMainWnd() == this)
        QCoreApplication::quit();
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

bool CFrameWnd::OnQueryEndSession()
{
    CWinApp* app = CWinApp::Instance();
    if (app && app->GetMainWnd() == this)
        return app->SaveAllModified();
    return true;
}
