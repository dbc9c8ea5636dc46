/*
 * Takes the program from start to exit. InitInstance runs its steps in a fixed order, and the
 * first one that refuses ends the start. m_bStartupPending then decides how much the exit does:
 * while it is set, ExitInstance skips the save, the export and the protection change; once the
 * driver is loaded it does all three. DecideProtectionOnExit settles m_bExitProtection before the
 * frame closes, and ExitInstance applies it last. Many driver and password calls pass through
 * Logged, and boxes through ShowMsg, so that the start-up service's log shows them in order.
 */
#include "app/AdminApp.h"

#include "app/AdminDocTemplate.h"
#include "app/MainFrame.h"
#include "app/SingleInstance.h"
#include "app/StartupServices.h"
#include "controls/DocTemplate.h"
#include "controls/HtmlHelp.h"
#include "controls/ProgressWindow.h"
#include "controls/StatusBar.h"
#include "controls/WaitCursor.h"
#include "model/FolderChecks.h"
#include "model/MasterPasswordService.h"
#include "model/RuleFileValidator.h"
#include "model/UsbNotice.h"
#include "platform/Advisor.h"
#include "platform/CompanyMessage.h"
#include "platform/ConfigFileSync.h"
#include "platform/DataFolder.h"
#include "platform/Document.h"
#include "platform/DriverSim.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "platform/RegStore.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

namespace {
// Not owned. The constructor sets it before anything else and the destructor clears it last; the
// static ProgressPauseResume reaches the progress window through it.
CAdminApp* g_adminApp = nullptr;

// WM_DROPFILES, WM_COPYDATA and WM_COPYGLOBALDATA.
constexpr unsigned kDropFilesMessage = 563;
constexpr unsigned kCopyDataMessage = 74;
constexpr unsigned kCopyGlobalDataMessage = 73;
constexpr int kProgressStyleVista = 0x64;
} // namespace

// For texts without arguments; ShowMsg sends a text that has arguments to MsgFmt instead.
int MsgById(const void* owner, uint32_t style, int id)
{
    return Msg(owner, style, id);
}

// Hides the progress window for the time of every message box.
class CAdminApp::PauseResumeMsgService : public MsgService {
public:
    // The inner service is borrowed. CreateProgressWindow passes the one then in force and
    // DestroyProgressWindow puts it back, so it has to outlive this wrapper.
    explicit PauseResumeMsgService(MsgService* inner) : m_inner(inner) {}
    int Show(const MsgRequest& request) override
    {
        CAdminApp::ProgressPauseResume(0);
        const int answer = m_inner->Show(request);
        CAdminApp::ProgressPauseResume(1);
        return answer;
    }
    MsgService* Inner() const { return m_inner; }

private:
    MsgService* m_inner;
};

// The struct is copied, but its references and pointers still name the caller's objects. Those
// must outlive the application, since even the destructor calls the driver.
CAdminApp::CAdminApp(const AdminAppServices& services) : m_services(services)
{
    g_adminApp = this;
    // GetTickCount: a monotonic clock of milliseconds that wraps.
    m_usbNotice = std::make_unique<UsbNotice>([] {
        QElapsedTimer t;
        t.start();
        // The cast keeps the low 32 bits, so the count returns to 0 after about 49.7 days. A span
        // taken by unsigned subtraction stays right across the wrap: from 4294967290 to 4 it gives
        // 10.
        return uint32_t(t.msecsSinceReference());
    });
    m_keyPw.Clear();
    // The driver checks every rule file it is told to apply.
    m_services.driver.SetValidator(MakeRuleFileValidator(m_services.fs));
    InitAppCommands();
}

CAdminApp::~CAdminApp()
{
    // The frame, its settings and the document go while the application
    // they refer to is still whole.
    AddDocTemplate(nullptr);
    // The driver outlives this object, while the validator it holds was made for this
    // application's file service; an empty one takes its place.
    m_services.driver.SetValidator({});
    m_keyPw.Clear();
    DestroyProgressWindow();
    // Another application object may have been made since and taken the pointer over, so only this
    // object's own entry is cleared.
    if (g_adminApp == this)
        g_adminApp = nullptr;
}

CAdminApp* CAdminApp::Get()
{
    return g_adminApp;
}

// The result is an argument, so the call itself has run before its name is recorded. Whatever that
// call records comes earlier in the log than the call. The result is handed back unchanged, which
// lets a condition wrap the call in place.
bool CAdminApp::Logged(const char* name, bool result)
{
    m_services.startup.Record(QString::fromLatin1(name));
    return result;
}

int CAdminApp::ShowMsg(const void* owner, uint32_t style, int id, const QStringList& args)
{
    // Recorded before the box opens, so that the log has the question ahead of everything its
    // answer sets off.
    m_services.startup.Record(QStringLiteral("Msg"), {QString::number(id)});
    return args.isEmpty() ? MsgById(owner, style, id) : MsgFmt(owner, style, id, args);
}

CMainFrame* CAdminApp::MainFrame() const
{
    if (CMainFrame* frame = CMainFrame::Get())
        return frame;
    return qobject_cast<CMainFrame*>(GetMainWnd());
}

bool CAdminApp::IsMonitorRunning()
{
    return m_services.driver.IsMonitorRunning();
}

// ---------------------------------------------------------------- start-up

bool CAdminApp::InitInstance()
{
    // Stays true until the driver is loaded. A start that ends earlier then leaves without saving,
    // so that options not yet loaded cannot replace the stored ones.
    m_bStartupPending = true;
    if (!BecomeTheRunningCopy() || !CheckAccountAndDriver())
        return false;
    PrepareSettings();
    if (m_services.startup.CheckForUpdates() != 0)
        return false;
    // Comes after CheckAccountAndDriver has compared this account with the previous one and the
    // user has agreed to go on under it.
    m_services.startup.SetSetupUser(m_accountName);
    Logged("LoadOptions", m_opts.Load());

    int loadValue = 0;
    if (!LoadDriverUnderProgress(loadValue))
        return false;
    // From here on a failed start has a loaded driver behind it, so it leaves through
    // EndStartupAfterDriverLoaded and ExitInstance runs in full.
    m_bStartupPending = false;
    // Between the long steps the splash and the progress window take their
    // paints, clicks and timers.
    PumpWaitingMessages();

    CDocument* doc = OpenStartupDocuments();
    if (!doc)
        return EndStartupAfterDriverLoaded();
    ShowStartedWindow(*doc, loadValue);
    return true;
}

bool CAdminApp::BecomeTheRunningCopy()
{
    StartupServices& s = m_services.startup;
    // Nothing of the program's is read or written in a folder that another
    // account may change.
    if (const auto refused = CheckDataFolder()) {
        ShowMsg(nullptr, MB_OK | MB_ICONERROR, IDS_DATA_FOLDER_REFUSED,
                {QDir::toNativeSeparators(refused->folder), refused->why});
        return false;
    }
    s.SetAppUserModelId(QString::fromLatin1(kAppUserModelId));
    s.CreateAppInstance(QStringLiteral("Quorvanta"));
    m_bAppInstance = true;

    if (s.IsWow64()) {
        ShowMsg(nullptr, MB_OK | MB_ICONERROR, IDS_WOW64);
        return false;
    }
    // The elevated copy gets the same command line. Being a power user there, it skips this step
    // and does not start yet another copy.
    if (!s.IsPowerUser() &&
        s.RunSatelliteFileElevated(QString::fromLatin1(StartupServices::kProgramFileName), s.CommandLine()))
        return false;
    if (s.ActivatePrevWnd(QString::fromLatin1(kMainWindowClass)) || s.ActivatePrevDlg(IDD_PREVIOUS_INSTANCE))
        return false;
    // This copy is the one that runs: later starts and the product's other
    // programs reach it from now on.
    if (SingleInstance* single = m_services.single) {
        // The true or false of OnCompanyMessage is not passed on. The sender gets result, which is
        // 0 for every code but an accepted QVMSG_ACTIVATE, where it is 1 if there is a main
        // window.
        single->SetHandler([this](const CompanyMessage& m) -> int64_t {
            qintptr result = 0;
            OnCompanyMessage(m.code, static_cast<qintptr>(m.data), &result);
            return result;
        });
        single->Listen();
    }
    return true;
}

bool CAdminApp::CheckAccountAndDriver()
{
    StartupServices& s = m_services.startup;
    DriverSim& driver = m_services.driver;
    WinFs& fs = m_services.fs;

    if (!Logged("cqvp", m_services.passwords.cqvp(nullptr, m_keyPw)))
        return false;
    Logged("SetKeyPW", true);
    m_services.passwords.SetKeyPW(m_keyPw);
    ReportDamagedStores();

    // Cut before it is compared, so that IsSetupUser here and SetSetupUser in InitInstance are
    // given the same form of a long name.
    m_accountName = fs.GetCurrentUser().left(64);
    QString previous;
    // The text takes five arguments in this order, so both names are passed more than once. Yes
    // ends this start; No goes on under the current account.
    if (!s.IsSetupUser(m_accountName, &previous)) {
        const QStringList args{previous, m_accountName, previous, previous, m_accountName};
        if (ShowMsg(nullptr, MB_YESNO | MB_ICONINFORMATION, IDS_OTHER_ACCOUNT, args) == IDYES)
            return false;
    }
    // The second button is the default, which is Cancel here: pressing Enter without reading ends
    // the start instead of running beside the other product.
    if (s.FindWindow(QString::fromLatin1(StartupServices::kOtherProductWindow)) &&
        ShowMsg(nullptr, MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2, IDS_OTHER_PRODUCT) == IDCANCEL)
        return false;

    RemoveLeftoverFolder();

    // MAX_PATH is 260 and counts the closing null, so at most 259 characters are kept. The steps
    // below depend on this path: the folder is made, cleared of interrupted saves and then told to
    // the driver.
    m_workingFolder = CutPath(s.GetDefaultWorkingFolder(), MAX_PATH - 1);
    if (!m_workingFolder.isEmpty() && !fs.FolderExists(m_workingFolder))
        fs.CreateFolder(m_workingFolder);
    RemoveInterruptedSaves();
    // WorkingFolder takes a pointer and could write through it, so it is given a copy and
    // m_workingFolder keeps its own value.
    QString announced = m_workingFolder;
    Logged("WorkingFolder", driver.WorkingFolder(1, &announced));

    // Windows holds back window messages that a less privileged process sends to an elevated one.
    // These four are let through, so that files dropped from the desktop and the registered
    // message still arrive.
    for (unsigned message : {GetCompanyMessageId(), kDropFilesMessage, kCopyDataMessage, kCopyGlobalDataMessage})
        s.ChangeWindowMessageFilter(message, 1);

    // The state found at start-up is kept in m_bLeaveProtected as well.
    // EndStartupAfterDriverLoaded reads it there to leave the protection as it was.
    m_bProtectionOn = m_bLeaveProtected = Logged("IsEnabledProtection", driver.IsEnabledProtection());

    // Both answers end the start; Yes calls DoFastExitWin first.
    if (!Logged("NT_CheckDriverIsInWorkingFolder", driver.NT_CheckDriverIsInWorkingFolder())) {
        if (ShowMsg(nullptr, MB_YESNO | MB_ICONQUESTION, IDS_DRIVER_NOT_IN_WORKING_FOLDER) == IDYES)
            s.DoFastExitWin(1, 0);
        return false;
    }
    return true;
}

void CAdminApp::PrepareSettings()
{
    // Comes before the registry reads below and before InitInstance loads the options, so that
    // both see the values of the settings file.
    SyncConfigFile(true);
    SetRegistryKey(QStringLiteral("Arkenvalle"));
    {
        RegKey qvd(QStringLiteral("HKLM\\Software\\Arkenvalle\\QVD"), true);
        // A nonzero RCU is a request for one reset. The value is deleted as it is acted on, so the
        // next start does not repeat it, and this happens before InitInstance calls
        // CheckForUpdates.
        if (qvd.IsOpen() && qvd.GetDWORD(QStringLiteral("RCU")) != 0) {
            qvd.DeleteValue(QStringLiteral("RCU"));
            m_services.startup.ResetCheck4Updates();
        }
    }
    {
        RegKey toolbar(QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta\\Quorvanta"), true);
        if (toolbar.IsOpen()) {
            toolbar.DeleteValue(QStringLiteral("Toolbar"));
            toolbar.DeleteValue(QStringLiteral("ToolbarSize"));
        }
    }
}

bool CAdminApp::LoadDriverUnderProgress(int& loadValue)
{
    StartupServices& s = m_services.startup;
    DriverSim& driver = m_services.driver;

    CreateProgressWindow();
    if (m_progress) {
        m_progress->SetLine(1, GetLangString(IDL_PROGRESS_STARTING));
        m_progress->Show(1);
    }
    if (m_opts.AdminOptions().Get(AO_SPLASH))
        s.StartSplash(IDB_SPLASH);
    if (m_progress)
        m_progress->SetLine(2, GetLangString(IDL_PROGRESS_LOADING_DRIVER));

    if (!Logged("LoadMyDriver", driver.LoadMyDriver(nullptr, &loadValue))) {
        s.StopSplash();
        // The splash is already gone, so it cannot cover the box. Only a state file that could not
        // be written is explained here; after other failures this method ends the start without a
        // box of its own.
        if (driver.StateWriteFault() != DataFileFault::None)
            ShowMsg(nullptr, MB_OK | MB_ICONERROR, IDS_DRIVER_STATE_UNWRITABLE,
                    {QDir::toNativeSeparators(driver.StateFile()), DataFileFaultText(driver.StateWriteFault())});
        return false;
    }
    return true;
}

CDocument* CAdminApp::OpenStartupDocuments()
{
    StartupServices& s = m_services.startup;
    s.Record(QStringLiteral("LoadStdProfileSettings"), {QStringLiteral("4")});
    // The template has to be in place before OpenDefaultDocument, which makes a new document and
    // then asks the template for it in order to save it.
    AddDocTemplate(m_services.makeDocTemplate ? m_services.makeDocTemplate() : MakeAdminDocTemplate(*this));
    s.RegisterShellFileTypes();
    s.SetHomeDir(s.ProgramFolder());
    s.RegisterVerbs();

    const QStringList commandLine = s.CommandLine();
    PumpWaitingMessages();
    // OpenDefaultDocument fills m_docPath, which the opening below uses. It may also ask for a
    // master password, so the progress window is out of the way meanwhile.
    if (m_docPath.isEmpty()) {
        if (m_progress)
            m_progress->HideWindow();
        OpenDefaultDocument(GetMainWnd());
        if (m_progress)
            m_progress->ShowWindow();
    }
    // The default document is opened whatever the command line names.
    QString openPath = m_docPath;
    if (openPath.isEmpty() && !commandLine.isEmpty())
        openPath = commandLine.first();
    CDocument* doc = OpenDocumentFile(openPath);
    // A path that cannot be opened does not end the start yet: a second try is made with no path.
    // Only when that gives no document either does InitInstance give up.
    if (!doc && !openPath.isEmpty())
        doc = OpenDocumentFile(QString());
    PumpWaitingMessages();
    return doc;
}

void CAdminApp::ShowStartedWindow(CDocument& doc, int loadValue)
{
    StartupServices& s = m_services.startup;
    CMainFrame* frame = MainFrame();
    if (frame)
        frame->ApplySavedShowState();
    m_helpFilePath = s.GetLocalPath(QStringLiteral("Qvanta.chm"));
    s.SetupAdvisor(QString::fromLatin1(ConfigFileSync::kProductSubkey));

    // Applies to a start without a command line. A document that has no path counts as unmodified;
    // one that has a path counts as modified when the driver load left loadValue at 0. With
    // another loadValue its flag stays as the opening left it.
    if (!m_docPath.isEmpty() && s.CommandLine().isEmpty()) {
        if (doc.GetPathName().isEmpty())
            doc.SetModifiedFlag(false);
        else if (loadValue == 0)
            doc.SetModifiedFlag(true);
    }
    if (frame)
        frame->ShowFilterMenu(false);
    // Asked once a start: a Cancel in the default document's opening is the
    // answer, not a reason to ask again.
    if (m_keyPw.m_kpwd.IsEmpty() && !m_bMasterPasswordAsked) {
        m_bMasterPasswordAsked = true;
        Logged("ChangeAdminPW", m_services.passwords.ChangeAdminPW(GetMainWnd(), m_keyPw));
    }
    if (m_docPath.isEmpty())
        OpenDefaultDocument(GetMainWnd());
    RunIdleLoop();
    if (frame)
        frame->SwitchView(CMainFrame::LockedView);
    DestroyProgressWindow();
    s.StopSplash();
    // The flag only holds back a second question within one start. Once it is cleared, a later
    // OpenDefaultDocument may ask again if there is still no master password.
    m_bMasterPasswordAsked = false;
    s.Record(QStringLiteral("StartupDone"));
}

bool CAdminApp::EndStartupAfterDriverLoaded()
{
    // The exit saves the options and exports the settings as usual, and
    // leaves the protection as it was found at start-up rather than switching
    // it off.
    m_bExitProtection = m_bLeaveProtected;
    DestroyProgressWindow();
    m_services.startup.StopSplash();
    return false;
}

void CAdminApp::RemoveLeftoverFolder()
{
    WinFs& fs = m_services.fs;
    const QString folder = StripBackSlash(m_services.startup.ProgramFolder()) + QStringLiteral("-backup");
    if (!fs.FolderExists(folder))
        return;
    m_services.startup.Record(QStringLiteral("DeleteAllInFolder"), {folder});
    // Deepest entries first; a leftover link is removed, never followed.
    std::function<void(const QString&)> clear = [&](const QString& dir) {
        // Files and real folders are only collected while the folder is being listed and are
        // deleted afterwards, so the listing does not lose them under its feet.
        QStringList files;
        QStringList dirs;
        fs.ForEachEntry(dir, [&](const QString&, const WinFindData& e) {
            const QString path = MakePath(dir, e.cFileName);
            if ((e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                dirs.append(path);
            else if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                fs.RemoveFolder(path);
            else
                files.append(path);
            return true;
        });
        for (const QString& f : files)
            fs.DeleteFile(f, true);
        // A folder can be removed only when it is empty, so its contents are cleared by the
        // recursive call first.
        for (const QString& d : dirs) {
            clear(d);
            fs.RemoveFolder(d);
        }
    };
    clear(folder);
    fs.RemoveFolder(folder);
}

void CAdminApp::ReportDamagedStores()
{
    // Both hives are read now, so that a damaged one is told before any
    // question that its loss brings (a new master password).
    RegKey(QStringLiteral("HKLM\\Software"), false);
    RegKey(QStringLiteral("HKCU\\Software"), false);
    RegStore& store = RegStore::Instance();
    for (const RegStore::HiveFault& hive : store.TakeRefused())
        ShowMsg(nullptr, MB_OK | MB_ICONEXCLAMATION, IDS_STORE_REFUSED,
                {QDir::toNativeSeparators(hive.file), DataFileFaultText(hive.fault)});
    for (const RegStore::SetAsideHive& hive : store.TakeSetAside()) {
        // Any hive other than HKLM gets the text for the user's store. The text chosen here is
        // used only if a copy was kept; otherwise ReportDamagedFile falls back to
        // IDS_STORE_REFUSED.
        const int id = hive.hive == QLatin1String("HKLM") ? IDS_MACHINE_STORE_DAMAGED : IDS_USER_STORE_DAMAGED;
        ReportDamagedFile(id, IDS_STORE_REFUSED, QDir::toNativeSeparators(hive.file), hive.keptAs);
    }
}

// Both texts take two arguments: the file, and then either the place of the copy or the sentence
// that none could be set aside.
void CAdminApp::ReportDamagedFile(int keptId, int refusedId, const QString& file, const QString& keptAs)
{
    // Never says a copy was kept when none could be.
    if (keptAs.isEmpty())
        ShowMsg(nullptr, MB_OK | MB_ICONEXCLAMATION, refusedId, {file, LoadString(IDS_STORE_NOT_SET_ASIDE)});
    else
        ShowMsg(nullptr, MB_OK | MB_ICONEXCLAMATION, keptId, {file, keptAs});
}

void CAdminApp::RemoveInterruptedSaves()
{
    // Only this copy runs now, so no save of ours is under way.
    RemoveLeftoverDataFolderSaves();
    WinFs& fs = m_services.fs;
    if (!m_workingFolder.isEmpty())
        fs.RemoveInterruptedSaves(m_workingFolder, {QStringLiteral("QVD"), QStringLiteral("QVP")});
    // The document folder's: see OpenDefaultDocument.
}

// ---------------------------------------------------------------- exit

bool CAdminApp::DecideProtectionOnExit()
{
    // There are three ways through. A requested unload is tried first, an exit with
    // m_bStartupPending set asks nothing, and any other exit settles the protection by option or
    // by dialog. A failed unload or a dismissed dialog gives false, and the program stays open.
    DriverSim& driver = m_services.driver;
    m_services.startup.StopSplash();
    CMainFrame* frame = MainFrame();
    if (frame && frame->m_bUnloadOnExit) {
        if (!Logged("DoUnload", driver.DoUnload(frame, frame->m_unloadArgument))) {
            // The request is withdrawn when the unload fails, so that the next attempt to close
            // takes the ordinary way instead of trying the unload again.
            frame->m_bUnloadOnExit = false;
            frame->m_unloadArgument = 1;
            return false;
        }
        Logged("ProcessCtxMenu", driver.ProcessCtxMenu(1, false));
        return true;
    }
    // No question is asked and no registration is changed. ExitInstance sees the same flag and
    // leaves before it would apply m_bExitProtection, so clearing it here does not switch the
    // protection off.
    if (m_bStartupPending) {
        m_bLeaveProtected = false;
        m_bExitProtection = false;
        return true;
    }
    bool registered = Logged("IsRegisteredDriverAndMonitor", driver.IsRegisteredDriverAndMonitor(1));
    m_bProtectionOn = Logged("IsEnabledProtection", driver.IsEnabledProtection());
    // A driver that is not loaded cannot go on protecting, so nothing is asked. Otherwise
    // AO_RESUME_ON_EXIT answers for the user, and the dialog appears only without that option.
    if (!Logged("IsDriverLoaded", driver.IsDriverLoaded(1))) {
        m_bLeaveProtected = false;
    } else if (m_opts.AdminOptions().Get(AO_RESUME_ON_EXIT)) {
        m_bLeaveProtected = true;
    } else {
        int choice = 0;
        if (!Logged("ShowDlgEnableProtection", driver.ShowDlgEnableProtection(frame, m_bProtectionOn, &choice)))
            return false;
        m_bLeaveProtected = choice != 0;
    }
    // Protection that is on, or is to stay on, counts as registered. With registered false,
    // protection on and choice 0, registered becomes true, AO_START_WITH_WINDOWS is set and
    // RegisterDriverStartup registers the driver with that value.
    if (!registered && (m_bProtectionOn || m_bLeaveProtected))
        registered = true;
    m_opts.AdminOptions().Set(AO_START_WITH_WINDOWS, registered);
    RegisterDriverStartup();
    // Switching off is done at once, while the window is still there. Switching on is left to
    // ExitInstance, after the settings have been saved.
    if (!m_bLeaveProtected)
        SetProtection(false);
    m_bExitProtection = m_bLeaveProtected;
    return true;
}

int CAdminApp::ExitInstance()
{
    Logged("ClearKeyPW", true);
    // Done on every way out, including a start that ended early.
    m_services.passwords.ClearKeyPW();
    if (m_bStartupPending)
        return CWinApp::ExitInstance();
    int result = 0;
    {
        // Every setting saved on the way out goes to the disk once, at the end.
        RegBatch batch;
        // The order matters: the export copies the registry into the settings file, so it has to
        // follow the saving of the options and the base class's exit. The protection comes last.
        Logged("SaveOptions", m_opts.Save());
        result = CWinApp::ExitInstance();
        SyncConfigFile(false);
        SetProtection(m_bExitProtection);
    }
    // Stands outside the block because the batch ends with it; a failure of that final write is
    // known only afterwards.
    ReportUnsavedSettings();
    return result;
}

void CAdminApp::ReportUnsavedSettings()
{
    for (const RegStore::HiveFault& hive : RegStore::Instance().TakeWriteFailures())
        ShowMsg(nullptr, MB_OK | MB_ICONERROR, IDS_SETTINGS_NOT_SAVED,
                {QDir::toNativeSeparators(hive.file), DataFileFaultText(hive.fault)});
}

bool CAdminApp::SyncConfigFile(bool importing)
{
    ConfigFileSync sync(m_services.fs, m_services.startup);
    const bool done =
        Logged(importing ? "ImportSettings" : "ExportSettings", importing ? sync.Import() : sync.Export());
    // A file set aside is reported whether or not the import or export succeeded, and it does not
    // change the returned result.
    if (const std::optional<ConfigFileSync::SetAside>& aside = sync.SetAsideFile())
        ReportDamagedFile(IDS_SETTINGS_FILE_DAMAGED, IDS_SETTINGS_FILE_REFUSED, aside->file, aside->keptAs);
    return done;
}

// ---------------------------------------------------------------- messages

bool CAdminApp::OnCompanyMessage(quintptr code, qintptr data, qintptr* result)
{
    if (result)
        *result = 0;
    switch (code) {
    case QVMSG_EXIT:
        RequestExitByMessage();
        return false;
    case QVMSG_ACTIVATE:
        // The code alone is not enough. With any other data the window stays where it is, result
        // stays 0 and the message counts as not handled.
        if (data != QVMSG_ACTIVATE_DATA)
            return false;
        BringMainWindowForward();
        if (result)
            *result = GetMainWnd() ? 1 : 0;
        return true;
    case QVMSG_STATE_CHANGED:
        // The message is only a hint that something changed. The state is asked from the driver,
        // not taken from data.
        m_bProtectionOn = m_services.driver.IsEnabledProtection();
        return false;
    case QVMSG_BRING_TO_FRONT:
        BringMainWindowForward();
        return false;
    case QVMSG_HELP_PAGE:
        // The look-up record lives in the sender's memory; its address means
        // nothing here and is never read or written.
    default:
        return false;
    }
}

void CAdminApp::BringMainWindowForward()
{
    CFrameWnd* frame = GetMainWnd();
    if (!frame)
        return;
    // Raising and activating do not restore a minimized window, so that is done first.
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    frame->activateWindow();
}

void CAdminApp::RequestExitByMessage()
{
    const bool wasPending = m_bStartupPending;
    // Makes this a quiet exit: DecideProtectionOnExit asks nothing, unless an unload was
    // requested, and ExitInstance does not save.
    m_bStartupPending = true;
    // The frame may be destroyed before the timer fires. The QPointer is null then, and the exit
    // command is not run on a dead window.
    QPointer<CFrameWnd> frame = GetMainWnd();
    // Posted, as the framework's exit command would be.
    QTimer::singleShot(0, this, [this, frame, wasPending] {
        // Cleared first because only OnAppExit sets it. If no frame is left and the command never
        // runs, it stays false and the earlier m_bStartupPending comes back.
        m_lastExitClosed = false;
        if (frame)
            RunCommand(*frame, ID_APP_EXIT);
        // A close that was refused leaves the program as it was, so that a
        // later exit saves the options, the settings file and the protection
        // decision again.
        if (!m_lastExitClosed)
            m_bStartupPending = wasPending;
    });
}

void CAdminApp::OnAppExit()
{
    CFrameWnd* frame = GetMainWnd();
    // What the closing windows save goes to the disk once.
    RegBatch batch;
    // False both when there is no main window and when the window refuses to close;
    // RequestExitByMessage reads it to tell whether the exit went through.
    m_lastExitClosed = frame && frame->close();
}

// ---------------------------------------------------------------- documents

bool CAdminApp::SetDocPath(const QString& path)
{
    m_docPath = CutPath(path, MAX_PATH - 1);
    return true;
}

CDocument* CAdminApp::GetDocument() const
{
    if (CMainFrame* frame = MainFrame()) {
        if (CDocument* doc = frame->GetAdminDoc())
            return doc;
    }
    return GetDocTemplate() ? GetDocTemplate()->GetDocument() : nullptr;
}

CAdminViewFolders* CAdminApp::GetFoldersView() const
{
    CMainFrame* frame = MainFrame();
    return frame ? frame->GetFolderTreeView() : nullptr;
}

int CAdminApp::ShowAdvisorMessage(unsigned textId, int kind, int option, const QString& arg)
{
    return GetAdvisor()->Show(textId, kind, option, arg);
}

bool CAdminApp::ShowUsbNotice(const void* owner)
{
    return m_usbNotice->Show(owner, m_opts.AdminOptions());
}

bool CAdminApp::CheckCriticalFolders()
{
    CMainFrame* frame = MainFrame();
    FolderChecks* checks = frame ? frame->Checks() : nullptr;
    if (!checks || !GetFoldersView())
        return true;
    return checks->CheckSystemFolder(nullptr, 0, true);
}

QString CAdminApp::GetDefaultDocPath()
{
    StartupServices& s = m_services.startup;
    // Asking for the path also makes the default folder when it is missing. The program folder,
    // used when no default is given, is taken as it is.
    QString folder = s.GetDefaultFolderForQVA();
    if (!folder.isEmpty()) {
        if (!m_services.fs.FolderExists(folder))
            m_services.fs.CreateFolder(folder);
    } else {
        folder = s.ProgramFolder();
    }
    return CutPath(AppendBackSlash(folder) + QLatin1String(kDefaultDocName), MAX_PATH - 1);
}

QString CAdminApp::GetDefaultQvaPath(bool* exists)
{
    // Only the extension differs from the default document: D:\Data\Quorvanta.QV becomes
    // D:\Data\Quorvanta and then D:\Data\Quorvanta.QVA.
    const QString path = StripExtension(GetDefaultDocPath()) + QLatin1String(kLegacyExtension);
    if (exists)
        *exists = m_services.fs.FileExists(path);
    return path;
}

bool CAdminApp::OpenDefaultDocument(const void* owner)
{
    WinFs& fs = m_services.fs;
    if (std::all_of(m_keyPw.m_kpwd.m_bytes.begin(), m_keyPw.m_kpwd.m_bytes.end(), [](uint8_t b) { return b == 0; }) &&
        !m_bMasterPasswordAsked) {
        // Set before the call, so that ShowStartedWindow does not ask again in the same start,
        // even after a Cancel.
        m_bMasterPasswordAsked = true;
        Logged("ChangeAdminPW", m_services.passwords.ChangeAdminPW(owner, m_keyPw));
    }

    QString folder;
    if (!m_docPath.isEmpty()) {
        folder = StripFileName(m_docPath);
    } else {
        folder = m_services.startup.GetDefaultFolderForQVA();
        if (folder.isEmpty())
            folder = m_services.startup.ProgramFolder();
        if (!fs.FolderExists(folder))
            fs.CreateFolder(folder);
    }
    // Only the folder of an earlier path is kept; the file name is always the default one.
    // D:\Work\Other.QV becomes D:\Work\Quorvanta.QV.
    SetDocPath(AppendBackSlash(folder) + QLatin1String(kDefaultDocName));
    fs.RemoveInterruptedSaves(folder, {QStringLiteral("QV"), QStringLiteral("CFG")});
    {
        CSWaitCursor wait;
        bool legacyExists = false;
        GetDefaultQvaPath(&legacyExists);
        // A new document is made only when neither form exists. A legacy file alone is enough to
        // prevent it, so that an empty configuration does not take its place.
        if (!fs.FileExists(m_docPath) && !legacyExists) {
            // May the file be written there at all?
            if (!fs.WriteFileAtomic(m_docPath, QByteArray())) {
                ShowMsg(owner, MB_OK | MB_ICONERROR, IDS_CANNOT_CREATE_FILE, {m_docPath});
                return false;
            }
            // The empty test file goes at once. Left behind, it would look like an existing
            // document at the next start if the save below failed.
            fs.DeleteFile(m_docPath);
            OnFileNew();
            if (CDocument* doc = GetDocTemplate() ? GetDocTemplate()->GetDocument() : nullptr)
                Logged("DoSave", doc->DoSave(m_docPath, true));
        }
    }
    RunIdleLoop();
    return true;
}

void CAdminApp::OnFileNew()
{
    m_services.startup.Record(QStringLiteral("OnFileNew"));
    if (CMainFrame* frame = MainFrame())
        frame->SwitchView(CMainFrame::FolderTreeView);
    CWinApp::OnFileNew();
}

// ---------------------------------------------------------------- progress window

void CAdminApp::CreateProgressWindow()
{
    // A second call keeps the window there is, and so the message service is not wrapped twice.
    if (m_progress)
        return;
    m_progress = new SysProgress(GetMainWnd(), QStringLiteral("Quorvanta"), kProgressStyleVista);
    // The wrapper goes around the service in force at this moment; with none in force there is
    // nothing to wrap and only the window is made.
    if (MsgService* current = GetMsgService()) {
        m_pauseResume = std::make_unique<PauseResumeMsgService>(current);
        SetMsgService(m_pauseResume.get());
    }
}

void CAdminApp::DestroyProgressWindow()
{
    if (m_pauseResume) {
        // The inner service is put back only if the wrapper is still the current one, so that a
        // service installed since then is not replaced. This comes before the reset, which would
        // otherwise leave the current service pointing at a deleted object.
        if (GetMsgService() == m_pauseResume.get())
            SetMsgService(m_pauseResume->Inner());
        m_pauseResume.reset();
    }
    if (!m_progress)
        return;
    m_progress->Hide();
    delete m_progress;
    m_progress = nullptr;
}

void CAdminApp::ProgressPauseResume(int show)
{
    CAdminApp* app = Get();
    if (!app || !app->m_progress)
        return;
    if (show)
        app->m_progress->ShowWindow();
    else
        app->m_progress->HideWindow();
}

// ---------------------------------------------------------------- protection

void CAdminApp::SetProtection(bool enable)
{
    CSWaitCursor wait;
    DriverSim& driver = m_services.driver;
    // Read afresh from the driver, since the stored state may be out of date. If the wanted state
    // is already there, nothing is saved, loaded or switched.
    m_bProtectionOn = Logged("IsEnabledProtection", driver.IsEnabledProtection());
    const void* owner = GetMainWnd();
    if (enable == m_bProtectionOn)
        return;
    if (enable) {
        // The options are saved before the driver is loaded and enabled. If the load fails, the
        // protection stays as it was.
        Logged("SaveOptions", m_opts.Save());
        if (!Logged("LoadMyDriver", driver.LoadMyDriver(owner, nullptr)))
            return;
    }
    Logged("DoEnableProtection", driver.DoEnableProtection(enable, 1));
    // The driver is asked again, so that a switch that failed does not leave m_bProtectionOn with
    // the wished-for state.
    m_bProtectionOn = driver.IsEnabledProtection();
}

bool CAdminApp::ApplyProtection()
{
    CSWaitCursor wait;
    DriverSim& driver = m_services.driver;
    if (Logged("DoApplyProtection", driver.DoApplyProtection()))
        return true;
    // A damaged or stale rule file: the files are made again from the
    // document, which is what they stand for.
    const void* owner = GetMainWnd();
    // The error text is fetched before the files are rebuilt and applied again, as the second
    // attempt may bring a different one.
    ShowMsg(owner, MB_OK | MB_ICONEXCLAMATION, IDS_RULES_REFUSED, {driver.LastValidationError()});
    if (CMainFrame* frame = MainFrame())
        frame->OnBuildDataFiles();
    // There is one retry only. Without a main frame nothing was rebuilt, and this applies the same
    // files once more.
    if (Logged("DoApplyProtection", driver.DoApplyProtection()))
        return true;
    ShowMsg(owner, MB_OK | MB_ICONERROR, IDS_RULES_REFUSED_AGAIN, {driver.LastValidationError()});
    return false;
}

bool CAdminApp::RegisterDriverStartup()
{
    CSWaitCursor wait;
    DriverSim& driver = m_services.driver;
    const void* owner = GetMainWnd();
    // Each step runs only if the one before it succeeded, and a failure shows one box for the step
    // that failed. The shell commands are therefore set only for a driver that is fully
    // registered.
    bool ok = Logged("Register", driver.Register(m_opts.AdminOptions().Get(AO_START_WITH_WINDOWS)));
    if (ok) {
        const int op = m_opts.AdminOptions().Get(AO_SAFE_MODE) ? 2 : 1;
        ok =
            Logged("RegisterDriverForSafeMode", driver.RegisterDriverForSafeMode(op, QString::fromLatin1(kDriverName)));
        if (!ok)
            ShowMsg(owner, MB_OK | MB_ICONERROR, IDS_SAFE_MODE_FAILED);
    } else {
        ShowMsg(owner, MB_OK | MB_ICONERROR, IDS_REGISTER_FAILED);
    }
    if (ok)
        Logged("ProcessCtxMenu", driver.ProcessCtxMenu(1, m_opts.ProtectionOptions().Get(PO_SHELL_COMMANDS)));
    return ok;
}

// ---------------------------------------------------------------- status bar

void CAdminApp::SetStatusText(const QString& text)
{
    CFrameWnd* frame = GetMainWnd();
    if (!frame)
        return;
    // Null and empty differ here: a null text brings back the idle prompt, while an empty one
    // blanks the line.
    if (text.isNull())
        frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    else
        frame->SetMessageText(text);
    // Shown at once: the caller usually goes on working without returning to
    // the event loop.
    if (CStatusBar* bar = frame->GetStatusBar())
        bar->repaint();
}

void CAdminApp::SetStatusTextById(int id)
{
    QString text = CMainFrame::GetCommandText(id);
    if (text.isEmpty())
        text = LoadString(id);
    // An id that has no text at all would arrive as null and bring back the idle prompt; the empty
    // literal is not null, so the line is blanked instead.
    SetStatusText(text.isNull() ? QStringLiteral("") : text);
}

QString CAdminApp::GetHelpPage(unsigned id)
{
    struct Page {
        unsigned id;
        const char* page;
    };
    static const Page pages[] = {
        {IDD_FIND_FOLDER, "users-guide_dlg-keep-skip.htm"},
        {IDD_ADVISOR, "users-guide_overview.htm"},
        {IDD_SETTINGS, "users-guide_dlg-settings.htm"},
        {IDD_TRUSTED, "users-guide_dlg-trusted-programs.htm"},
        {IDD_COPY_USER, "users-guide_dlg-copy-attributes.htm"},
        {IDD_FILTER_PROP, "users-guide_dlg-filter-properties.htm"},
        {IDD_WIZ_SELECT_FOLDER, "users-guide_password-protection.htm"},
        {IDD_WIZ_METHOD, "users-guide_password-protection.htm"},
        {IDD_WIZ_SET_PASSWORD, "users-guide_password-protection.htm"},
        {IDD_WIZ_SELECT_PASSWORD, "users-guide_password-protection.htm"},
        {IDD_WIZ_VISIBILITY, "users-guide_hide-folder.htm"},
        {IDD_WIZ_ACCESS, "users-guide_hide-folder.htm"},
        {IDD_WIZ_PASSWORD_PROPS, "users-guide_folder-password-properties.htm"},
        {IDD_WIZ_USER, "users-guide_user-specific-restrictions.htm"},
        {IDC_SETTINGS_SAFE_MODE, "users-guide_safe-mode.htm"},
    };
    for (const Page& p : pages)
        if (p.id == id)
            return QString::fromLatin1(p.page);
    // The core library's own dialogs have no pages of their own here.
    return QStringLiteral("users-guide_welcome.htm");
}

void CAdminApp::WinHelpInternal(quintptr data, unsigned /*command*/)
{
    // A request that comes in while a page is being opened is dropped, so that help cannot open on
    // top of itself.
    if (m_bInHelp)
        return;
    m_bInHelp = true;
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner)
        owner = GetMainWnd();
    // The mask leaves the plain id for the look-up: a dialog with id 300 asks with 0x2012C, and
    // the low 16 bits, 0x12C, are 300 again.
    GetHtmlHelpService()->ShowHelpPage(owner, GetHelpPage(unsigned(data & 0xFFFF)));
    m_bInHelp = false;
}
