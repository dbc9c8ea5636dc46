#include "app/StartupServices.h"

#include "app/SingleInstance.h"
#include "platform/HostWinFs.h"
#include "platform/RegKey.h"
#include "platform/WinFs.h"

StartupServices::StartupServices(WinFs& fs) : m_fs(fs) {}

StartupServices::~StartupServices() = default;

void StartupServices::Record(const QString& name, const QStringList& args)
{
    m_log.append(args.isEmpty() ? name : name + u' ' + args.join(u'|'));
}

QStringList StartupServices::LogNames() const
{
    QStringList names;
    for (const QString& entry : m_log)
        names.append(entry.section(u' ', 0, 0));
    return names;
}

void StartupServices::SetAppUserModelId(const QString& id)
{
    Record(QStringLiteral("SetAppUserModelId"), {id});
}

void StartupServices::CreateAppInstance(const QString& name)
{
    Record(QStringLiteral("CreateAppInstance"), {name});
}

bool StartupServices::IsWow64()
{
    Record(QStringLiteral("IsWow64"));
    return m_answers.isWow64;
}

bool StartupServices::IsPowerUser()
{
    Record(QStringLiteral("IsPowerUser"));
    return m_answers.isPowerUser;
}

bool StartupServices::RunSatelliteFileElevated(const QString& file, const QStringList& args)
{
    // This platform has no elevation of its own; only a test makes it work.
    Record(QStringLiteral("RunSatelliteFileElevated"), QStringList{file} + args);
    return m_answers.elevatedStartSucceeds;
}

void StartupServices::ChangeWindowMessageFilter(unsigned message, int action)
{
    Record(QStringLiteral("ChangeWindowMessageFilter"), {QString::number(message), QString::number(action)});
}

bool StartupServices::ActivatePrevWnd(const QString& windowClass)
{
    Record(QStringLiteral("ActivatePrevWnd"), {windowClass});
    if (m_answers.previousWindow)
        return *m_answers.previousWindow;
    return m_single && m_single->ActivateRunningCopy();
}

bool StartupServices::ActivatePrevDlg(int dialogId)
{
    Record(QStringLiteral("ActivatePrevDlg"), {QString::number(dialogId)});
    return m_answers.previousDialog;
}

bool StartupServices::FindWindow(const QString& windowClass)
{
    Record(QStringLiteral("FindWindow"), {windowClass});
    return windowClass == QLatin1String(kOtherProductWindow) && m_answers.otherProductWindow;
}

bool StartupServices::IsSetupUser(const QString& account, QString* previous)
{
    Record(QStringLiteral("IsSetupUser"));
    RegKey key(QString::fromLatin1(kSetupKey), false);
    const QString stored = key.IsOpen() ? key.GetString(QString::fromLatin1(kSetupUserValue)) : QString();
    if (previous)
        *previous = stored;
    // Windows account names compare without regard to case.
    return stored.isEmpty() || stored.compare(account, Qt::CaseInsensitive) == 0;
}

void StartupServices::SetSetupUser(const QString& account)
{
    Record(QStringLiteral("SetSetupUser"), {account});
    RegKey key(QString::fromLatin1(kSetupKey), true);
    if (key.IsOpen())
        key.SetString(QString::fromLatin1(kSetupUserValue), account);
}

QString StartupServices::GetInstallFolder()
{
    Record(QStringLiteral("GetInstallFolder"));
    return m_answers.installFolder;
}

QString StartupServices::GetDefaultFolderForQVA()
{
    Record(QStringLiteral("GetDefaultFolderForQVA"));
    return m_answers.defaultFolderForQva;
}

QString StartupServices::GetDefaultWorkingFolder()
{
    Record(QStringLiteral("GetDefaultWorkingFolder"));
    return m_answers.workingFolder;
}

QString StartupServices::ProgramFilePath()
{
    return m_answers.installFolder + u'\\' + QLatin1String(kProgramFileName);
}

QString StartupServices::ProgramFolder()
{
    return m_answers.installFolder;
}

QString StartupServices::GetLocalPath(const QString& fileName)
{
    Record(QStringLiteral("GetLocalPath"), {fileName});
    return ProgramFolder() + u'\\' + fileName;
}

void StartupServices::ResetCheck4Updates()
{
    Record(QStringLiteral("ResetCheck4Updates"));
}

int StartupServices::CheckForUpdates()
{
    Record(QStringLiteral("CheckForUpdates"));
    return m_answers.updateCheck;
}

void StartupServices::RegisterShellFileTypes()
{
    Record(QStringLiteral("RegisterShellFileTypes"));
}

void StartupServices::SetHomeDir(const QString& folder)
{
    Record(QStringLiteral("SetHomeDir"), {folder});
    m_homeDir = folder;
}

void StartupServices::RegisterVerbs()
{
    Record(QStringLiteral("RegisterVerbs"));
}

void StartupServices::SetupAdvisor(const QString& productKey)
{
    Record(QStringLiteral("SetupAdvisor"), {productKey});
}

void StartupServices::DoFastExitWin(int how, int reason)
{
    // Restarting the computer is not this program's to do here; the request
    // is only recorded.
    Record(QStringLiteral("DoFastExitWin"), {QString::number(how), QString::number(reason)});
}

void StartupServices::StartSplash(int bitmap)
{
    Record(QStringLiteral("StartSplash"), {QString::number(bitmap)});
    if (m_startSplash)
        m_startSplash(bitmap);
}

void StartupServices::StopSplash()
{
    Record(QStringLiteral("StopSplash"));
    if (m_stopSplash)
        m_stopSplash();
}

bool StartupServices::IsSplashShown()
{
    return m_isSplashShown && m_isSplashShown();
}

QString StartupServices::HostPathOf(const QString& windowsPath) const
{
    const auto* host = dynamic_cast<const HostWinFs*>(&m_fs);
    return host ? host->HostPath(windowsPath) : QString();
}

bool StartupServices::ShellExecute(const QString& file)
{
    Record(QStringLiteral("ShellExecute"), {file});
    if (file.compare(QLatin1String("Explorer.exe"), Qt::CaseInsensitive) != 0)
        return false;
    const QString hostPath = HostPathOf(QStringLiteral("C:\\"));
    if (hostPath.isEmpty())
        return false;
    Record(QStringLiteral("OpenHostPath"), {hostPath});
    return !m_openHostPath || m_openHostPath(hostPath);
}
