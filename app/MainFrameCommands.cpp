// The main frame's commands beyond the views, bars and lists: the password
// and unrestrict commands on the selection, stealth mode, emergency
// recovery, help, the maker's web site, deactivate-and-exit, the network
// locations of the folder tree and the names dropped on the window.
#include "app/MainFrame.h"

#include "app/AdminApp.h"
#include "app/StartupServices.h"
#include "controls/HelpService.h"
#include "dialogs/DlgStealth.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "model/FolderChecks.h"
#include "model/ProtectionWizard.h"
#include "model/StealthMode.h"
#include "platform/DriverSim.h"
#include "platform/HostWinFs.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/WinPath.h"
#include "views/AdminViewFolders.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace {
constexpr unsigned kLockWizardFlags = 192;
constexpr unsigned kLockFromRootMask = 193;
} // namespace

void CMainFrame::InitFrameCommands()
{
    setAcceptDrops(true);
    AddCommand(ID_PASSWORD_PROTECT, [this] { OnPasswordProtect(); });
    AddUpdate(ID_PASSWORD_PROTECT, [this](CCmdUI& ui) { OnUpdatePasswordProtect(ui); });
    AddCommand(ID_REMOVE_PASSWORDS, [this] { OnRemovePasswords(); });
    AddUpdate(ID_REMOVE_PASSWORDS, [this](CCmdUI& ui) { OnUpdateRemovePasswords(ui); });
    AddCommand(ID_UNRESTRICT, [this] { OnUnrestrict(); });
    AddUpdate(ID_UNRESTRICT, [this](CCmdUI& ui) { OnUpdateUnrestrict(ui); });
    AddCommand(ID_STEALTH_MODE, [this] { OnStealthMode(); });
    AddCommand(ID_EMERGENCY_RECOVERY,
               [this] { m_app.ShowServiceNotAvailable(this, QStringLiteral("DoMakeERU"), IDS_FEATURE_RECOVERY_DISK); });
    AddCommand(ID_WEB_SITE,
               [this] { m_app.ShowServiceNotAvailable(this, QStringLiteral("DoHomePage"), IDS_FEATURE_WEB_SITE); });
    // The help file's start page, whichever help command asked.
    for (int id : {ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP}) {
        AddCommand(id, [this] {
            if (CWinApp* app = m_app.WinApp())
                app->WinHelp(0, HELP_CONTEXT);
        });
    }
    AddCommand(ID_DEACTIVATE_EXIT, [this] { OnDeactivateAndExit(); });
    // The network locations act on the folder tree's own selection, whatever
    // view shows; the special-folder jump brings the folder tree up itself.
    for (int id : {ID_ADD_NETWORK_LOCATION, ID_REMOVE_NETWORK_LOCATION, ID_GO_TO_SPECIAL_FOLDER}) {
        AddCommandEx(id, [this, id] {
            CView* tree = GetView(FolderTreeView);
            return tree && tree != GetActiveView() && tree->OnCmdMsg(id, CmdCall::Run, nullptr);
        });
        AddUpdate(id, [this, id](CCmdUI& ui) {
            // Reached with the tree active too, for a command without an
            // update handler of its own there.
            CView* tree = GetView(FolderTreeView);
            if (!tree) {
                ui.Enable(false);
                return;
            }
            if (!tree->OnCmdMsg(id, CmdCall::Update, &ui))
                ui.Enable(tree->OnCmdMsg(id, CmdCall::Probe, nullptr));
        });
    }
}

// ---------------------------------------------------------------- the selection's commands

const FolderItemData* CMainFrame::GetSelectedItemForUnrestrict(FolderNode** item) const
{
    if (m_viewMode == RestrictedView || m_viewMode == FolderTreeView)
        return GetSelectedItem(item);
    if (item)
        *item = nullptr;
    return nullptr;
}

namespace {
// The item that password-protect acts on: a file counts as none.
const FolderItemData* LockableItem(const CMainFrame& frame, FolderNode** item)
{
    *item = nullptr;
    if (frame.ViewMode() == CMainFrame::FiltersView)
        return nullptr;
    const FolderItemData* data = frame.GetSelectedItem(item);
    if (data && data->IsFile()) {
        *item = nullptr;
        return nullptr;
    }
    return data;
}

// The item that remove-passwords acts on: the locked list's or the tree's.
const FolderItemData* ItemWithPasswords(const CMainFrame& frame, FolderNode** item)
{
    *item = nullptr;
    const int mode = frame.ViewMode();
    if (mode != CMainFrame::LockedView && mode != CMainFrame::FolderTreeView)
        return nullptr;
    return frame.GetSelectedItem(item);
}
} // namespace

void CMainFrame::OnUpdatePasswordProtect(CCmdUI& ui)
{
    FolderNode* item = nullptr;
    // In the locked list without a row the command starts the wizard.
    ui.Enable(LockableItem(*this, &item) != nullptr || m_viewMode == LockedView);
}

void CMainFrame::OnPasswordProtect()
{
    FolderNode* item = nullptr;
    const FolderItemData* data = LockableItem(*this, &item);
    if (!data) {
        if (m_viewMode == LockedView) {
            WizardRequest request;
            request.parent = this;
            request.mask = kLockFromRootMask;
            request.item = m_settings ? m_settings->m_tree.GetRootItem() : nullptr;
            GetProtectionWizardService()->RunProtectionWizard(request);
        }
        return;
    }
    if (m_checks)
        m_checks->LockItem(item, data, -1, kLockWizardFlags);
}

void CMainFrame::OnUpdateRemovePasswords(CCmdUI& ui)
{
    FolderNode* item = nullptr;
    const FolderItemData* data = ItemWithPasswords(*this, &item);
    ui.Enable(data && data->HasPasswords());
}

void CMainFrame::OnRemovePasswords()
{
    FolderNode* item = nullptr;
    const FolderItemData* data = ItemWithPasswords(*this, &item);
    if (!data || !data->HasPasswords() || !m_checks)
        return;
    if (Msg(this, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, IDL_REMOVE_PASSWORDS_QUESTION) == IDOK)
        m_checks->ResetItem(item, data);
}

void CMainFrame::OnUpdateUnrestrict(CCmdUI& ui)
{
    const FolderItemData* data = GetSelectedItemForUnrestrict();
    ui.Enable(data && !data->HasPasswords() && !data->IsEmpty());
}

void CMainFrame::OnUnrestrict()
{
    FolderNode* item = nullptr;
    const FolderItemData* data = GetSelectedItemForUnrestrict(&item);
    if (!data || !m_checks)
        return;
    const int question = data->HasPasswords() ? IDL_UNRESTRICT_LOCKED_QUESTION : IDL_UNRESTRICT_QUESTION;
    if (Msg(this, MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2, question) == IDOK)
        m_checks->ResetItem(item, data);
}

// ---------------------------------------------------------------- stealth mode

void CMainFrame::OnStealthMode()
{
    const AdminAppServices* services = m_app.FrameServices();
    if (!services || !m_settings || !m_attrs)
        return;
    StartupServices& s = services->startup;
    WinFs& fs = services->fs;
    StealthTraceSources sources;
    sources.homeFolder = s.GetHomeDir();
    sources.documentFolder = s.GetDefaultFolderForQVA();
    services->driver.WorkingFolder(0, &sources.workingFolder);
    const QStringList traces = BuildStealthTraceList(fs, sources);

    s.Record(QStringLiteral("DoStealthDlg"), traces);
    DlgStealth dlg(traces, true, this);
    if (dlg.DoModal() != IDOK)
        return;
    const bool hide = dlg.m_bHide;
    if (hide && m_app.ShowAdvisorMessage(IDL_STEALTH_QUESTION, 5, 1) == 0)
        return;
    // The folder tree and the Default user, and they stay so.
    SwitchView(FolderTreeView);
    SelectUser(0);
    CAdminViewFolders* view = GetFolderTreeView();
    ApplyStealth(m_settings->m_tree, *this, fs, traces, hide, [view](FolderNode* item) {
        if (view)
            view->SelectItem(item, false);
    });
    s.Record(QStringLiteral("UpdateStealthUninstallInfo"), {hide ? QStringLiteral("1") : QStringLiteral("0")});
    if (CWinApp* app = m_app.WinApp())
        app->RunIdleLoop();
}

// ---------------------------------------------------------------- deactivate and exit

void CMainFrame::OnDeactivateAndExit()
{
    m_bUnloadOnExit = true;
    m_unloadArgument = 1;
    CWinApp* app = m_app.WinApp();
    if (!app) {
        PostCommand(this, ID_APP_EXIT);
        return;
    }
    QPointer<CMainFrame> self(this);
    // Posted, as the exit command would be. A close refused before the exit
    // decision (a failed save, a No) leaves the program open: a later plain
    // close then asks about the protection rather than unloading it.
    QTimer::singleShot(0, app, [self, host = &m_app] {
        if (!self)
            return;
        RunCommand(*self, ID_APP_EXIT);
        if (self && !host->LastExitClosed()) {
            self->m_bUnloadOnExit = false;
            self->m_unloadArgument = 1;
        }
    });
}

// ---------------------------------------------------------------- drops

int CMainFrame::OnDropFile(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return 0;
    if (urls.size() > 1)
        return Msg(this, MB_ICONINFORMATION | MB_OK, IDS_DROP_ONE_ITEM);
    const QString hostName = urls.first().isLocalFile() ? urls.first().toLocalFile() : urls.first().toString();
    const auto* hostFs = dynamic_cast<const HostWinFs*>(FileSystem());
    const QString name =
        hostFs && urls.first().isLocalFile() ? WindowsPathOfHost(hostFs->Mapping(), hostName) : QString();
    // A name cut to the path limit could name another folder; one outside
    // every drive has no Windows path at all.
    if (name.isEmpty() || name.size() > MAX_PATH - 1)
        return MsgFmt(this, MB_ICONEXCLAMATION | MB_OK, IDS_DROP_NOT_USABLE, {name.isEmpty() ? hostName : name});
    WizardRequest request;
    request.parent = this;
    request.mask = 255;
    request.path = name;
    return GetProtectionWizardService()->RunProtectionWizard(request) ? 1 : 0;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    e->acceptProposedAction();
    OnDropFile(urls);
}
