/*
 * Answers the rule compiler's questions about paths and drives, mostly by passing them on to
 * WinFs. ModulePathMap builds on this to turn DOS paths into device paths, remembering each
 * drive's device.
 */
#include "model/RuleFileServices.h"

#include "platform/WinFs.h"
#include "platform/WinPath.h"

RuleFileServices::RuleFileServices(const WinFs& fs, const QString& homeDir) : m_fs(fs), m_homeDir(homeDir) {}

RuleFileServices::~RuleFileServices() = default;

QString RuleFileServices::ConvertToShortPath(const QString& path) const
{
    return m_fs.ConvertToShortPath(path);
}

QString RuleFileServices::QueryDosDevice(const QString& drive) const
{
    return m_fs.QueryDosDevice(drive);
}

QString RuleFileServices::GetUniversalName(const QString& path) const
{
    return m_fs.GetUniversalName(path);
}

uint32_t RuleFileServices::GetFileAttributes(const QString& path) const
{
    return m_fs.GetFileAttributes(path);
}

std::optional<QString> RuleFileServices::ResolveUncPath(const QString&) const
{
    // With no resolved path, the compiler lists a hidden network folder under its tree path only.
    return std::nullopt;
}

QString RuleFileServices::GetSatellitePath(const QString& fileName) const
{
    return m_homeDir.isEmpty() ? fileName : MakePath(m_homeDir, fileName);
}

std::optional<QString> RuleFileServices::MakeMixPath(const QString& path) const
{
    return path;
}

QString ModulePathMap::ModuleDosToDevicePath(const QString& path)
{
    // Dropping one of the two leading backslashes turns \\srv\pub into \Device\Mup\srv\pub.
    if (IsNetworkPath(path))
        return QStringLiteral("\\Device\\Mup") + path.mid(1);
    // "X:" alone or "X:\..." only; "X:name" is relative to a drive's current
    // folder and has no device form.
    if (path.size() < 2 || GetDrive(path[0]) < 0 || path[1] != u':' || (path.size() > 2 && !IsSep(path[2])))
        return path;
    const QChar letter = path[0].toUpper();
    auto it = m_devices.find(letter);
    // An empty answer is stored too, so a drive without a device is not queried again. The
    // upper-case key lets c: and C: share an entry.
    if (it == m_devices.end())
        it = m_devices.insert(letter, m_services.QueryDosDevice(QString(letter) + u':'));
    if (it->isEmpty())
        return path;
    return *it + path.mid(2);
}
