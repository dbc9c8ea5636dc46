#pragma once
// The closed-library operations the rule-file build relies on, as this
// program supplies them: 8.3 and universal names and drive devices come from
// the file system (WinFs, whose test fake can give any of them); the device
// form of program paths, UNC resolution, the product's satellite programs and
// the mixed path form of the password file are worked out here,
// deterministically. Each is virtual so that a test can replace it.
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

class WinFs;

class RuleFileServices {
public:
    // homeDir: the product's program folder (where GetSatellitePath looks).
    explicit RuleFileServices(const WinFs& fs, const QString& homeDir = QString());
    virtual ~RuleFileServices();

    const WinFs& Fs() const { return m_fs; }

    // utility ConvertToShortPath: the 8.3 form of a path.
    virtual QString ConvertToShortPath(const QString& path) const;
    // QueryDosDeviceW: the device of a drive ("E:"), empty when unknown.
    virtual QString QueryDosDevice(const QString& drive) const;
    // utility GetUniversalName: the UNC form of a path on a mapped drive.
    virtual QString GetUniversalName(const QString& path) const;
    // GetFileAttributesW.
    virtual uint32_t GetFileAttributes(const QString& path) const;
    // core ResolveUncPath: the local form of a network path when this
    // computer can tell it; none by default.
    virtual std::optional<QString> ResolveUncPath(const QString& path) const;
    // core GetSatellitePath: a program of the product beside this one.
    virtual QString GetSatellitePath(const QString& fileName) const;
    // utility MakeMixPath: the path form the password file carries; the path
    // itself by default.
    virtual std::optional<QString> MakeMixPath(const QString& path) const;

private:
    const WinFs& m_fs;
    QString m_homeDir;
};

// core ModuleDosToDevicePath with its module path map: the drive of a program
// path becomes the drive's device ("C:\\X.EXE" -> "\\Device\\HarddiskVolume1\\X.EXE"),
// a UNC path goes below "\\Device\\Mup"; anything else (a bare file name, a
// pattern without a drive) stays as it is. The device of each drive is asked
// for once per map.
class ModulePathMap {
public:
    explicit ModulePathMap(const RuleFileServices& services) : m_services(services) {}
    QString ModuleDosToDevicePath(const QString& path);

private:
    const RuleFileServices& m_services;
    QHash<QChar, QString> m_devices;
};
