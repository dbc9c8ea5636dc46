/*
 * Runs the main window: it creates the bars and views, switches between the views, answers for the
 * current selection and user, and starts the rule-file build. SetSettings must come before
 * MakeFolderTreeView, and before CreateViews if that is to make the other views, because it builds
 * the hosts, checks and factories they use. Without settings the getters fall back to defaults
 * such as user 0 and a count of one. Menu choices from the bars are posted and come back through
 * the handlers registered in the constructor. Teardown has its own order, since views, checks and
 * the driver hold pointers into the frame.
 */
#include "app/MainFrame.h"

#include "app/AdminApp.h"
#include "app/FiltersFrameHost.h"
#include "app/FolderFrameHost.h"
#include "app/KeyStateService.h"
#include "app/MainBars.h"
#include "app/MainFrameHost.h"
#include "app/MainMenu.h"
#include "app/StartupServices.h"
#include "controls/DocTemplate.h"
#include "controls/Dpi.h"
#include "controls/IconMenu.h"
#include "controls/StatusBar.h"
#include "controls/WaitCursor.h"
#include "controls/WinApp.h"
#include "controls/WindowHelpers.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "model/DataFilesBuild.h"
#include "model/FolderRowList.h"
#include "model/RuleFileServices.h"
#include "platform/Document.h"
#include "platform/DriverSim.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/ProductInfo.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "views/AdminViewFolders.h"
#include "views/AttrMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSessionManager>

#include <map>
#include <utility>

namespace {
// The frame that Get returns. The destructor clears it only while it still points to the frame
// being destroyed, so that an old frame cannot wipe out a newer one's entry.
CMainFrame* g_pMainFrame = nullptr;

// What the rule-file build asks of the frame, the application and the driver.
class FrameDataFilesHost : public DataFilesHost {
public:
    // Made on the stack of WithDataFilesBuild for a single job, so both references outlast it.
    FrameDataFilesHost(CMainFrame& frame, DriverSim& driver) : m_frame(frame), m_driver(driver) {}
    const void* MainWindow() const override { return &m_frame; }
    bool IsBuildSuspended() const override { return m_frame.m_bBuildSuspended; }
    void SetStatusTextById(int id) override { m_frame.App().SetStatusTextById(id); }
    void SetStatusText(const QString& text) override { m_frame.App().SetStatusText(text.isEmpty() ? QString() : text); }
    void AnnounceWorkingFolder(const QString& folder) override
    {
        // WorkingFolder takes a pointer to a writable string; the copy keeps the caller's constant
        // folder from being touched.
        QString announced = folder;
        m_driver.WorkingFolder(1, &announced);
    }
    QString GetUnlockExe() override { return m_driver.GetUnlockExe(); }
    bool DoUnlockExe(const void* owner, const QString& folder, const QString& unlockExe, int op) override
    {
        return m_driver.DoUnlockExe(owner, folder, unlockExe, op);
    }

private:
    CMainFrame& m_frame;
    DriverSim& m_driver;
};

// Ctrl and Alt held without Shift turn the close into an unload.
bool IsUnloadChord(Qt::KeyboardModifiers keys)
{
    return (keys & Qt::ControlModifier) && (keys & Qt::AltModifier) && !(keys & Qt::ShiftModifier);
}
} // namespace

CMainFrame* CMainFrame::Get()
{
    return g_pMainFrame;
}

CMainFrame::CMainFrame(CMainFrameHost& app, QWidget* parent) : CSMainFrame(parent), m_app(app)
{
    // Another start of the program finds the running one by this name.
    setObjectName(QStringLiteral("QvantaMainWnd32"));
    setWindowIcon(LoadIconResource(IDR_MAINFRAME));

    m_wndTitleBar.SetPieces({ID_MODIFIED_PANE});
    m_wndTitleBar.m_baseStringId = IDS_CAPTION;

    // The index is the view mode, so the order must follow the ViewMode values from LockedView to
    // FiltersView.
    const int viewCommands[] = {ID_VIEW_LOCKED, ID_VIEW_RESTRICTED, ID_VIEW_FOLDER_TREE, ID_VIEW_FILTERS};
    for (int mode = 0; mode < kViewModeCount; ++mode) {
        // mode is captured by value; a reference to the loop variable would dangle by the time the
        // command runs.
        AddCommand(viewCommands[mode], [this, mode] { SwitchView(mode); });
        // The view bar shows the current view's button pressed.
        AddUpdate(viewCommands[mode], [this, mode](CCmdUI& ui) { ui.SetRadio(m_viewMode == mode); });
    }
    AddCommand(ID_NEXT_VIEW, [this] { CycleView(true); });
    AddCommand(ID_PREV_VIEW, [this] { CycleView(false); });
    AddCommand(ID_SWITCH_FOCUS, [this] { OnSwitchFocus(); });
    // The command is offered only while the user list can be seen, as there is otherwise nothing
    // to switch to.
    AddUpdate(ID_SWITCH_FOCUS, [this](CCmdUI& ui) {
        QWidget* combo = UserCombo();
        ui.Enable(combo && combo->isVisible());
    });
    AddCommand(ID_SHOW_WARNING, [this] { OnShowWarning(); });
    AddCommandEx(ID_VIEW_BAR, [this] { return OnBarCheck(ID_VIEW_BAR); });
    AddUpdate(ID_VIEW_BAR, [this](CCmdUI& ui) { OnUpdateControlBarMenu(ui); });
    AddCommandEx(ID_USER_BAR, [this] { return OnToggleUserBar(); });
    AddUpdate(ID_USER_BAR, [this](CCmdUI& ui) { OnUpdateControlBarMenu(ui); });
    AddCommand(ID_BUILD_DATA_FILES, [this] { OnBuildDataFiles(); });
    InitUserCommands();
    InitFrameCommands();

    // A plain QCoreApplication has no session signals; the cast gives null there and the
    // connection is skipped.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &CMainFrame::OnSessionCommitData);

    g_pMainFrame = this;
}

CMainFrame::~CMainFrame()
{
    // Needed for a frame deleted without DestroyWindow. After DestroyWindow the stored driver is
    // null and this does nothing.
    UnregisterAdminWnd();
    // The filters view goes before its host and the settings it shows.
    delete m_views[FiltersView].data();
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

// A mode outside 0 to 3 gives null instead of reading past the array, and so does a view that has
// not been made yet.
CView* CMainFrame::GetView(int mode) const
{
    return mode >= 0 && mode < 4 ? m_views[mode].data() : nullptr;
}

MenuDef CMainFrame::LoadMenuResource(int id) const
{
    return id == IDR_MAINFRAME ? MainMenuResource() : MenuDef{};
}

// A result of -1 makes the creation fail. The driver is told of the window only at the end, so the
// failing paths above leave no registration behind.
int CMainFrame::OnCreate(CCreateContext* context)
{
    g_pMainFrame = this;
    if (CSMainFrame::OnCreate(context) == -1)
        return -1;
    // Has to precede CreateBars, where the button sizes are worked out with this DPI object.
    PCDPI()->SetWindow(this);
    RestoreWindowPlacement();
    m_wndStatusBar = new CStatusBar(this);
    if (!m_wndStatusBar->SetIndicators({ID_SEPARATOR, IDS_USER_PANE}))
        return -1;
    // Index 1 is IDS_USER_PANE; index 0 is the separator, which serves as the message pane.
    m_wndStatusBar->SetPaneStyle(1, SBPS_POPOUT);
    SetStatusBar(m_wndStatusBar);
    if (!CreateBars())
        return -1;
    SetMessageText(AFX_IDS_IDLEMESSAGE);
    activateWindow();
    if (const AdminAppServices* services = m_app.FrameServices()) {
        // The driver is remembered so that the same one gets the null registration later, without
        // asking the application for its services again.
        m_registeredWith = &services->driver;
        m_registeredWith->RegisterAdminWnd(this);
    }
    return 0;
}

void CMainFrame::DestroyWindow()
{
    CSMainFrame::DestroyWindow();
    UnregisterAdminWnd();
}

void CMainFrame::UnregisterAdminWnd()
{
    // The pointer is cleared before the call, so a repeated or nested call finds null and the
    // driver is told only once.
    if (DriverSim* driver = std::exchange(m_registeredWith, nullptr))
        driver->RegisterAdminWnd(nullptr);
}

bool CMainFrame::OnCreateClient(CCreateContext* context)
{
    const bool result = CSMainFrame::OnCreateClient(context);
    g_pMainFrame = this;
    // Whatever view sits in the first pane is stored as the folder tree view. If it is of another
    // class, GetView still returns it but GetFolderTreeView gives null.
    if (!m_views[FolderTreeView])
        m_views[FolderTreeView] = GetPaneView(AFX_IDW_PANE_FIRST);
    // Done once per frame, even if the client is created again.
    if (GetMenu() && !m_bMenuLocalised) {
        m_bMenuLocalised = true;
        LocaliseMainMenu();
    }
    return result;
}

// Works on popup positions, so it must run while the filter popup is still on the bar; once
// ShowFilterMenu has taken it off, the popups after it would get the wrong titles.
void CMainFrame::LocaliseMainMenu()
{
    QMenuBar* bar = GetMenu();
    if (!bar)
        return;
    const auto popups = bar->actions();
    // Position and text id run in step: popup 5, Tools, takes IDL_MENU_POPUP_FIRST + 5. Popups
    // past the seventh keep their titles.
    for (int pos = 0; pos < popups.size() && pos < 7; ++pos) {
        const QString text = GetLangString(IDL_MENU_POPUP_FIRST + pos);
        // An empty language string leaves the text of the menu resource in place.
        if (!text.isEmpty())
            popups[pos]->setText(text);
    }
    QAction* obsolete = nullptr;
    const auto menus = findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        for (QAction* a : menu->actions()) {
            const int id = ActionCommandId(a);
            if (const int textId = MainMenuItemTextId(id)) {
                const QString text = GetLangString(textId);
                if (!text.isEmpty())
                    a->setText(text);
            }
            if (id == ID_IMPROVE_TRANSLATION)
                obsolete = a;
        }
    }
    // The Windows tools are the last item of the Tools popup.
    if (popups.size() > 5) {
        if (QMenu* tools = popups[5]->menu(); tools && !tools->actions().isEmpty()) {
            QAction* last = tools->actions().last();
            // Only a submenu is renamed, so that an ordinary command at the end of Tools does not
            // get the title of the Windows tools.
            if (last->menu()) {
                const QString text = GetLangString(IDL_WINDOWS_TOOLS);
                if (!text.isEmpty())
                    last->setText(text);
            }
        }
    }
    // The translation item only serves a posted command.
    delete obsolete;
    bar->update();
}

// Can be called again: views that exist are kept. Without settings the factories are empty and no
// hidden view is made.
int CMainFrame::CreateViews()
{
    if (!m_views[FolderTreeView])
        m_views[FolderTreeView] = GetActiveView() ? GetActiveView() : GetPaneView(AFX_IDW_PANE_FIRST);
    // The new views need a document. The active one is preferred, then the one of the
    // application's template; if neither exists the context carries null.
    CDocument* doc = GetActiveDocument();
    if (!doc) {
        CWinApp* app = m_app.WinApp();
        if (app && app->GetDocTemplate())
            doc = app->GetDocTemplate()->GetDocument();
    }
    // Each hidden view gets its own pane id above IDW_PANE_HIDDEN_BASE, because AFX_IDW_PANE_FIRST
    // belongs to the shown view.
    const std::pair<int, int> hidden[] = {
        {LockedView, IDW_PANE_HIDDEN_BASE + LockedView},
        {RestrictedView, IDW_PANE_HIDDEN_BASE + RestrictedView},
        {FiltersView, IDW_PANE_HIDDEN_BASE + FiltersView},
    };
    for (auto [mode, paneId] : hidden) {
        if (m_views[mode] || !m_viewFactories[mode])
            continue;
        CCreateContext context;
        context.m_pCurrentDoc = doc;
        context.m_pNewViewClass = m_viewFactories[mode];
        CView* view = CreateView(&context, paneId);
        m_views[mode] = view;
        // Among the views made here, only the filters view gets its initial update at once, and it
        // gets it before it is hidden and the user list is reset.
        if (view && mode == FiltersView)
            view->OnInitialUpdate();
        if (view)
            view->hide();
        if (view && mode == FiltersView)
            ResetUserList();
    }
    UpdateTrustedUserLabel();
    // Runs at each call, not only when views were made, so a repeated CreateViews can show the box
    // again.
    if (!m_app.IsMonitorRunning())
        Msg(this, MB_ICONHAND | MB_OK, IDS_MONITOR_NOT_RUNNING);
    return 1;
}

// Shows the view of the given mode in the place of the active one. A mode out of range or without
// a view leaves everything as it is.
void CMainFrame::SwitchView(int mode)
{
    if (mode < 0 || mode >= kViewModeCount)
        return;
    CView* active = GetActiveView();
    // Choosing the current view again only brings it up and gives it the focus; menus, pane ids
    // and lists are not touched.
    if (mode == m_viewMode) {
        if (active) {
            active->show();
            active->setFocus();
            SetActiveView(active, true);
        }
        return;
    }
    CView* next = m_views[mode];
    // Before the views exist there is nothing to switch to.
    if (!next)
        return;
    // The filter popup is on the bar only with the filters view, so it is taken off just when that
    // view is left, not on a switch between two others.
    if (mode != FiltersView) {
        if (m_viewMode == FiltersView)
            ShowFilterMenu(false);
    } else {
        ShowFilterMenu(true);
    }
    QRect oldRect;
    // The old view must give up AFX_IDW_PANE_FIRST before the next one takes it below, since the
    // frame's layout finds the main pane by that id.
    if (active && active != next) {
        oldRect = active->geometry();
        active->hide();
        active->SetPaneId(IDW_PANE_HIDDEN_BASE + mode);
    }
    // Must be stored before the lists are refreshed, as RefreshListViews asks the frame for its
    // mode.
    m_viewMode = static_cast<::ViewMode>(mode);
    // The next view starts with the old one's rectangle. With no old view the rectangle is empty
    // and the later layout alone places it.
    if (!oldRect.isEmpty())
        next->setGeometry(oldRect);
    if (m_folderHost)
        m_folderHost->checks.RefreshListViews();
    next->SetPaneId(AFX_IDW_PANE_FIRST);
    next->show();
    SetActiveView(next, true);
    RecalcLayout(true);
}

// Going back adds kViewModeCount - 1 instead of subtracting 1, because % of a negative number is
// negative in C++: from 0, (0 + 3) % 4 gives 3.
void CMainFrame::CycleView(bool forward)
{
    // Forward 0, 1, 2, 3, 0; backward 0, 3, 2, 1, 0.
    SwitchView((m_viewMode + (forward ? 1 : kViewModeCount - 1)) % kViewModeCount);
}

// Puts the filter popup on the menu bar or takes it off. Calling it twice with the same value is
// harmless, since the popup is removed first in either case.
void CMainFrame::ShowFilterMenu(bool show)
{
    QMenuBar* bar = GetMenu();
    if (!bar)
        return;
    // The popup can be found by position only while it is on the bar, so the first call remembers
    // it with its title, and later calls use the stored menu.
    if (!m_filterMenu) {
        const auto actions = bar->actions();
        if (actions.size() <= kFilterMenuPosition || !actions[kFilterMenuPosition]->menu())
            return;
        m_filterTitle = actions[kFilterMenuPosition]->text();
        m_filterMenu = actions[kFilterMenuPosition]->menu();
    }
    QAction* popupAction = m_filterMenu->menuAction();
    // The popup is detached, never destroyed; it is on the bar at most once.
    bar->removeAction(popupAction);
    if (show) {
        // Read again after the removal, so the position counts without the popup. If the bar is
        // shorter than that, before is null and insertAction appends.
        const auto actions = bar->actions();
        QAction* before = actions.size() > kFilterMenuPosition ? actions[kFilterMenuPosition] : nullptr;
        bar->insertAction(before, popupAction);
        popupAction->setText(m_filterTitle);
    }
    bar->update();
}

void CMainFrame::LoadFrameAccelerators(int tableId)
{
    LoadAccelTable(0);
    LoadAccelTable(tableId);
}

void CMainFrame::UseEditAccelerators(bool editing)
{
    LoadFrameAccelerators(editing ? IDR_ACCEL_EDIT : IDR_MAINFRAME);
}

// The shown view gets the key first, so its accelerators win over the frame's; true ends the
// handling.
bool CMainFrame::PreTranslateMessage(QKeyEvent* key)
{
    if (CView* view = GetView(m_viewMode); view && view->TranslateViewAccelerator(key))
        return true;
    return CSMainFrame::PreTranslateMessage(key);
}

// The folder tree view's document counts whatever view is active, so the modified flag stays on
// one document. The active document is used only while there is no tree view.
CDocument* CMainFrame::GetAdminDoc() const
{
    if (CView* tree = m_views[FolderTreeView])
        return tree->GetDocument();
    return GetActiveDocument();
}

void CMainFrame::SetModified(bool modified)
{
    if (CDocument* doc = GetAdminDoc())
        doc->SetModifiedFlag(modified);
}

// Must run while the views, lists and settings are still alive, because it reads widths and view
// state from them.
void CMainFrame::PrepareClose()
{
    // The user bar frees its records here once it holds them.
    if (AppOpts* opts = Options(); opts && m_wndUserBar)
        opts->AdminOptions().Set(AO_USER_BAR_VISIBLE, m_wndUserBar->IsVisible());
    if (QComboBox* combo = GetUserCombo())
        combo->clear();
    // Rows point to nodes of the folder tree, so they are emptied before the tree can go. A list
    // that was never made is null and skipped.
    for (FolderRowList* list : {FolderRowList::LockedList(), FolderRowList::RestrictedList()})
        if (list)
            list->ClearRows();
    if (CAdminViewFilters* filters = GetFiltersView())
        filters->SaveColumnWidths();
    if (CAdminViewFolders* tree = GetFolderTreeView())
        tree->SaveViewState();
}

void CMainFrame::RunIdlePass() const
{
    if (CWinApp* app = m_app.WinApp())
        app->OnIdle(0);
}

uint16_t CMainFrame::GetCurrentUser() const
{
    return m_settings ? m_settings->m_users.GetCurrentUser() : 0;
}

// Replaces the settings and all that refers to them. Null is allowed and leaves the frame without
// checks, attribute commands and view factories.
void CMainFrame::SetSettings(std::shared_ptr<AdminSettings> settings)
{
    // Taken down from the top: the attribute commands refer to the checks and to the filters, and
    // the checks to the tree inside the settings. Replacing the settings first would leave both
    // with dangling references.
    m_attrs.reset();
    m_checks.reset();
    m_viewFactories = {};
    m_settings = std::move(settings);
    if (!m_settings)
        return;
    // Made once and kept across later settings, since the folder tree view holds a reference to
    // its host and would lose it if this were replaced.
    if (!m_folderHost)
        m_folderHost = std::make_unique<FolderFrameHost>(*this);
    m_checks = std::make_unique<FolderChecks>(m_settings->m_tree, m_folderHost->checks);
    m_attrs = std::make_unique<AttrCommands>(*m_checks, &m_settings->m_filters);
    // The other views show the settings: they are made only once the
    // settings are there.
    for (::ViewMode mode : {LockedView, RestrictedView})
        m_viewFactories[mode] = [this, mode] { return MakeListView(mode); };
    m_viewFactories[FiltersView] = [this] { return MakeFiltersView(); };
}

// Call only after SetSettings with real settings: both the settings and the folder host are used
// without a test. The view is made without a parent, so the caller takes it over.
CView* CMainFrame::MakeFolderTreeView()
{
    auto* view = new CAdminViewFolders(m_settings->m_tree, m_folderHost->tree);
    view->SetChecks(Checks());
    // The frame itself is the tree's attribute handler, so the tree's value commands come back to
    // SetAttr and its companions here.
    view->SetAttrs(this);
    return view;
}

CAdminViewFolders* CMainFrame::GetFolderTreeView() const
{
    return qobject_cast<CAdminViewFolders*>(GetView(FolderTreeView));
}

// The shown view decides whose selection counts: the tree's node, or the node of the selected row
// in the locked or restricted list. The filters view has no folder selection and gives null.
const FolderItemData* CMainFrame::GetSelectedItem(FolderNode** item) const
{
    FolderNode* node = nullptr;
    if (m_viewMode == FolderTreeView) {
        if (auto* view = qobject_cast<CAdminViewFolders*>(GetView(FolderTreeView))) {
            node = view->GetSelectedItem();
            // The root is no folder to set attributes on, so it counts as nothing selected.
            if (node && node == view->GetRootItem())
                node = nullptr;
        }
    } else if (m_viewMode == LockedView || m_viewMode == RestrictedView) {
        FolderRowList* list = m_viewMode == LockedView ? FolderRowList::LockedList() : FolderRowList::RestrictedList();
        const LockedRowData* row = list ? list->GetSelectedRowData() : nullptr;
        // A summary row stands for no single folder, so its node must not be handed out.
        if (row && !row->IsSummary())
            node = row->m_item;
    }
    if (item)
        *item = node;
    return FolderTree::GetItemData(node);
}

AttrCmdState CMainFrame::GetAttrCmdState(const AttrItemData* data, AttrHalf half, uint8_t value) const
{
    return m_attrs ? m_attrs->GetAttrCmdState(data, half, value) : AttrCmdState{};
}

// Without settings no value can be set, so the menu item or button is disabled instead of keeping
// its last state.
void CMainFrame::UpdateAttrCmdUI(CCmdUI* ui, const AttrItemData* data, AttrHalf half, uint8_t value) const
{
    if (m_attrs)
        m_attrs->UpdateAttrCmdUI(ui, data, half, value);
    else if (ui)
        ui->Enable(false);
}

uint8_t CMainFrame::ClampAttrValue(uint16_t user, const AttrItemData* data, AttrCommandArgs args) const
{
    return AttrCommands::ClampAttrValue(user, data, args);
}

bool CMainFrame::CanSetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args)
{
    return m_attrs && m_attrs->CanSetAttr(item, user, data, args);
}

bool CMainFrame::SetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args)
{
    return m_attrs && m_attrs->SetAttr(item, user, data, args);
}

int CMainFrame::ApplyLockPreset(FolderNode* item, const AttrItemData* data)
{
    return m_attrs ? m_attrs->ApplyLockPreset(item, data) : 1;
}

QString CMainFrame::GetAttrCaption(AttrHalf half, int capacity) const
{
    return AttrCommands::GetAttrCaption(half, GetCurrentUserName(), GetUserCount(), capacity);
}

void CMainFrame::BuildAttrMenu(const AttrItemData* data, IconMenu* menu, AttrHalf half) const
{
    ::BuildAttrMenu(data, GetCurrentUser(), menu, half);
}

// One user without settings matches GetUserNameById, which then knows only user 0.
int CMainFrame::GetUserCount() const
{
    return m_settings ? m_settings->m_users.GetUserCount() : 1;
}

UserRecord* CMainFrame::FindUser(uint16_t id) const
{
    return m_settings ? m_settings->m_users.FindUser(id) : nullptr;
}

// Before settings are there, the name of user 0 comes from a temporary UserList, and other ids
// fail with out unchanged.
bool CMainFrame::GetUserNameById(uint16_t id, QString& out, int capacity) const
{
    if (m_settings)
        return m_settings->m_users.GetUserNameById(id, out, capacity);
    if (id != 0)
        return false;
    UserList defaultOnly;
    return defaultOnly.GetUserNameById(0, out, capacity);
}

QString CMainFrame::GetCurrentUserName() const
{
    return m_settings ? m_settings->m_users.GetCurrentUserName() : QString();
}

// ---------------------------------------------------------------- rule files

bool CMainFrame::WithDataFilesBuild(const std::function<void(DataFilesBuild&)>& job)
{
    // Without services or settings the job is not called and the answer is false, so callers must
    // have a result ready for that case.
    const AdminAppServices* services = m_app.FrameServices();
    if (!services || !m_settings)
        return false;
    WinFs& fs = services->fs;
    // The host, the rule services and the build live only until this function returns; a job must
    // not keep the build it is given.
    FrameDataFilesHost host(*this, services->driver);
    RuleFileServices ruleServices(fs, services->startup.ProgramFolder());
    AdminSettings& s = *m_settings;
    DataFilesBuild build(fs, s.m_tree, s.m_filters, s.m_trusted, s.m_users, ruleServices, host);
    // The folder and the document path are set before the job runs, so each job starts from the
    // application's current values.
    build.SetWorkingFolder(m_app.WorkingFolder());
    build.SetDocumentPath(m_app.DocumentPath());
    job(build);
    return true;
}

// The save comes before the build and can stop it: when the user cancels, neither the stale flag
// nor the files are touched.
void CMainFrame::OnBuildDataFiles()
{
    CWinApp* app = m_app.WinApp();
    // A suspended build writes nothing, so the files stay as stale as the
    // flag says.
    if (!app || m_bBuildSuspended || !app->SaveAllModified())
        return;
    m_app.SetDataFilesStale(false);
    BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0);
}

DataFilesResult CMainFrame::BuildDataFiles(DataFilesScope scope, DataFilesWipe wipe, uint16_t user,
                                           const std::vector<uint16_t>* users)
{
    // Stays the result when WithDataFilesBuild does not run the job.
    DataFilesResult result = DataFilesResult::NoDocument;
    WithDataFilesBuild([&](DataFilesBuild& build) {
        // Placed inside the job, so the wait cursor appears only when a build takes place.
        CSWaitCursor wait;
        result = build.BuildDataFiles(scope, wipe, user, users);
    });
    return result;
}

bool CMainFrame::RebuildOutdatedDataFiles()
{
    WithDataFilesBuild([](DataFilesBuild& build) { build.RebuildOutdatedDataFiles(); });
    return true;
}

// Decides whether closing also unloads and lets the build do its last work. The result is true in
// each case, so it does not tell the caller to stop the exit.
bool CMainFrame::BeforeExitCheck()
{
    // Once the unload has been chosen it stays chosen; the keys are not asked again and a stored
    // argument is not overwritten.
    if (!m_bUnloadOnExit) {
        const AdminAppServices* services = m_app.FrameServices();
        const KeyStateService* keys = services ? services->keys : nullptr;
        // The keys are read at this moment, through the service if there is one. Ctrl+Alt gives an
        // unload, Ctrl+Alt+Shift an ordinary close.
        const Qt::KeyboardModifiers held = keys ? keys->QueryModifiers() : QGuiApplication::queryKeyboardModifiers();
        if (IsUnloadChord(held)) {
            m_bUnloadOnExit = true;
            m_unloadArgument = 0;
        }
    }
    CDocument* doc = GetAdminDoc();
    const bool modified = doc && doc->IsModified();
    // The second argument lets the build handle waiting messages while it works, so windows can
    // react during the exit.
    WithDataFilesBuild(
        [modified](DataFilesBuild& build) { build.BeforeExitCheck(modified, [] { PumpWaitingMessages(); }); });
    return true;
}

// ---------------------------------------------------------------- texts

QString CMainFrame::GetCommandText(int id)
{
    // The table is built once but holds text ids, not texts; the string is fetched at each call,
    // so no old language text is kept.
    static const std::map<int, int> texts = {
        {ID_RESUME, IDL_PROMPT_RESUME},
        {ID_PAUSE, IDL_PROMPT_PAUSE},
        {ID_APPLY_CHANGES, IDL_PROMPT_APPLY_CHANGES},
        {IDS_PROTECTION_OFF_PROMPT, IDL_PROMPT_PROTECTION_OFF},
        {IDS_PROTECTION_ON_PROMPT, IDL_PROMPT_PROTECTION_ON},
        {IDS_BUILDING_DATA_FILES, IDL_PROMPT_BUILDING_DATA_FILES},
        {ID_RESTRICT_SELECTED, IDL_PROMPT_RESTRICT_SELECTED},
        {ID_PROTECT_WIZARD, IDL_PROMPT_PROTECT_WIZARD},
        {ID_EMERGENCY_RECOVERY, IDL_PROMPT_EMERGENCY_RECOVERY},
        {ID_STEALTH_MODE, IDL_PROMPT_STEALTH_MODE},
        {ID_CHECK_UPDATES, IDL_PROMPT_CHECK_UPDATES},
        {ID_VIEW_LOCKED, IDL_PROMPT_VIEW_LOCKED},
        {ID_REMOVE_ALL, IDL_PROMPT_REMOVE_ALL},
        {ID_UNRESTRICT, IDL_PROMPT_UNRESTRICT},
        {ID_DEACTIVATE_EXIT, IDL_PROMPT_DEACTIVATE_EXIT},
        {ID_DISCARD_CHANGES, IDL_PROMPT_DISCARD_CHANGES},
        {ID_VIEW_RESTRICTED, IDL_PROMPT_VIEW_RESTRICTED},
        {ID_REMOVE_PASSWORDS, IDL_PROMPT_REMOVE_PASSWORDS},
        {ID_ADD_NETWORK_LOCATION, IDL_PROMPT_ADD_NETWORK_LOCATION},
        {ID_REMOVE_NETWORK_LOCATION, IDL_PROMPT_REMOVE_NETWORK_LOCATION},
        {ID_TRUSTED_USERS, IDL_PROMPT_TRUSTED_USERS},
        {ID_IMPROVE_TRANSLATION, IDL_PROMPT_IMPROVE_TRANSLATION},
        {ID_SETTINGS, IDL_PROMPT_SETTINGS},
        {ID_MASTER_PASSWORD, IDL_PROMPT_MASTER_PASSWORD},
        {ID_MODIFY_USER_LIST, IDL_PROMPT_MODIFY_USER_LIST},
        {ID_TRUSTED_PROGRAMS, IDL_PROMPT_TRUSTED_PROGRAMS},
        {ID_PASSWORD_PROTECT, IDL_PROMPT_PASSWORD_PROTECT},
        {ID_FILTER_NEW, IDL_PROMPT_FILTER_NEW},
        {ID_FILTER_RENAME, IDL_PROMPT_FILTER_RENAME},
        {ID_FILTER_DELETE, IDL_PROMPT_FILTER_DELETE},
        {ID_FILTER_PROPERTIES, IDL_PROMPT_FILTER_PROPERTIES},
        {ID_FILTER_MOVE_UP, IDL_PROMPT_FILTER_MOVE_UP},
        {ID_FILTER_MOVE_DOWN, IDL_PROMPT_FILTER_MOVE_DOWN},
        {ID_FILTER_RESET, IDL_PROMPT_FILTER_RESET},
        {ID_VIEW_FOLDER_TREE, IDL_PROMPT_VIEW_FOLDER_TREE},
        {ID_VIEW_FILTERS, IDL_PROMPT_VIEW_FILTERS},
        {ID_EXPAND_COMPACT, IDL_PROMPT_EXPAND_COMPACT},
        {ID_REFRESH_ALL, IDL_PROMPT_REFRESH_ALL},
        {ID_RESTORE_MESSAGES, IDL_PROMPT_RESTORE_MESSAGES},
        {ID_WEB_SITE, IDL_PROMPT_WEB_SITE},
        {ID_SUPPORT, IDL_PROMPT_SUPPORT},
        {ID_GO_TO_SPECIAL_FOLDER, IDL_PROMPT_GO_TO_SPECIAL_FOLDER},
        {ID_APP_ABOUT, IDL_PROMPT_APP_ABOUT},
        {ID_APP_EXIT, IDL_PROMPT_APP_EXIT},
        {ID_HELP_FINDER, IDL_PROMPT_HELP_FINDER},
        {ID_VIEW_TOOLBAR, IDL_PROMPT_VIEW_TOOLBAR},
        {ID_VIEW_STATUS_BAR, IDL_PROMPT_VIEW_STATUS_BAR},
        {ID_USER_BAR, IDL_PROMPT_USER_BAR},
        {ID_VIEW_BAR, IDL_PROMPT_VIEW_BAR},
    };
    auto it = texts.find(id);
    // An unknown id gives a null string, which OnNotify uses to tell it from a command in the
    // table.
    return it == texts.end() ? QString() : GetLangString(it->second);
}

// Rewrites the id in steps and then looks up the text; ids outside the table of GetCommandText go
// to the base class.
QString CMainFrame::GetMessageString(int id) const
{
    if (m_viewMode == FiltersView) {
        // Commands that do not apply to filters map to the idle message. This must come before the
        // idle test below: with protection on, ID_TOGGLE_HIDDEN becomes AFX_IDS_IDLEMESSAGE and
        // then IDS_PROTECTION_ON_PROMPT.
        static const std::map<int, int> filterForms = {
            {ID_ACCESS_DEFAULT, ID_ACCESS_DEFAULT_FILTER},
            {ID_ACCESS_FULL, ID_ACCESS_FULL_FILTER},
            {ID_ACCESS_READ_ONLY, ID_ACCESS_READ_ONLY_FILTER},
            {ID_ACCESS_NONE, ID_ACCESS_NONE_FILTER},
            {ID_TOGGLE_FULL_ACCESS, ID_TOGGLE_FULL_ACCESS_FILTER},
            {ID_TOGGLE_READ_ONLY, ID_TOGGLE_READ_ONLY_FILTER},
            {ID_TOGGLE_NO_ACCESS, ID_TOGGLE_NO_ACCESS_FILTER},
            {ID_TOGGLE_VISIBLE, AFX_IDS_IDLEMESSAGE},
            {ID_TOGGLE_EMPTY, AFX_IDS_IDLEMESSAGE},
            {ID_TOGGLE_HIDDEN, AFX_IDS_IDLEMESSAGE},
            {ID_PASSWORD_PROTECT, AFX_IDS_IDLEMESSAGE},
        };
        if (auto it = filterForms.find(id); it != filterForms.end())
            id = it->second;
    }
    const bool on = m_app.IsProtectionOn();
    if (id == AFX_IDS_IDLEMESSAGE)
        id = on ? IDS_PROTECTION_ON_PROMPT : IDS_PROTECTION_OFF_PROMPT;
    if (id == ID_TOGGLE_PROTECTION)
        id = on ? ID_RESUME : ID_PAUSE;
    const QString text = GetCommandText(id);
    return text.isEmpty() ? CSMainFrame::GetMessageString(id) : text;
}

// The result counts only when the application says it handled the code; otherwise the sender gets
// 0.
qintptr CMainFrame::OnCompanyMessage(quintptr code, qintptr data)
{
    qintptr result = 0;
    return m_app.OnCompanyMessage(code, data, &result) ? result : 0;
}

// Refuses the end of the session in each case. The warning is posted, not shown here, so the
// answer is not held up by an open box.
bool CMainFrame::OnQueryEndSession()
{
    if (CSMainFrame::OnQueryEndSession())
        PostCommand(this, ID_SHOW_WARNING);
    return false;
}

// OnQueryEndSession runs first, so the warning can be posted even when no interaction is allowed.
// Qt permits cancelling only after allowsInteraction agrees, and release then gives the
// interaction back.
void CMainFrame::OnSessionCommitData(QSessionManager& manager)
{
    if (!OnQueryEndSession() && manager.allowsInteraction()) {
        manager.cancel();
        manager.release();
    }
}

void CMainFrame::OnShowWarning()
{
    raise();
    activateWindow();
    Msg(this, MB_ICONEXCLAMATION | MB_OK, IDL_END_SESSION_WARNING);
}

void CMainFrame::OnIdleUpdateCmdUI()
{
    // A new, opened or refreshed configuration shows its users.
    SyncUserCombo();
    m_wndTitleBar.OnIdleUpdate(this, false);
    CSMainFrame::OnIdleUpdateCmdUI();
}

void CMainFrame::OnInitMenuPopup(QMenu* popup)
{
    // The bars popup keeps the check marks it was built with.
    if (m_bTrackingBarsMenu)
        return;
    CSMainFrame::OnInitMenuPopup(popup);
    // The menu resource has the view bar item even when that bar is not used. It is deleted the
    // first time a popup containing it opens, and the flag then ends the search for good.
    if (!m_bViewBarItemRemoved && popup && !ShouldUseViewBar()) {
        for (QAction* a : popup->actions()) {
            if (ActionCommandId(a) == ID_VIEW_BAR) {
                delete a;
                m_bViewBarItemRemoved = true;
                break;
            }
        }
    }
}

QWidget* CMainFrame::UserCombo() const
{
    return GetDlgItem(this, IDC_USER_COMBO);
}

void CMainFrame::OnSwitchFocus()
{
    QWidget* combo = UserCombo();
    QWidget* focus = QApplication::focusWidget();
    CView* view = GetView(m_viewMode);
    // Moves the focus between the user list and the current view. The view gets it when the list
    // has it, when nothing has it, or when the list is missing or hidden.
    if (!focus || focus == combo || !combo || !combo->isVisible()) {
        if (view)
            view->setFocus();
    } else if (combo) {
        combo->setFocus();
    }
}

// ---------------------------------------------------------------- bars

AppOpts* CMainFrame::Options() const
{
    return m_app.Options();
}

WinFs* CMainFrame::FileSystem() const
{
    const AdminAppServices* services = m_app.FrameServices();
    return services ? &services->fs : nullptr;
}

// The order counts: the view bar gets its buttons and texts before the sizes are worked out, and
// the main toolbar's texts come after its layout. False, from a failed user bar, makes OnCreate
// fail.
bool CMainFrame::CreateBars()
{
    // The main toolbar; its creation result is not checked.
    m_wndToolBar = new CMainTB(this);
    m_wndToolBar->Create(this, true, CBRS_TOP, AFX_IDW_TOOLBAR);
    m_wndToolBar->m_customHelpId = IDH_MAIN_TOOLBAR;
    m_wndToolBar->SetStyle(m_wndToolBar->GetStyle() | TBSTYLE_LIST | 0x0010);
    m_wndToolBar->SetBarStyle(m_wndToolBar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndToolBar->SetFlatStyle(true);
    m_wndToolBar->setWindowTitle(LoadString(IDS_TOOLBAR_TITLE));

    if (ShouldUseViewBar()) {
        m_wndViewBar = new CViewBar(this);
        m_wndViewBar->Create(this, true, CBRS_LEFT, ID_VIEW_BAR);
        m_wndViewBar->SetStyle(m_wndViewBar->GetStyle() | TBSTYLE_LIST | 0x0010);
        // The images go in before the buttons, because the toolbar resource brings no bitmap of
        // its own.
        CAdminApp::LoadToolbarImages(m_wndViewBar, IDR_VIEW_BAR);
        LoadViewBarResource(m_wndViewBar, IDR_VIEW_BAR);
        m_wndViewBar->SetBarStyle(m_wndViewBar->GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
        static const std::map<int, int> labels = {{ID_VIEW_LOCKED, IDL_BAR_VIEW_LOCKED},
                                                  {ID_VIEW_RESTRICTED, IDL_BAR_VIEW_RESTRICTED},
                                                  {ID_VIEW_FOLDER_TREE, IDL_BAR_VIEW_FOLDER_TREE},
                                                  {ID_VIEW_FILTERS, IDL_BAR_VIEW_FILTERS}};
        for (int i = 0; i < m_wndViewBar->GetCount(); ++i) {
            if (m_wndViewBar->GetButtonStyle(i) & TBSTYLE_SEP)
                continue;
            m_wndViewBar->SetButtonStyle(i, m_wndViewBar->GetButtonStyle(i) | BTNS_SHOWTEXT);
            if (auto it = labels.find(m_wndViewBar->GetItemID(i)); it != labels.end())
                m_wndViewBar->SetButtonText(i, GetLangString(it->second));
        }
    }

    // Measures the view bar's texts set above and lays out the main toolbar, whose buttons
    // SetMainToolBarTexts then labels.
    CAdminApp::SetupMainToolbar(*this, true);
    SetMainToolBarTexts();

    m_wndUserBar = new CUserListBar(this);
    if (!m_wndUserBar->Create(this, UserBarTemplate(), CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_HIDE_INPLACE,
                              ID_USER_BAR))
        return false;
    m_wndUserBar->setWindowTitle(LoadString(IDS_USER_BAR_TITLE));
    SetWindowTextFmt(GetDlgItem(m_wndUserBar->Body(), IDC_USER_LABEL), GetLangString(IDL_USER_LABEL));
    SetWindowTextFmt(GetDlgItem(m_wndUserBar->Body(), IDC_TRUSTED_LABEL), GetLangString(IDL_TRUSTED_USER_LABEL));
    // The bar is created first and hidden afterwards if it was hidden when PrepareClose last
    // stored the option. Without options it stays visible.
    if (AppOpts* opts = Options(); opts && !opts->AdminOptions().Get(AO_USER_BAR_VISIBLE))
        ShowControlBar(m_wndUserBar, false);
    ConnectUserBar();
    FillUserCombo();
    return true;
}

bool CMainFrame::LoadViewBarResource(FrameBar* bar, int id)
{
    if (!bar)
        return false;
    // LoadToolBar finds the buttons by resource id, so the resource has to be registered before
    // it.
    RegisterViewBarResource();
    bar->m_toolbarResourceId = id;
    // There is no bitmap of that id: the buttons and sizes are set, and the
    // images come from the icons already given to the bar.
    bar->LoadToolBar(id);
    return true;
}

void CMainFrame::SetMainToolBarTexts()
{
    if (!m_wndToolBar)
        return;
    static const std::map<int, int> labels = {{ID_RESUME, IDL_BAR_RESUME},
                                              {ID_PAUSE, IDL_BAR_PAUSE},
                                              {ID_APPLY_CHANGES, IDL_BAR_APPLY_CHANGES},
                                              {ID_PROTECT_WIZARD, IDL_BAR_PROTECT_WIZARD},
                                              {ID_PASSWORD_PROTECT, IDL_BAR_PASSWORD_PROTECT},
                                              {ID_RESTRICT_SELECTED, IDL_BAR_RESTRICT_SELECTED},
                                              {ID_SETTINGS, IDL_BAR_SETTINGS}};
    for (int i = 0; i < m_wndToolBar->GetCount(); ++i) {
        const int id = m_wndToolBar->GetItemID(i);
        // Separators and places without a command take no label and must not get the show-text
        // style.
        if ((m_wndToolBar->GetButtonStyle(i) & TBSTYLE_SEP) || id == 0)
            continue;
        m_wndToolBar->SetButtonStyle(i, m_wndToolBar->GetButtonStyle(i) | BTNS_SHOWTEXT);
        if (auto it = labels.find(id); it != labels.end())
            m_wndToolBar->SetButtonText(i, GetLangString(it->second));
    }
}

// Adds the bar toggles to a new menu or below items already there; the separator is added only in
// the second case, so a menu never starts with one.
void CMainFrame::AppendBarsMenu(CSMenu* menu)
{
    if (!menu)
        return;
    if (!menu->IsReady())
        menu->CreatePopup();
    else if (menu->GetCount() > 0)
        menu->AppendSeparator();
    // The items and texts of the View menu's bar toggles.
    auto add = [&](int id) {
        CControlBar* bar = GetControlBar(id);
        // A bar that was not created shows as unchecked.
        menu->AppendItem(id, GetLangString(MainMenuItemTextId(id)), bar && bar->IsVisible() ? MF_CHECKED : 0);
    };
    add(ID_VIEW_TOOLBAR);
    add(ID_VIEW_STATUS_BAR);
    if (ShouldUseViewBar())
        add(ID_VIEW_BAR);
    add(ID_USER_BAR);
}

void CMainFrame::TrackBarsMenu(const QPoint& globalPos)
{
    CSMenu menu;
    AppendBarsMenu(&menu);
    // Set only while the popup is open, to make OnInitMenuPopup return early; it must be cleared
    // again or later menus would no longer be updated.
    m_bTrackingBarsMenu = true;
    const int id = TrackPopupMenu(menu.GetMenu(), globalPos);
    m_bTrackingBarsMenu = false;
    if (id != 0)
        PostCommand(this, id);
}

void CMainFrame::TrackBarPopup(CSMenu& menu, const QPoint& globalPos)
{
    // The frame is the owner: the items' update handlers run as the popup
    // opens.
    const int id = TrackPopupMenu(menu.GetMenu(), globalPos);
    // 0 means the popup was closed without a choice. The mask leaves the 16 bits of a command id.
    if (id != 0)
        PostCommand(this, id & 0xFFFF);
}

bool CMainFrame::OnToggleUserBar()
{
    const bool result = OnBarCheck(ID_USER_BAR);
    UpdateTrustedUserLabel();
    return result;
}

// Trust is looked up by the current user's name, not the id. Without settings no one is trusted
// and the label is hidden.
void CMainFrame::UpdateTrustedUserLabel()
{
    if (!m_wndUserBar)
        return;
    const bool trusted = m_settings && m_settings->m_trusted.IsTrustedUser(m_settings->m_users.GetCurrentUserName());
    m_wndUserBar->ShowTrustedLabel(trusted);
}

// Tooltips use the same texts as the status prompts. isNull is tested so that only ids outside the
// table go on to the base class.
bool CMainFrame::OnNotify(NMTTDISPINFO* info)
{
    if (info && info->code == TTN_NEEDTEXTW) {
        const QString text = GetCommandText(static_cast<int>(info->idFrom));
        if (!text.isNull()) {
            SetToolTipText(info, text);
            return true;
        }
    }
    return CSMainFrame::OnNotify(info);
}
