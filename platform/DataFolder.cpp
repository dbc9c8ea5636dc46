#include "DataFolder.h"

#include "Resource.h"
#include "Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace {
bool IsOwnDirectory(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The folder last made sure of, and the QVANTA_HOME that named it.
struct EnsuredFolder {
    std::mutex mutex;
    QByteArray named;
    QString ensured;
    QByteArray ensuredNative;
};

EnsuredFolder& Ensured()
{
    static EnsuredFolder state;
    return state;
}
} // namespace

QString DataFolderName()
{
    EnsuredFolder& state = Ensured();
    const QByteArray home = qgetenv("QVANTA_HOME");
    {
        std::lock_guard lock(state.mutex);
        if (!home.isEmpty() && home == state.named && !state.ensured.isEmpty())
            return state.ensured;
    }
    return DataFolder();
}

QString DataFolder()
{
    // Asked for often: an absolute folder named in the environment is
    // cleaned once, not at every call.
    EnsuredFolder& state = Ensured();
    const QByteArray home = qgetenv("QVANTA_HOME");
    {
        std::lock_guard lock(state.mutex);
        if (!home.isEmpty() && home == state.named && !state.ensured.isEmpty() &&
            ::access(state.ensuredNative.constData(), F_OK) == 0)
            return state.ensured;
    }
    QString folder = QFile::decodeName(home);
    if (folder.isEmpty()) {
        // Not AppLocalDataLocation itself: that one depends on the organisation
        // and application names, which a test or a tool may set differently.
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (folder.isEmpty())
            folder = QDir::homePath() + QStringLiteral("/.local/share");
        folder += QStringLiteral("/Quorvanta");
    }
    const bool absolute = folder.startsWith(u'/');
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // The folder is made and tightened once per place, not at every call.
    std::lock_guard lock(state.mutex);
    state.named = absolute ? home : QByteArray();
    if (folder != state.ensured || !QFileInfo::exists(folder)) {
        MakeOwnerOnlyFolder(folder);
        // A folder left by an earlier version or made by hand may be open to
        // others; everything below it is then out of their reach too.
        RestrictToOwner(folder);
        state.ensured = folder;
        state.ensuredNative = QFile::encodeName(folder);
    }
    return folder;
}

bool IsInDataFolder(const QString& hostPath)
{
    const QString data = DataFolder();
    const QString path = QDir::cleanPath(hostPath);
    return path == data || path.startsWith(data + u'/');
}

bool MakeOwnerOnlyFolder(const QString& hostPath)
{
    const QString path = QDir::cleanPath(QDir(hostPath).absolutePath());
    if (QFileInfo(path).isDir())
        return true;
    const int slash = path.lastIndexOf(u'/');
    if (slash > 0 && !MakeOwnerOnlyFolder(path.left(slash)))
        return false;
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0)
        return QFileInfo(path).isDir(); // made meanwhile by someone else
    // The umask can only take bits away; set the mode exactly all the same.
    ::chmod(native.constData(), 0700);
    return true;
}

bool RestrictToOwner(const QString& hostPath)
{
    const QByteArray native = QFile::encodeName(hostPath);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0 || S_ISLNK(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return ::chmod(native.constData(), st.st_mode & 07700) == 0;
}

namespace {
// Why the folder entry at path is refused, or nothing. A folder of ours that
// others may change is closed first.
std::optional<QString> FolderFault(const QString& path, bool followLink)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if ((followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st)) != 0)
        return std::nullopt;
    if (S_ISLNK(st.st_mode))
        return LoadString(IDS_FILE_IS_LINK);
    if (!S_ISDIR(st.st_mode))
        return std::nullopt;
    if (st.st_uid != ::geteuid())
        return LoadString(IDS_FILE_NOT_OURS);
    if ((st.st_mode & 022) && (::chmod(native.constData(), st.st_mode & 07700) != 0))
        return LoadString(IDS_FOLDER_OPEN_TO_OTHERS);
    return std::nullopt;
}

std::optional<FolderRefusal> CheckFolders(const QString& folder, int depth)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                     QDir::NoDotAndDotDot | QDir::NoSymLinks);
    const QStringList links =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : links) {
        const QString path = folder + u'/' + name;
        if (!names.contains(name)) {
            // A link in a folder's place would lead the program's files
            // elsewhere; a link to a file is refused where it is read.
            if (QFileInfo(path).isDir())
                return FolderRefusal{path, LoadString(IDS_FILE_IS_LINK)};
            continue;
        }
        if (auto why = FolderFault(path, false))
            return FolderRefusal{path, *why};
        if (depth > 1 && QFileInfo(path).isDir())
            if (auto inner = CheckFolders(path, depth - 1))
                return inner;
    }
    return std::nullopt;
}
} // namespace

std::optional<FolderRefusal> CheckDataFolder()
{
    const QString data = DataFolder();
    if (auto why = FolderFault(data, true))
        return FolderRefusal{data, *why};
    // The folders the program makes, and the drive roots of the sandbox.
    return CheckFolders(data, 2);
}

int RemoveLeftoverSaveFiles(const QString& hostFolder, const QStringList& extensions)
{
    if (!IsOwnDirectory(QFile::encodeName(hostFolder)))
        return 0;
    // An atomic save's temporary name: the final name and six random letters or
    // digits after a point.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.([^.]+)\\.[A-Za-z0-9]{6}$"));
    int removed = 0;
    const QStringList names = QDir(hostFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch() || !extensions.contains(m.captured(1), Qt::CaseInsensitive))
            continue;
        const QByteArray native = QFile::encodeName(hostFolder + u'/' + name);
        struct stat st;
        if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

int RemoveLeftoverDataFolderSaves()
{
    const QString data = DataFolder();
    const QStringList json{QStringLiteral("json")};
    return RemoveLeftoverSaveFiles(data, json) + RemoveLeftoverSaveFiles(data + QStringLiteral("/registry"), json);
}
