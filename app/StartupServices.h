#pragma once
// The operating-system and product services that the application's start-up
// and exit call, beside the file system, the driver and the message boxes:
// elevation, the running-copy search, the other folder-protection product,
// the managing account, the product folders, the update check, the shell
// registration, the help file, the advisor and the splash.
//
// Every call is recorded in one call log (which the application also fills
// with its driver calls and message boxes), so that a test reads the whole
// start-up as one sequence; every answer that depends on the outside world
// can be set through Answers().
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

class StartupServices : public ProductFolders {
public:
    // What the outside world answers. The defaults are those of a real run
    // on this platform: one 64-bit account with the rights it needs, no
    // other folder-protection product, no pending update.
    struct Answers {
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

    static constexpr const char* kProgramFileName = "Qvanta64.exe";
    static constexpr const char* kSetupKey = "HKLM\\Software\\Arkenvalle\\Quorvanta\\Setup";
    static constexpr const char* kSetupUserValue = "SetupUser";
    static constexpr const char* kOtherProductWindow = "ZRX_SRVC_WND";

    explicit StartupServices(WinFs& fs);
    virtual ~StartupServices();
    StartupServices(const StartupServices&) = delete;
    StartupServices& operator=(const StartupServices&) = delete;

    Answers& GetAnswers() { return m_answers; }
    WinFs& Fs() const { return m_fs; }

    // --- the call log: "<name>" or "<name> <arg>|<arg>..." per call
    void Record(const QString& name, const QStringList& args = {});
    const QStringList& Log() const { return m_log; }
    // Only the names, in order.
    QStringList LogNames() const;
    void ClearLog() { m_log.clear(); }

    // --- the process
    // The program's arguments after its name.
    void SetCommandLine(const QStringList& args) { m_commandLine = args; }
    const QStringList& CommandLine() const { return m_commandLine; }
    virtual void SetAppUserModelId(const QString& id);
    virtual void CreateAppInstance(const QString& name);
    virtual bool IsWow64();
    virtual bool IsPowerUser();
    virtual bool RunSatelliteFileElevated(const QString& file, const QStringList& args);
    virtual void ChangeWindowMessageFilter(unsigned message, int action);

    // --- other copies and products
    void SetSingleInstance(SingleInstance* single) { m_single = single; }
    virtual bool ActivatePrevWnd(const QString& windowClass);
    virtual bool ActivatePrevDlg(int dialogId);
    virtual bool FindWindow(const QString& windowClass);

    // --- the managing account
    // True when account is the one that managed the product last (or none
    // did); previous receives the stored name.
    virtual bool IsSetupUser(const QString& account, QString* previous);
    virtual void SetSetupUser(const QString& account);

    // --- product folders
    QString GetInstallFolder() override;
    QString GetDefaultFolderForQVA() override;
    virtual QString GetDefaultWorkingFolder();
    // The program file's full path and its folder.
    QString ProgramFilePath();
    QString ProgramFolder();
    // A file beside the program.
    virtual QString GetLocalPath(const QString& fileName);

    // --- update check, shell, help, advisor, restart
    virtual void ResetCheck4Updates();
    // Nonzero: start-up is to end.
    virtual int CheckForUpdates();
    virtual void RegisterShellFileTypes();
    virtual void SetHomeDir(const QString& folder);
    // The folder SetHomeDir gave (the program's home folder).
    QString GetHomeDir() const { return m_homeDir; }
    virtual void RegisterVerbs();
    virtual void SetupAdvisor(const QString& productKey);
    virtual void DoFastExitWin(int how, int reason);

    // --- the splash (shown by whoever installs these)
    std::function<void(int bitmap)> m_startSplash;
    std::function<void()> m_stopSplash;
    std::function<bool()> m_isSplashShown;
    virtual void StartSplash(int bitmap);
    virtual void StopSplash();
    virtual bool IsSplashShown();

    // --- the shell
    // Starts a program of Windows by its file name. Only "Explorer.exe" has a
    // counterpart here: the host's file manager on drive C:'s host folder.
    // The others fail without a word.
    virtual bool ShellExecute(const QString& file);
    // Shows a host folder or file in the host's own program for it; unset,
    // the request is only recorded (tests).
    std::function<bool(const QString& hostPath)> m_openHostPath;
    // The host path of a Windows path; empty on a file system without host
    // folders.
    QString HostPathOf(const QString& windowsPath) const;

private:
    WinFs& m_fs;
    Answers m_answers;
    QStringList m_log;
    QStringList m_commandLine;
    SingleInstance* m_single = nullptr;
    QString m_homeDir;
};
