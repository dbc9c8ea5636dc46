// The application's commands: pause and resume, apply, discard and remove
// all, open, lock all, settings, master password, the Windows tools, the
// wizard, the informational commands and About.
#include "app/AdminApp.h"

#include "app/FileDialogService.h"
#include "app/KeyStateService.h"
#include "app/MainFrame.h"
#include "app/StartupServices.h"
#include "controls/WaitCursor.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/DlgSettings.h"
#include "model/AdminSettings.h"
#include "model/CAdminDoc.h"
#include "model/DocHosts.h"
#include "model/MasterPasswordService.h"
#include "model/ProtectionWizard.h"
#include "model/SettingsValues.h"
#include "platform/Advisor.h"
#include "platform/DriverSim.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"
#include "views/AdminViewFolders.h"

#include <QGuiApplication>

namespace {

bool IsDocumentModified(const CAdminApp& app)
{
    const CDocument* doc = app.GetDocument();
    return doc && doc->IsModified();
}

// The skip-once flag of the document's save is cleared on every way out of
// Discard.
class SkipFlagReset {
public:
    SkipFlagReset() = default;
    ~SkipFlagReset()
    {
        if (CAdminDoc* doc = CAdminDoc::Instance())
            doc->m_bSkipNextSave = false;
    }
    SkipFlagReset(const SkipFlagReset&) = delete;
    SkipFlagReset& operator=(const SkipFlagReset&) = delete;
};

void SkipNextSave()
{
    if (CAdminDoc* doc = CAdminDoc::Instance())
        doc->m_bSkipNextSave = true;
}

} // namespace

void CAdminApp::InitAppCommands()
{
    AddCommand(ID_TOGGLE_PROTECTION, [this] { ToggleProtection(); });
    AddUpdate(ID_TOGGLE_PROTECTION, [this](CCmdUI& ui) {
        if (!ui.m_pMenu)
            ui.SetCheck(m_bProtectionOn ? 1 : 0);
        ui.SetText(GetLangString(m_bProtectionOn ? IDL_PAUSE_PROTECTION : IDL_RESUME_PROTECTION));
    });
    AddCommand(ID_RESUME, [this] {
        if (!m_bProtectionOn)
            ToggleProtection();
    });
    AddUpdate(ID_RESUME, [this](CCmdUI& ui) { ui.SetCheck(m_bProtectionOn ? 1 : 0); });
    AddCommand(ID_PAUSE, [this] {
        if (m_bProtectionOn)
            ToggleProtection();
    });
    AddUpdate(ID_PAUSE, [this](CCmdUI& ui) { ui.SetCheck(m_bProtectionOn ? 0 : 1); });
    AddCommand(ID_APPLY_CHANGES, [this] {
        if (CFrameWnd* frame = GetMainWnd())
            PostCommand(frame, ID_FILE_SAVE);
    });
    AddUpdate(ID_APPLY_CHANGES, [this](CCmdUI& ui) { ui.Enable(IsDocumentModified(*this)); });
    AddCommand(ID_DISCARD_CHANGES, [this] { OnDiscardChanges(); });
    AddUpdate(ID_DISCARD_CHANGES, [this](CCmdUI& ui) { ui.Enable(IsDocumentModified(*this)); });
    AddCommand(ID_REMOVE_ALL, [this] { OnRemoveAllRestrictions(); });
    AddCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    AddCommand(ID_LOCK_ALL, [this] { OnLockAll(); });
    AddUpdate(ID_LOCK_ALL, [this](CCmdUI& ui) { ui.Enable(m_bProtectionOn); });
    AddCommand(ID_CHECK_UPDATES, [this] {
        ShowServiceNotAvailable(MainFrame(), QStringLiteral("DoCheckForUpdates"), IDS_FEATURE_CHECK_UPDATES);
    });
    AddCommand(ID_SETTINGS, [this] { OnSettings(); });
    AddCommand(ID_MASTER_PASSWORD, [this] { OnMasterPassword(); });
    AddCommand(ID_TOOL_POLICY_EDITOR, [this] { RunWindowsTool(1); });
    AddCommand(ID_TOOL_REGISTRY_EDITOR, [this] { RunWindowsTool(2); });
    AddCommand(ID_TOOL_CONTROL_PANEL, [this] { RunWindowsTool(3); });
    AddCommand(ID_TOOL_EXPLORER, [this] { RunWindowsTool(4); });
    AddCommand(ID_RESTORE_MESSAGES, [this] { OnRestoreHiddenMessages(); });
    AddCommand(ID_PROTECT_WIZARD, [this] { OnProtectWithWizard(false); });
    AddCommand(ID_PROTECT_SELECTED_WIZARD, [this] { OnProtectWithWizard(true); });
    AddCommand(ID_SUPPORT,
               [this] { ShowServiceNotAvailable(MainFrame(), QStringLiteral("DoSupport"), IDS_FEATURE_SUPPORT); });
    AddCommand(ID_IMPROVE_TRANSLATION, [this] {
        ShowServiceNotAvailable(MainFrame(), QStringLiteral("GoOnline_ImproveTranslation"), IDS_FEATURE_TRANSLATION);
    });
    AddCommand(ID_APP_ABOUT, [this] { OnAbout(); });
    AddUpdate(ID_APP_ABOUT, [this](CCmdUI& ui) { ui.SetCheck(m_services.startup.IsSplashShown() ? 1 : 0); });
}

// ---------------------------------------------------------------- pause and resume

bool CAdminApp::ToggleProtection()
{
    DriverSim& driver = m_services.driver;
    const bool before = m_bProtectionOn = Logged("IsEnabledProtection", driver.IsEnabledProtection());
    CMainFrame* frame = MainFrame();
    if (!before) {
        // Resuming goes through the save: the configuration and the rule
        // files are brought up to date before the driver gets them.
        if (CDocument* doc = GetDocument(); doc && !doc->GetPathName().isEmpty())
            SetDocPath(doc->GetPathName());
        if (!CheckCriticalFolders())
            return false;
        const QString defaultRules = MakePath(m_workingFolder, QStringLiteral("Default.QVD"));
        if ((!m_services.fs.FileExists(defaultRules) || m_bDataFilesStale) && frame)
            frame->SetModified(true);
        if (!SaveAllModified())
            return false;
        if (frame && !frame->BeforeExitCheck())
            return false;
    }
    SetProtection(!before);
    if (m_bProtectionOn)
        Logged("ProcessCtxMenu", driver.ProcessCtxMenu(1, m_opts.ProtectionOptions().Get(PO_SHELL_COMMANDS)));
    if (m_bProtectionOn == before)
        return false;
    SetStatusTextById(m_bProtectionOn ? IDS_PROTECTION_ON_PROMPT : IDS_PROTECTION_OFF_PROMPT);
    return true;
}

// ---------------------------------------------------------------- discard and remove all

void CAdminApp::OnDiscardChanges()
{
    if (MsgById(MainFrame(), MB_YESNO | MB_ICONQUESTION, IDL_DISCARD_QUESTION) != IDYES)
        return;
    ReadDocumentAnew(m_docPath);
}

bool CAdminApp::ReadDocumentAnew(const QString& path)
{
    CMainFrame* frame = MainFrame();
    CSWaitCursor wait;
    // No rule-file build while the configuration is replaced and read back.
    CAdminDoc* doc = CAdminDoc::Instance();
    DocBuildSuspension suspended(doc ? doc->Hosts().App() : DocHosts().App());
    SkipFlagReset skipReset;
    const ViewMode savedMode = frame ? frame->ViewMode() : FolderTreeView;
    if (frame)
        frame->SwitchView(CMainFrame::FolderTreeView);
    CAdminViewFolders* tree = GetFoldersView();
    const QString selected = tree ? tree->GetSelectedPath() : QString();
    // The framework's new document replaces the changes without saving them,
    // then the file is read.
    SkipNextSave();
    CWinApp::OnFileNew();
    SkipNextSave();
    const bool opened = OpenDocumentFile(path) != nullptr;
    tree = GetFoldersView();
    if (tree && !selected.isEmpty())
        tree->SelectPath(selected, false);
    if (frame && frame->ViewMode() != savedMode)
        frame->SwitchView(savedMode);
    return opened;
}

void CAdminApp::OnRemoveAllRestrictions()
{
    CMainFrame* frame = MainFrame();
    if (MsgById(frame, MB_YESNO | MB_ICONQUESTION, IDL_REMOVE_ALL_QUESTION) != IDYES)
        return;
    CSWaitCursor wait;
    // Paused first, and left paused.
    if (m_bProtectionOn)
        ToggleProtection();
    if (CAdminDoc* doc = CAdminDoc::Instance())
        doc->DeleteDocumentFiles();
    const ViewMode savedMode = frame ? frame->ViewMode() : FolderTreeView;
    SetDataFilesStale(true);
    // The file is gone: a new, empty configuration is written in its place,
    // and its save builds the rule files.
    OpenDefaultDocument(frame);
    Logged("ClearAllUnlockExe", m_services.driver.ClearAllUnlockExe(frame));
    if (frame)
        frame->SwitchView(savedMode);
}

// ---------------------------------------------------------------- open, lock all, password

void CAdminApp::OnFileOpen()
{
    QString name = m_docPath;
    if (name.isEmpty())
        name = AppendBackSlash(m_services.startup.GetDefaultFolderForQVA()) + QStringLiteral("*.QV");
    FileDialogService* dialogs = m_services.fileDialogs;
    const QString chosen = dialogs ? dialogs->GetOpenFileName(MainFrame(), name) : QString();
    if (chosen.isEmpty())
        return;
    CAdminDoc* doc = CAdminDoc::Instance();
    if (!doc) {
        OpenDocumentFile(chosen);
        return;
    }
    // The configuration opened becomes the current one, kept in the default
    // document: the file every start reads.
    const QString current = GetDefaultDocPath();
    const bool reopeningAsSaved = !doc->IsModified() && PathEquals(chosen, current);
    // Read before the current configuration is saved: that save turns the
    // document file into its backup copy, which may be the file chosen.
    doc->ReadAheadForOpen(chosen);
    if (!doc->SaveModified()) {
        doc->DropReadAhead();
        return; // nothing opened over changes that could not be saved
    }
    // Read into a new configuration, so that nothing of the one in the
    // window mixes with it.
    const bool opened = ReadDocumentAnew(chosen);
    doc->DropReadAhead();
    SetDocPath(current);
    if (!opened) {
        // Whatever a failed load left in the window goes: the configuration
        // just saved is read again.
        ReadDocumentAnew(current);
        return;
    }
    doc->SetPathName(current);
    if (reopeningAsSaved && !doc->IsModified())
        return;
    // Applied at once: the default document gets it, its previous content
    // becomes the backup copy, and the rule files follow.
    doc->SetModifiedFlag(true);
    doc->OnFileSave();
}

void CAdminApp::OnLockAll()
{
    CMainFrame* frame = MainFrame();
    if (Logged("DoLockAll", m_services.driver.DoLockAll()))
        SetStatusText(GetLangString(IDL_LOCK_ALL_DONE));
    else
        Msg(frame, MB_OK | MB_ICONERROR, IDL_LOCK_ALL_FAILED);
}

void CAdminApp::OnMasterPassword()
{
    CMainFrame* frame = MainFrame();
    // The next save stores the new block.
    if (Logged("ChangeAdminPW", m_services.passwords.ChangeAdminPW(frame, m_keyPw)) && frame)
        frame->SetModified(true);
}

void CAdminApp::OnRestoreHiddenMessages()
{
    if (Msg(MainFrame(), MB_OKCANCEL | MB_ICONQUESTION, IDL_RESTORE_MESSAGES_QUESTION) != IDOK)
        return;
    GetAdvisor()->Reset();
    m_opts.AdminOptions().Set(AO_NO_DRIVE_NOTICE, false);
}

// ---------------------------------------------------------------- settings

void CAdminApp::OnSettings()
{
    DlgSettings dlg(nullptr);
    // The options' safe-mode bit follows the registration at once, also when
    // the dialog is cancelled.
    const bool safeMode = Logged("RegisterDriverForSafeMode",
                                 m_services.driver.RegisterDriverForSafeMode(0, QString::fromLatin1(kDriverName)));
    dlg.SetValues(ReadSettingsValues(m_opts, safeMode));
    if (dlg.DoModal() != IDOK)
        return;
    CSWaitCursor wait;
    SetStatusTextById(IDS_APPLYING_SETTINGS);
    const SettingsValues values = dlg.GetValues();
    WriteSettingsValues(m_opts, values);
    Logged("SaveOptions", m_opts.Save());
    m_services.startup.Record(QStringLiteral("SetupPW_Cache"));
    // Set after the save: its stored form follows with the next save.
    ApplyShellCommandsAfterSave(m_opts, values);
    RegisterDriverStartup();
    SetStatusText();
    // The hot-key service, the notification icon and the monitor re-read the
    // options; none of them runs on this platform.
    m_services.startup.Record(QStringLiteral("SendMyCompanyMsg"),
                              {QStringLiteral("QVKEY_SRVC_WND"), QStringLiteral("71")});
    m_services.startup.Record(QStringLiteral("SendMyCompanyMsg"), {QStringLiteral("TB_Icon"), QStringLiteral("71")});
    m_services.startup.Record(QStringLiteral("VendrakeMon_UpdateOptions"));
}

// ---------------------------------------------------------------- tools, wizard, about

bool CAdminApp::RunWindowsTool(int tool)
{
    static const char* const files[] = {"GPEDIT.MSC", "RegEdit.exe", "Control.exe", "Explorer.exe"};
    if (tool < 1 || tool > 4)
        return false;
    return m_services.startup.ShellExecute(QString::fromLatin1(files[tool - 1]));
}

void CAdminApp::ShowServiceNotAvailable(const void* owner, const QString& service, int featureId)
{
    m_services.startup.Record(service);
    MsgFmt(owner, MB_OK | MB_ICONINFORMATION, IDS_SERVICE_NOT_AVAILABLE, {LoadString(featureId)});
}

void CAdminApp::OnProtectWithWizard(bool selectedFolder)
{
    CMainFrame* frame = MainFrame();
    WizardRequest request;
    request.parent = frame;
    request.mask = 255;
    if (selectedFolder) {
        if (CAdminViewFolders* tree = GetFoldersView())
            request.item = tree->GetSelectedItem();
    } else if (frame && frame->Settings()) {
        request.item = frame->Settings()->m_tree.GetRootItem();
    }
    GetProtectionWizardService()->RunProtectionWizard(request);
}

void CAdminApp::OnAbout()
{
    StartupServices& s = m_services.startup;
    const Qt::KeyboardModifiers held =
        m_services.keys ? m_services.keys->QueryModifiers() : QGuiApplication::queryKeyboardModifiers();
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    QWidget* owner = MainFrame();
    if ((held & all) == all) {
        s.Record(QStringLiteral("ShowCopyright"));
        DlgAbout(DlgAbout::Copyright, owner).DoModal();
    } else if (held & Qt::ControlModifier) {
        if (s.IsSplashShown())
            s.StopSplash();
        else
            s.StartSplash(IDB_SPLASH);
    } else {
        s.Record(QStringLiteral("DoAbout"));
        DlgAbout(DlgAbout::About, owner).DoModal();
    }
}
