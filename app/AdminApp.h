#pragma once
// The application object: one elevated copy behind the master password, the
// working folder, the settings file, the driver, the single-document
// template and the default configuration document at start-up; the
// resume-or-unload decision and the settings export at exit; the registered
// message "ArkenvalleMessage"; and the state several parts of the program
// share (document path, working folder, protection state, the master-password
// record, the option store).
//
// Every outside service comes in through AdminAppServices, so that a test
// scripts each answer and reads the whole start-up as one call log.
#include "app/MainFrameHost.h"
#include "controls/WinApp.h"
#include "model/LegacyImport.h"
#include "model/MasterPassword.h"
#include "platform/AppOpts.h"
#include "platform/Resource.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CAdminViewFolders;
class CDocument;
class CFrameWnd;
class CMainFrame;
class CSingleDocTemplate;
class DriverSim;
class FrameBar;
class FileDialogService;
class KeyStateService;
class MasterPasswordService;
class SingleInstance;
class StartupServices;
class SysProgress;
class UsbNotice;
class WinFs;

struct AdminAppServices {
    WinFs& fs;
    DriverSim& driver;
    StartupServices& startup;
    MasterPasswordService& passwords;
    // The single-document template (resource 128): the configuration
    // document, the main frame and the folder-tree view. None: the program's
    // own (MakeAdminDocTemplate).
    std::function<std::unique_ptr<CSingleDocTemplate>()> makeDocTemplate;
    // Listens for later starts and the product's other programs once this
    // copy knows it is the only one; none in most tests.
    SingleInstance* single = nullptr;
    // The Save As prompt; none: every prompt is cancelled.
    FileDialogService* fileDialogs = nullptr;
    // The modifier keys held; none: the keyboard's.
    KeyStateService* keys = nullptr;
    // A pause of the user-interface thread in milliseconds; none: a real
    // one. Tests never wait.
    std::function<void(int)> sleep = nullptr;
};

// The message box of a string id: the answer is the button's id.
int MsgById(const void* owner, uint32_t style, int id);

class CAdminApp : public CWinApp, public CMainFrameHost {
public:
    static constexpr const char* kDefaultDocName = "Quorvanta.QV";
    static constexpr const char* kLegacyExtension = ".QVA";
    static constexpr const char* kMainWindowClass = "QvantaMainWnd32";
    static constexpr const char* kAppUserModelId = "Arkenvalle.Quorvanta";
    static constexpr const char* kDriverName = "QVANTA64";

    explicit CAdminApp(const AdminAppServices& services);
    ~CAdminApp() override;
    // The one application object; null when none exists.
    static CAdminApp* Get();

    // --- life
    // The start-up sequence; false ends the program (ExitInstance still
    // runs).
    bool InitInstance() override;
    int ExitInstance() override;
    // Called by the document when the frame is to close; false keeps the
    // program open.
    bool DecideProtectionOnExit();
    // Qvanta.CFG into the registry (true) or back (false).
    bool SyncConfigFile(bool importing);

    // --- "ArkenvalleMessage": true when handled, with the answer in result.
    // data is taken as a number only.
    bool OnCompanyMessage(quintptr code, qintptr data, qintptr* result) override;

    // --- the default document
    bool OpenDefaultDocument(const void* owner);
    QString GetDefaultDocPath();
    // The default document's legacy form; exists tells whether it is there.
    QString GetDefaultQvaPath(bool* exists = nullptr);

    // --- the progress window of start-up and long operations
    void CreateProgressWindow();
    void DestroyProgressWindow();
    SysProgress* GetProgressWindow() const { return m_progress; }
    // Hides (0) or shows again (nonzero) the progress window while a
    // message box is up.
    static void ProgressPauseResume(int show);

    // --- protection and commands used by start-up and exit
    void SetProtection(bool enable);
    // Applies the protection with the rule files now in the working folder
    // (core DoApplyProtection). When the driver refuses them, says so, builds
    // them again from the document and applies once more.
    bool ApplyProtection();
    bool RegisterDriverStartup();
    void OnFileNew() override;
    void OnAppExit() override;
    // Help requests of the frame and of every dialog: the help file's page
    // for the low 16 bits of data (a dialog asks with 0x20000 + its id).
    void WinHelp(quintptr data, unsigned command) override { WinHelpInternal(data, command); }
    void WinHelpInternal(quintptr data, unsigned command);
    static QString GetHelpPage(unsigned id);
    // A null text puts the idle prompt back.
    void SetStatusText(const QString& text = QString()) override;
    void SetStatusTextById(int id) override;

    // --- the main window's bars
    // The main toolbar's buttons (ended by 0) and default layout (0 a
    // separator, ended by 0xFFFF).
    static const uint16_t* GetMainToolbarIds();
    static const uint16_t* GetMainToolbarLayout();
    // The images of the main toolbar (128) or the view bar (206); always
    // true.
    static bool LoadToolbarImages(FrameBar* bar, int toolbarId);
    // The main toolbar's images, layout and sizes and the view bar's sizes;
    // with creating false the frame is laid out again.
    void SetupMainToolbar(bool creating);
    static void SetupMainToolbar(CMainFrame& frame, bool creating);

    // --- the application's commands (AdminAppCommands.cpp)
    // Pauses or resumes; true when the state changed. Resuming first brings
    // the configuration and the rule files up to date.
    bool ToggleProtection();
    void OnDiscardChanges();
    // The configuration saved in path replaces the one in the window, which
    // is not saved, by way of a new configuration, so that nothing of the
    // one in the window remains; the view and the selected folder stay.
    // False when path could not be read.
    bool ReadDocumentAnew(const QString& path);
    void OnRemoveAllRestrictions();
    void OnFileOpen();
    void OnLockAll();
    void OnSettings();
    void OnMasterPassword();
    void OnRestoreHiddenMessages();
    void OnProtectWithWizard(bool selectedFolder);
    void OnAbout();
    // Tool 1 the policy editor, 2 the registry editor, 3 the control panel,
    // 4 the file manager; false when it could not be started.
    bool RunWindowsTool(int tool);
    // A service of the product without a counterpart here: said so in a
    // box that names the feature (featureId) in the user's words.
    void ShowServiceNotAvailable(const void* owner, const QString& service, int featureId) override;

    // --- accessors
    bool SetDocPath(const QString& path);
    const QString& GetDocPath() const { return m_docPath; }
    void SetDataFilesStale(bool stale) override { m_bDataFilesStale = stale; }
    bool GetDataFilesStale() const { return m_bDataFilesStale; }
    void SetMarkModifiedOnLoad(bool on) { m_bMarkModifiedOnLoad = on; }
    bool GetMarkModifiedOnLoad() const { return m_bMarkModifiedOnLoad; }
    // The main frame's configuration document (the template's before the
    // frame exists).
    CDocument* GetDocument() const;
    // The folder-tree view, once the frame made it.
    CAdminViewFolders* GetFoldersView() const;

    // --- advice and notices
    // The advisor (its text id, kind 4 information or 5 question, option 1
    // with "Do not show this message again", one argument); nonzero goes on.
    int ShowAdvisorMessage(unsigned textId, int kind, int option, const QString& arg = QString()) override;
    // The removable-drive notice; true when shown.
    bool ShowUsbNotice(const void* owner) override;
    // The system-folder advice over the whole tree for the current user;
    // true when there is no folder tree.
    bool CheckCriticalFolders();
    const AdminAppServices& Services() const { return m_services; }
    // Whether the last exit command closed the main window.
    bool LastExitClosed() const override { return m_lastExitClosed; }

    // --- CMainFrameHost
    CWinApp* WinApp() override { return this; }
    const AdminAppServices* FrameServices() const override { return &m_services; }
    AppOpts* Options() override { return &m_opts; }
    QString WorkingFolder() const override { return m_workingFolder; }
    QString DocumentPath() const override { return m_docPath; }
    bool IsProtectionOn() const override { return m_bProtectionOn; }
    bool IsMonitorRunning() override;

    // --- shared state
    QVA_Header m_qvaHeader;
    bool m_bAppInstance = false;    // the core's module object was created
    bool m_bStartupPending = false; // start-up unfinished, or an exit by code 1 under way
    QSize m_toolbarImageSize{16, 16};
    bool m_bInHelp = false;
    AppOpts m_opts;
    QString m_docPath;       // at most 259 characters
    QString m_workingFolder; // the driver's working folder
    QString m_accountName;   // at most 64 characters
    bool m_bLeaveProtected = false;
    bool m_bExitProtection = false;
    bool m_bProtectionOn = false;
    bool m_bMarkModifiedOnLoad = false;
    bool m_bDataFilesStale = true;
    KEY_PW_DATA_EX m_keyPw;

private:
    class PauseResumeMsgService;

    // Records a call of the driver or the password service in the call log.
    bool Logged(const char* name, bool result);
    int ShowMsg(const void* owner, uint32_t style, int id, const QStringList& args = {});
    CMainFrame* MainFrame() const;
    void RemoveLeftoverFolder();
    // Says which settings stores were found damaged or refused, and where
    // the damaged files are kept.
    void ReportDamagedStores();
    // Says that file (a path as the user knows it) was damaged and where it
    // is kept, with text keptId; when no copy could be kept (keptAs empty),
    // says that with text refusedId instead.
    void ReportDamagedFile(int keptId, int refusedId, const QString& file, const QString& keptAs);
    // Says which settings stores could not be written this session.
    void ReportUnsavedSettings();
    // Temporary files of atomic saves that an end of the program cut short.
    void RemoveInterruptedSaves();
    // The steps of start-up, in their order; each but the last says whether
    // the start goes on.
    // The data folder checked, no other copy running, this copy listening.
    bool BecomeTheRunningCopy();
    // The master password read, the account and the product checked, the
    // working folder made and the driver found in it.
    bool CheckAccountAndDriver();
    // The settings file synchronised and the stores' one-time values done.
    void PrepareSettings();
    // The driver loaded under the progress window and the splash; loadValue
    // is what the load said of the configuration.
    bool LoadDriverUnderProgress(int& loadValue);
    // The document template made and the default and named documents
    // opened; null when none could be.
    CDocument* OpenStartupDocuments();
    // The main window shown as it was left, the master password asked for
    // when there is none, and the start-up's windows closed.
    void ShowStartedWindow(CDocument& doc, int loadValue);
    // An end of start-up after the driver was loaded: the exit runs in full
    // and leaves the protection as start-up found it.
    bool EndStartupAfterDriverLoaded();
    void BringMainWindowForward();
    void RequestExitByMessage();
    void InitAppCommands();

    AdminAppServices m_services;
    SysProgress* m_progress = nullptr;
    std::unique_ptr<PauseResumeMsgService> m_pauseResume;
    QString m_helpFilePath;
    bool m_lastExitClosed = false;
    std::unique_ptr<UsbNotice> m_usbNotice;
    // The first start's question for a master password was asked.
    bool m_bMasterPasswordAsked = false;
};
