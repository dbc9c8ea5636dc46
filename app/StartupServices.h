#pragma once
// The operating-system and product services that the application's start-up
// and exit call, beside the file system, the driver and the message boxes,
// one small class per role: the process and its rights, other running copies
// and products, the managing account, the product folders, the update check,
// the shell registration, the splash and the host's shell. StartupServices
// is all of them over one call log.
//
// Every call is recorded in that one log (which the application also fills
// with its driver calls and message boxes), so that a test reads the whole
// start-up as one sequence; every answer that depends on the outside world
// can be set through GetAnswers().
//
// Product folders (Windows paths on the file system service; HostWinFs shows
// drive C: as the sandbox folder):
//   install folder          C:\Program Files\Arkenvalle\Quorvanta
//   program file            <install folder>\Qvanta64.exe
//   default document folder C:\ProgramData\Arkenvalle\Quorvanta
//   working folder          C:\ProgramData\Arkenvalle\Quorvanta\Working
// The account that manages the product is the string "SetupUser" under
// HKLM\Software\Arkenvalle\Quorvanta\Setup, outside the subtree that the
// settings file carries.
#include "platform/ProductFolders.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class SingleInstance;
class WinFs;

// What the outside world answers. The defaults are those of a real run on
// this platform: one 64-bit account with the rights it needs, no other
// folder-protection product, no pending update.
struct StartupAnswers {
    bool isWow64 = false;
    bool isPowerUser = true;
    bool elevatedStartSucceeds = false;
    // Unset: the single-instance socket decides (no socket: none runs).
    std::optional<bool> previousWindow;
    bool previousDialog = false;
    bool otherProductWindow = false;
    int updateCheck = 0;
    QString installFolder = QStringLiteral("C:\\Program Files\\Arkenvalle\\Quorvanta");
    QString defaultFolderForQva = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta");
    QString workingFolder = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta\\Working");
};

// The call log, the answers and the file system that the services share.
class StartupCallLog {
public:
    explicit StartupCallLog(WinFs& fs) : m_fs(fs) {}
    StartupCallLog(const StartupCallLog&) = delete;
    StartupCallLog& operator=(const StartupCallLog&) = delete;

    StartupAnswers& GetAnswers() { return m_answers; }
    WinFs& Fs() const { return m_fs; }

    // "<name>" or "<name> <arg>|<arg>..." per call.
    void Record(const QString& name, const QStringList& args = {});
    const QStringList& Log() const { return m_log; }
    // Only the names, in order.
    QStringList LogNames() const;
    void ClearLog() { m_log.clear(); }

private:
    WinFs& m_fs;
    StartupAnswers m_answers;
    QStringList m_log;
};

// A service that records its calls in the shared log and answers from it.
class StartupRole {
protected:
    explicit StartupRole(StartupCallLog& log) : m_calls(log), m_fs(log.Fs()), m_answers(log.GetAnswers()) {}
    void Record(const QString& name, const QStringList& args = {}) { m_calls.Record(name, args); }

    StartupCallLog& m_calls;
    WinFs& m_fs;
    const StartupAnswers& m_answers;
};

// The process: its arguments, its identity, its rights and its ending.
class ProcessServices : protected StartupRole {
public:
    explicit ProcessServices(StartupCallLog& log) : StartupRole(log) {}

    // The program's arguments after its name.
    void SetCommandLine(const QStringList& args) { m_commandLine = args; }
    const QStringList& CommandLine() const { return m_commandLine; }
    void SetAppUserModelId(const QString& id);
    void CreateAppInstance(const QString& name);
    bool IsWow64();
    bool IsPowerUser();
    bool RunSatelliteFileElevated(const QString& file, const QStringList& args);
    void ChangeWindowMessageFilter(unsigned message, int action);
    void DoFastExitWin(int how, int reason);

private:
    QStringList m_commandLine;
};

// Other running copies of the program and the other folder-protection
// product.
class RunningCopies : protected StartupRole {
public:
    static constexpr const char* kOtherProductWindow = "ZRX_SRVC_WND";

    explicit RunningCopies(StartupCallLog& log) : StartupRole(log) {}

    void SetSingleInstance(SingleInstance* single) { m_single = single; }
    bool ActivatePrevWnd(const QString& windowClass);
    bool ActivatePrevDlg(int dialogId);
    bool FindWindow(const QString& windowClass);

private:
    SingleInstance* m_single = nullptr;
};

// The account that manages the product.
class SetupAccount : protected StartupRole {
public:
    static constexpr const char* kSetupKey = "HKLM\\Software\\Arkenvalle\\Quorvanta\\Setup";
    static constexpr const char* kSetupUserValue = "SetupUser";

    explicit SetupAccount(StartupCallLog& log) : StartupRole(log) {}

    // True when account is the one that managed the product last (or none
    // did); previous receives the stored name.
    bool IsSetupUser(const QString& account, QString* previous);
    void SetSetupUser(const QString& account);
};

// Where the product keeps its program and its files.
class InstallFolders : public ProductFolders, protected StartupRole {
public:
    static constexpr const char* kProgramFileName = "Qvanta64.exe";

    explicit InstallFolders(StartupCallLog& log) : StartupRole(log) {}

    QString GetInstallFolder() override;
    QString GetDefaultFolderForQVA() override;
    QString GetDefaultWorkingFolder();
    // The program file's folder.
    QString ProgramFolder();
    // A file beside the program.
    QString GetLocalPath(const QString& fileName);
};

// The check for a newer version.
class UpdateCheck : protected StartupRole {
public:
    explicit UpdateCheck(StartupCallLog& log) : StartupRole(log) {}

    void ResetCheck4Updates();
    // Nonzero: start-up is to end.
    int CheckForUpdates();
};

// What the program registers with the shell: its file types, its home
// folder, its verbs and the advisor.
class ShellRegistration : protected StartupRole {
public:
    explicit ShellRegistration(StartupCallLog& log) : StartupRole(log) {}

    void RegisterShellFileTypes();
    void SetHomeDir(const QString& folder);
    // The folder SetHomeDir gave (the program's home folder).
    QString GetHomeDir() const { return m_homeDir; }
    void RegisterVerbs();
    void SetupAdvisor(const QString& productKey);

private:
    QString m_homeDir;
};

// The splash, shown by whoever installs the calls.
class SplashService : protected StartupRole {
public:
    explicit SplashService(StartupCallLog& log) : StartupRole(log) {}

    std::function<void(int bitmap)> m_startSplash;
    std::function<void()> m_stopSplash;
    std::function<bool()> m_isSplashShown;
    void StartSplash(int bitmap);
    void StopSplash();
    bool IsSplashShown();
};

// The host's shell.
class HostShell : protected StartupRole {
public:
    explicit HostShell(StartupCallLog& log) : StartupRole(log) {}

    // Starts a program of Windows by its file name. Only "Explorer.exe" has a
    // counterpart here: the host's file manager on drive C:'s host folder.
    // The others fail without a word.
    bool ShellExecute(const QString& file);
    // Shows a host folder or file in the host's own program for it; unset,
    // the request is only recorded (tests).
    std::function<bool(const QString& hostPath)> m_openHostPath;
    // The host path of a Windows path; empty on a file system without host
    // folders.
    QString HostPathOf(const QString& windowsPath) const;
};

class StartupServices : public StartupCallLog,
                        public ProcessServices,
                        public RunningCopies,
                        public SetupAccount,
                        public InstallFolders,
                        public UpdateCheck,
                        public ShellRegistration,
                        public SplashService,
                        public HostShell {
public:
    using Answers = StartupAnswers;

    explicit StartupServices(WinFs& fs);
    ~StartupServices() override;

    using StartupCallLog::Record;
};
