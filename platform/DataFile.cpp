#include "DataFile.h"

#include "DataFolder.h"
#include "Resource.h"
#include "Texts.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The string table's words for each fault, in the order of the enum from Link.
constexpr int kFaultTextIds[] = {IDS_FILE_IS_LINK,   IDS_FILE_NOT_PLAIN,  IDS_FILE_NOT_OURS,
                                 IDS_FILE_TOO_LARGE, IDS_FILE_UNREADABLE, IDS_FILE_UNWRITABLE};

DataFileFault FaultOfStat(const struct stat& st, DataFileScope scope)
{
    if (S_ISLNK(st.st_mode))
        return DataFileFault::Link;
    if (!S_ISREG(st.st_mode))
        return DataFileFault::NotRegular;
    if (scope == DataFileScope::DataFolder && st.st_uid != ::geteuid())
        return DataFileFault::NotOurs;
    return DataFileFault::None;
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The temporary's name: the file's name and six letters or digits after a
// point, the form that an interrupted save's leftovers are known by.
QByteArray TemporaryName(const QByteArray& path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = path + '.';
    for (int i = 0; i < 6; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

void SyncFolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folder = slash <= 0 ? QByteArray("/") : path.left(slash);
    const FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}
} // namespace

DataFileScope ScopeOf(const QString& hostPath)
{
    return IsInDataFolder(hostPath) ? DataFileScope::DataFolder : DataFileScope::Anywhere;
}

DataFileFault CheckDataFile(const QString& hostPath, DataFileScope scope)
{
    const QByteArray path = QFile::encodeName(hostPath);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return DataFileFault::None;
    if (S_ISLNK(st.st_mode) && scope == DataFileScope::Anywhere && ::stat(path.constData(), &st) != 0)
        return DataFileFault::None; // a dangling link elsewhere: as missing
    return FaultOfStat(st, scope);
}

DataFileRead ReadDataFile(const QString& hostPath, qint64 maxBytes, DataFileScope scope)
{
    DataFileRead result;
    const QByteArray path = QFile::encodeName(hostPath);
    // Without blocking: a pipe in the file's place would keep open() waiting
    // for a writer for ever.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (scope == DataFileScope::DataFolder)
        flags |= O_NOFOLLOW;
    const FileDescriptor fd(::open(path.constData(), flags));
    if (fd.Get() < 0) {
        result.fault = errno == ENOENT                                        ? DataFileFault::Missing
                       : errno == ELOOP && scope == DataFileScope::DataFolder ? DataFileFault::Link
                                                                              : DataFileFault::ReadFailed;
        return result;
    }
    // What is open is judged, not the name: it may change in between.
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) {
        result.fault = DataFileFault::ReadFailed;
        return result;
    }
    if ((result.fault = FaultOfStat(st, scope)) != DataFileFault::None)
        return result;
    if (st.st_size > maxBytes) {
        result.fault = DataFileFault::TooLarge;
        return result;
    }
    // One read into a buffer of the size seen, one byte more to notice a file
    // that grew meanwhile; never more than the limit.
    QByteArray data(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got > maxBytes)
                break;
            data.resize(qsizetype(std::min<qint64>(qint64(data.size()) * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd.Get(), data.data() + got, size_t(data.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.fault = DataFileFault::ReadFailed;
            return result;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes) {
        result.fault = DataFileFault::TooLarge;
        return result;
    }
    data.truncate(qsizetype(got));
    result.bytes = std::move(data);
    return result;
}

DataFileFault WriteDataFile(const QString& hostPath, const QByteArray& bytes, DataFileScope scope)
{
    QString target = hostPath;
    if (scope == DataFileScope::Anywhere) {
        // A file a person picked elsewhere may be a link: its target is
        // written, as any program saving there would.
        const QString resolved = QFileInfo(hostPath).canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    if (const DataFileFault fault = CheckDataFile(target, scope); fault != DataFileFault::None)
        return fault;
    const QByteArray path = QFile::encodeName(target);
    QByteArray temporary;
    int opened = -1;
    for (int attempt = 0; attempt < 16 && opened < 0; ++attempt) {
        temporary = TemporaryName(path);
        // Made here or not at all: never a file or a link planted under the
        // temporary's name.
        opened = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (opened < 0 && errno != EEXIST)
            break;
    }
    FileDescriptor fd(opened);
    if (fd.Get() < 0)
        return DataFileFault::WriteFailed;
    // The umask can only take bits away; the mode is the owner's alone.
    const bool ok = ::fchmod(fd.Get(), S_IRUSR | S_IWUSR) == 0 && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0 &&
                    fd.Close() && ::rename(temporary.constData(), path.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return DataFileFault::WriteFailed;
    }
    SyncFolderOf(path);
    return DataFileFault::None;
}

QString DataFileFaultText(DataFileFault fault)
{
    const int index = int(fault) - int(DataFileFault::Link);
    if (index < 0 || index >= int(std::size(kFaultTextIds)))
        return {};
    return LoadString(kFaultTextIds[index]);
}
