/*
 * Answers file system questions from the class's own attribute, find-data, subfolder and
 * drive-type calls, keeping no state here. Short paths, universal names and interrupted saves get
 * fixed answers: the path itself, an empty string and zero.
 */
#include "WinFs.h"

#include "WinPath.h"

bool WinFs::FileExists(const QString& path) const
{
    const uint32_t a = GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WinFs::FolderExists(const QString& path) const
{
    const uint32_t a = GetFileAttributes(path);
    // The invalid value has every bit set, so without the first test a missing path would pass as
    // a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool WinFs::IsFolderHasSubfolders(const QString& folder) const
{
    bool found = false;
    ForEachSubfolder(folder, [&found](const QString&, const WinFindData&) {
        found = true;
        return false;
    });
    return found;
}

std::optional<FileTime> WinFs::GetTime(const QString& path) const
{
    const auto data = GetFindData(path);
    if (!data)
        return std::nullopt;
    return data->ftLastWriteTime;
}

bool WinFs::SetReadOnly(const QString& path, bool readOnly)
{
    const uint32_t a = GetFileAttributes(path);
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    // The old read-only bit is left out of the mask, so passing false clears it.
    uint32_t keep = a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    if (readOnly)
        keep |= FILE_ATTRIBUTE_READONLY;
    // With no bit left, NORMAL is passed, a value that is valid only on its own.
    return SetFileAttributes(path, keep ? keep : FILE_ATTRIBUTE_NORMAL);
}

QString WinFs::ConvertToShortPath(const QString& path) const
{
    return path;
}

QString WinFs::GetUniversalName(const QString&) const
{
    return {};
}

QString WinFs::QueryDosDevice(const QString& drive) const
{
    if (drive.size() < 2 || drive.size() > 3 || !IsDrivePath(drive))
        return {};
    const int number = GetDrive(drive[0]);
    const int type = GetDriveType(number);
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN)
        return {};
    // Devices are numbered among the drives of their sort, in letter order.
    int index = 0;
    // With only C: and D: fixed and E: a CD-ROM, D: gets index 1 and so HarddiskVolume2, while E:
    // gets CdRom0. Remote drives count among the non-CD drives.
    for (int n = 0; n < number; ++n) {
        const int t = GetDriveType(n);
        if (t != DRIVE_NO_ROOT_DIR && t != DRIVE_UNKNOWN && (t == DRIVE_CDROM) == (type == DRIVE_CDROM))
            ++index;
    }
    if (type == DRIVE_CDROM)
        return QStringLiteral("\\Device\\CdRom%1").arg(index);
    if (type == DRIVE_REMOTE)
        return QStringLiteral("\\Device\\LanmanRedirector\\;%1:").arg(drive[0].toUpper());
    return QStringLiteral("\\Device\\HarddiskVolume%1").arg(index + 1);
}

int WinFs::RemoveInterruptedSaves(const QString&, const QStringList&)
{
    return 0;
}

QString CorruptCopyName(const QString& path, const std::function<bool(const QString&)>& taken)
{
    QString name = path + QStringLiteral(".corrupt");
    // Tries ".corrupt", then ".corrupt-2" and up. The bound ends the search at ".corrupt-9999",
    // which is returned even if taken.
    for (int n = 2; taken(name) && n < 10000; ++n)
        name = path + QStringLiteral(".corrupt-") + QString::number(n);
    return name;
}
