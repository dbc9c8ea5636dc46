/*
 * Answers start-up's questions about the system from a shared set of preset values and writes the
 * calls into one shared log. A few services go further: the managing account is read from and
 * written to the registry, a running copy is sought through SingleInstance, and the splash and the
 * host's file manager are reached through callbacks that may be unset. The roles hold references
 * into the log object, so it must outlive them.
 */
#include "app/StartupServices.h"

#include "app/SingleInstance.h"
#include "platform/HostWinFs.h"
#include "platform/RegKey.h"
#include "platform/WinFs.h"

// The log is the first base, made before the services that write to it; each
// service is handed that base itself. No member of this class may be called
// before all its bases are made.
StartupServices::StartupServices(WinFs& fs)
    : StartupCallLog(fs), ProcessServices(static_cast<StartupCallLog&>(*this)),
      RunningCopies(static_cast<StartupCallLog&>(*this)), SetupAccount(static_cast<StartupCallLog&>(*this)),
      InstallFolders(static_cast<StartupCallLog&>(*this)), UpdateCheck(static_cast<StartupCallLog&>(*this)),
      ShellRegistration(static_cast<StartupCallLog&>(*this)), SplashService(static_cast<StartupCallLog&>(*this)),
      HostShell(static_cast<StartupCallLog&>(*this))
{
}

StartupServices::~StartupServices() = default;

// The call "GetLocalPath" with one argument "a.txt" becomes "GetLocalPath a.txt"; two arguments 5
// and 1 end as "5|1". Separators inside an argument are not escaped.
void StartupCallLog::Record(const QString& name, const QStringList& args)
{
    m_log.append(args.isEmpty() ? name : name + u' ' + args.join(u'|'));
}

QStringList StartupCallLog::LogNames() const
{
    QStringList names;
    // The name ends at the first space, so a recorded name must not contain one; spaces in the
    // arguments do no harm.
    for (const QString& entry : m_log)
        names.append(entry.section(u' ', 0, 0));
    return names;
}

void ProcessServices::SetAppUserModelId(const QString& id)
{
    Record(QStringLiteral("SetAppUserModelId"), {id});
}

void ProcessServices::CreateAppInstance(const QString& name)
{
    Record(QStringLiteral("CreateAppInstance"), {name});
}

bool ProcessServices::IsWow64()
{
    Record(QStringLiteral("IsWow64"));
    // m_answers refers to the log's own answers, so a value changed through GetAnswers() counts
    // from the next call on.
    return m_answers.isWow64;
}

bool ProcessServices::IsPowerUser()
{
    Record(QStringLiteral("IsPowerUser"));
    return m_answers.isPowerUser;
}

bool ProcessServices::RunSatelliteFileElevated(const QString& file, const QStringList& args)
{
    // This platform has no elevation of its own; only a test makes it work.
    Record(QStringLiteral("RunSatelliteFileElevated"), QStringList{file} + args);
    return m_answers.elevatedStartSucceeds;
}

void ProcessServices::ChangeWindowMessageFilter(unsigned message, int action)
{
    Record(QStringLiteral("ChangeWindowMessageFilter"), {QString::number(message), QString::number(action)});
}

void ProcessServices::DoFastExitWin(int how, int reason)
{
    // Restarting the computer is not this program's to do here; the request
    // is only recorded.
    Record(QStringLiteral("DoFastExitWin"), {QString::number(how), QString::number(reason)});
}

bool RunningCopies::ActivatePrevWnd(const QString& windowClass)
{
    Record(QStringLiteral("ActivatePrevWnd"), {windowClass});
    // A preset answer wins even when it is false, and the socket is then left alone. Otherwise the
    // running copy is asked to come forward; without a SingleInstance the result is false.
    if (m_answers.previousWindow)
        return *m_answers.previousWindow;
    return m_single && m_single->ActivateRunningCopy();
}

bool RunningCopies::ActivatePrevDlg(int dialogId)
{
    Record(QStringLiteral("ActivatePrevDlg"), {QString::number(dialogId)});
    return m_answers.previousDialog;
}

bool RunningCopies::FindWindow(const QString& windowClass)
{
    Record(QStringLiteral("FindWindow"), {windowClass});
    // Only this one window class can ever be found; another name gives false whatever the answers
    // say.
    return windowClass == QLatin1String(kOtherProductWindow) && m_answers.otherProductWindow;
}

// A key that does not open counts as an empty stored name, and an empty name accepts any account;
// the caller can tell this case by previous being empty. With "Admin" stored, "ADMIN" is accepted
// and "Guest" is not. previous may be null and is filled in on refusal too.
bool SetupAccount::IsSetupUser(const QString& account, QString* previous)
{
    Record(QStringLiteral("IsSetupUser"));
    RegKey key(QString::fromLatin1(kSetupKey), false);
    const QString stored = key.IsOpen() ? key.GetString(QString::fromLatin1(kSetupUserValue)) : QString();
    if (previous)
        *previous = stored;
    // Windows account names compare without regard to case.
    return stored.isEmpty() || stored.compare(account, Qt::CaseInsensitive) == 0;
}

void SetupAccount::SetSetupUser(const QString& account)
{
    Record(QStringLiteral("SetSetupUser"), {account});
    RegKey key(QString::fromLatin1(kSetupKey), true);
    // The log entry is made before this test, so it shows that the call was made, not that the
    // name was stored.
    if (key.IsOpen())
        key.SetString(QString::fromLatin1(kSetupUserValue), account);
}

QString InstallFolders::GetInstallFolder()
{
    Record(QStringLiteral("GetInstallFolder"));
    return m_answers.installFolder;
}

QString InstallFolders::GetDefaultFolderForQVA()
{
    Record(QStringLiteral("GetDefaultFolderForQVA"));
    return m_answers.defaultFolderForQva;
}

QString InstallFolders::GetDefaultWorkingFolder()
{
    Record(QStringLiteral("GetDefaultWorkingFolder"));
    return m_answers.workingFolder;
}

// Not recorded, unlike GetInstallFolder, so GetLocalPath leaves a single entry in the log.
QString InstallFolders::ProgramFolder()
{
    return m_answers.installFolder;
}

QString InstallFolders::GetLocalPath(const QString& fileName)
{
    Record(QStringLiteral("GetLocalPath"), {fileName});
    // The folder must come without a trailing backslash; the default one and "Qvanta64.exe" give
    // C:\Program Files\Arkenvalle\Quorvanta\Qvanta64.exe.
    return ProgramFolder() + u'\\' + fileName;
}

void UpdateCheck::ResetCheck4Updates()
{
    Record(QStringLiteral("ResetCheck4Updates"));
}

int UpdateCheck::CheckForUpdates()
{
    Record(QStringLiteral("CheckForUpdates"));
    return m_answers.updateCheck;
}

void ShellRegistration::RegisterShellFileTypes()
{
    Record(QStringLiteral("RegisterShellFileTypes"));
}

void ShellRegistration::SetHomeDir(const QString& folder)
{
    Record(QStringLiteral("SetHomeDir"), {folder});
    m_homeDir = folder;
}

void ShellRegistration::RegisterVerbs()
{
    Record(QStringLiteral("RegisterVerbs"));
}

void ShellRegistration::SetupAdvisor(const QString& productKey)
{
    Record(QStringLiteral("SetupAdvisor"), {productKey});
}

void SplashService::StartSplash(int bitmap)
{
    Record(QStringLiteral("StartSplash"), {QString::number(bitmap)});
    // With no callback installed the request is only recorded, so the log looks the same with or
    // without a real splash.
    if (m_startSplash)
        m_startSplash(bitmap);
}

void SplashService::StopSplash()
{
    Record(QStringLiteral("StopSplash"));
    if (m_stopSplash)
        m_stopSplash();
}

// False while no callback is installed. The query is not recorded, so repeated asking does not
// fill the log.
bool SplashService::IsSplashShown()
{
    return m_isSplashShown && m_isSplashShown();
}

QString HostShell::HostPathOf(const QString& windowsPath) const
{
    // The pointer form of dynamic_cast gives null for another kind of file system, which becomes
    // the empty path.
    const auto* host = dynamic_cast<const HostWinFs*>(&m_fs);
    return host ? host->HostPath(windowsPath) : QString();
}

bool HostShell::ShellExecute(const QString& file)
{
    Record(QStringLiteral("ShellExecute"), {file});
    // The whole string is compared, so "explorer.exe" passes but a full path to it does not.
    if (file.compare(QLatin1String("Explorer.exe"), Qt::CaseInsensitive) != 0)
        return false;
    const QString hostPath = HostPathOf(QStringLiteral("C:\\"));
    if (hostPath.isEmpty())
        return false;
    // A second entry marks that a host folder was found; a refused call leaves only the first.
    // With no opener installed the call still reports success.
    Record(QStringLiteral("OpenHostPath"), {hostPath});
    return !m_openHostPath || m_openHostPath(hostPath);
}
