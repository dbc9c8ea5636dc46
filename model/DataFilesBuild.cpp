/*
 * Turns the users, folder tree, filters and trusted lists into rule files in the working folder.
 * BuildDataFiles makes the early checks, creates the folder and reduces its arguments to one
 * predicate that says which ids are wanted. Build then plans file names, compiles everything in
 * memory, writes, removes and finally writes the folder-password file. Refusals end in Refuse,
 * which shows the message, while file errors loop on Retry or Cancel. RebuildOutdatedDataFiles
 * comes in through the same entry with a list of ids picked by file time. The working folder and
 * document path must be set beforehand.
 */
#include "model/DataFilesBuild.h"

#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/QvpFile.h"
#include "model/RuleFileCompiler.h"
#include "model/RuleFileServices.h"
#include "model/UserList.h"
#include "platform/MsgService.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"
#include "platform/WinPathParts.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace {

constexpr uint32_t kRetryCancelError = MB_RETRYCANCEL | MB_ICONERROR; // 0x15

// Key for comparing file names the way Windows does, without regard to case. Every lookup in
// ownerOfFile must go through it.
QString FileKey(const QString& fileName)
{
    return fileName.toUpper();
}

} // namespace

DataFilesBuild::DataFilesBuild(WinFs& fs, const FolderTree& tree, const FilterList& filters,
                               const TrustedLists& trusted, const UserList& users, const RuleFileServices& services,
                               DataFilesHost& host)
    : m_fs(fs), m_tree(tree), m_filters(filters), m_trusted(trusted), m_users(users), m_services(services), m_host(host)
{
}

std::optional<QString> DataFilesBuild::DataFileName(const QString& userName)
{
    QString name = userName;
    // Only the first backslash is replaced. A\B\C becomes A.B\C, and the one that is left makes
    // the loop below refuse the name.
    if (const qsizetype slash = name.indexOf(u'\\'); slash >= 0)
        name[slash] = u'.';
    if (name.isEmpty())
        return std::nullopt;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || QStringView(u"\\/:*?\"<>|").contains(c))
            return std::nullopt;
    }
    // Windows reads "NUL.x" and "COM1.x" as the device, whatever follows.
    if (WinPathParts::IsDeviceName(name.section(u'.', 0, 0)))
        return std::nullopt;
    return name + QLatin1String(DATA_FILE_EXTENSION);
}

QString DataFilesBuild::FilePath(const QString& fileName) const
{
    return MakePath(m_workingFolder, fileName);
}

// Keeps the error, shows the box for its kind and returns Refused, so that a caller can return the
// call itself. The caller fills m_user first, because the compiler's own error is completed with
// the user name outside it.
DataFilesResult DataFilesBuild::Refuse(const RuleBuildError& error)
{
    m_error = error;
    const void* owner = m_host.MainWindow();
    const uint32_t style = MB_OK | MB_ICONERROR;
    switch (error.m_kind) {
    case RuleBuildError::TooLarge:
        MsgFmt(owner, style, IDS_DATA_TOO_LARGE, {error.m_user, error.m_item});
        break;
    case RuleBuildError::NameTooLong:
        MsgFmt(owner, style, IDS_DATA_NAME_TOO_LONG, {error.m_user, error.m_item});
        break;
    case RuleBuildError::BadUserName:
        MsgFmt(owner, style, IDS_BAD_DATA_FILE_NAME, {error.m_user});
        break;
    case RuleBuildError::SameFileName:
        MsgFmt(owner, style, IDS_SAME_DATA_FILE_NAME, {error.m_user, error.m_item});
        break;
    case RuleBuildError::None:
        break;
    }
    return DataFilesResult::Refused;
}

DataFilesResult DataFilesBuild::BuildDataFiles(DataFilesScope scope, DataFilesWipe wipeOthers, uint16_t user,
                                               const std::vector<uint16_t>* users)
{
    m_error = RuleBuildError();
    if (m_host.IsBuildSuspended())
        return DataFilesResult::Suspended;
    const bool all = scope == DataFilesScope::AllUsers;
    bool wipe = wipeOthers == DataFilesWipe::RemoveOthers;
    if (all) {
        if (m_documentPath.isEmpty())
            return DataFilesResult::NoDocument;
        // All users implies the wipe, whatever wipeOthers says.
        wipe = true;
    }
    // The folder is tested again before each attempt, so one that was created by hand while the
    // box was open ends the loop.
    while (!m_fs.FolderExists(m_workingFolder) && !m_fs.CreateFolder(m_workingFolder)) {
        if (MsgFmt(m_host.MainWindow(), kRetryCancelError, IDS_CANNOT_CREATE_WORKING_FOLDER, {m_workingFolder}) !=
            IDRETRY)
            return DataFilesResult::FolderCancelled;
    }
    m_host.SetStatusTextById(IDS_BUILDING_DATA_FILES);

    // A list of ids takes precedence over both the scope and the single id. The lambda holds only
    // the pointer, so the list must live until Build returns.
    std::function<bool(uint16_t)> targeted;
    if (users)
        targeted = [users](uint16_t id) { return std::find(users->begin(), users->end(), id) != users->end(); };
    else if (all)
        targeted = [](uint16_t) { return true; };
    else
        targeted = [user](uint16_t id) { return id == user; };

    QStringList networkLocked;
    const DataFilesResult result = Build(wipe, targeted, networkLocked);
    // A refused build wrote nothing: the unlock program stays where the rule
    // files in force need it.
    if (result != DataFilesResult::Refused)
        UpdateUnlockProgramList(networkLocked, m_host, m_host.MainWindow());
    m_host.SetStatusText(QString());
    return result;
}

DataFilesResult DataFilesBuild::Build(bool wipe, const std::function<bool(uint16_t)>& targeted,
                                      QStringList& networkLocked)
{
    RuleFileCompiler compiler(m_tree, m_filters, m_trusted, m_services);
    const QString defaultName = m_users.GetEntryText(0);
    // Compiled even when the Default file is not wanted, because this is the one call that fills
    // networkLocked for the unlock-program list.
    std::optional<RuleWords> defaultBlock = compiler.BuildDataBlock(0, &networkLocked);
    if (!defaultBlock) {
        RuleBuildError e = compiler.Error();
        e.m_user = defaultName;
        networkLocked.clear();
        return Refuse(e);
    }
    const UserIdSet withValues = compiler.CollectUsersWithValues();

    // Every file name in use, checked whether or not its user is rebuilt now,
    // so that no file can stand for two users and no removal can take
    // another user's file.
    struct Planned {
        QString m_user;
        QString m_file;
        uint16_t m_id = 0;
        bool m_write = false;
    };
    const QString defaultFile = QString::fromLatin1(DEFAULT_DATA_FILE);
    QHash<QString, QString> ownerOfFile; // upper-case file name -> user
    // Default.QVD is taken from the start, even when it is not rebuilt. A user named "default"
    // with values gives "default.QVD", whose key DEFAULT.QVD is found here, and the build is
    // refused.
    ownerOfFile.insert(FileKey(defaultFile), defaultName);
    std::vector<Planned> writes;
    std::vector<Planned> removals;
    if (targeted(0)) {
        if (FilePath(defaultFile).size() > RULE_MAX_NAME)
            return Refuse({RuleBuildError::BadUserName, defaultName, FilePath(defaultFile)});
        writes.push_back({defaultName, defaultFile, 0, true});
    }
    // Entry 0 is the Default entry, handled above.
    for (int i = 1; i < m_users.GetUserCount(); ++i) {
        const UserRecord* record = m_users.GetUser(i);
        const uint16_t id = record->Id();
        const bool hasValues = id != 0 && withValues.test(id);
        const std::optional<QString> file = DataFileName(record->m_name);
        const bool usable = file && FilePath(*file).size() <= RULE_MAX_NAME;
        // A bad name stops the build only when the user has values and so needs a file. Without
        // values the user is skipped below, as no file can exist under such a name.
        if (hasValues) {
            if (!usable)
                return Refuse({RuleBuildError::BadUserName, record->m_name, QString()});
            const QString key = FileKey(*file);
            if (const auto other = ownerOfFile.constFind(key); other != ownerOfFile.constEnd())
                return Refuse({RuleBuildError::SameFileName, record->m_name, *other});
            ownerOfFile.insert(key, record->m_name);
        }
        if (!targeted(id) || !usable)
            continue;
        (hasValues ? writes : removals).push_back({record->m_name, *file, id, hasValues});
    }

    // Compile every file before the first is written.
    std::vector<QByteArray> blocks;
    // blocks runs parallel to writes: blocks[i] is the content of writes[i].
    blocks.reserve(writes.size());
    for (const Planned& p : writes) {
        // The Default block made above is taken, not copied.
        std::optional<RuleWords> block =
            p.m_id == 0 && defaultBlock ? std::exchange(defaultBlock, std::nullopt) : compiler.BuildDataBlock(p.m_id);
        if (!block) {
            RuleBuildError e = compiler.Error();
            e.m_user = p.m_user;
            networkLocked.clear();
            return Refuse(e);
        }
        blocks.push_back(RuleWordsToBytes(*block));
    }

    // A cancel here leaves the files written so far in place and skips the removals and the
    // folder-password file.
    for (size_t i = 0; i < writes.size(); ++i)
        if (!WriteDataFile(writes[i].m_file, &blocks[i]))
            return DataFilesResult::WriteCancelled;

    // The new set is complete: now the files of users without values go.
    QStringList remove;
    // Different users can map to one file: A\B and A.B both give A.B.QVD. If only A\B has values,
    // the file is theirs and must survive the removal planned for A.B.
    for (const Planned& p : removals)
        if (!ownerOfFile.contains(FileKey(p.m_file)))
            remove.append(p.m_file);
    // Names are only collected during the listing and deleted afterwards. Files that belong to
    // users with values stay even if those users were not rebuilt in this run.
    if (wipe) {
        m_fs.ForEachEntry(m_workingFolder, [&](const QString&, const WinFindData& entry) {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                entry.cFileName.endsWith(QLatin1String(DATA_FILE_EXTENSION), Qt::CaseInsensitive) &&
                !ownerOfFile.contains(FileKey(entry.cFileName)) &&
                !remove.contains(entry.cFileName, Qt::CaseInsensitive))
                remove.append(entry.cFileName);
            return true;
        });
    }
    for (const QString& file : remove)
        if (!WriteDataFile(file, nullptr))
            return DataFilesResult::WriteCancelled;

    const bool passwordsWritten = WriteFolderPasswordFile();
    // Announced even when the folder-password file failed, since the rule files are in place by
    // now.
    m_host.AnnounceWorkingFolder(m_workingFolder);
    return passwordsWritten ? DataFilesResult::Done : DataFilesResult::PasswordFileFailed;
}

// Null and empty data both mean removal, and a file that is already absent counts as removed. The
// same name may therefore be removed twice without an error.
bool DataFilesBuild::WriteDataFile(const QString& fileName, const QByteArray* data)
{
    const QString path = FilePath(fileName);
    for (;;) {
        const bool ok = data && !data->isEmpty() ? m_fs.WriteFileAtomic(path, *data)
                                                 : (!m_fs.Exists(path) || m_fs.DeleteFile(path, true));
        if (ok)
            return true;
        if (MsgFmt(m_host.MainWindow(), kRetryCancelError, IDS_CANNOT_WRITE_FILE_PATH, {path}) != IDRETRY)
            return false;
    }
}

bool DataFilesBuild::WriteFolderPasswordFile()
{
    const QString path = FilePath(QString::fromLatin1(QVP_FILE_NAME));
    const uint32_t old = m_fs.GetFileAttributes(path);
    // The attributes are read before the write and put back after it, because the replacement
    // needs read-only cleared and may not carry them over. A new file gets the archive attribute.
    const uint32_t keep = old != INVALID_FILE_ATTRIBUTES ? old : FILE_ATTRIBUTE_ARCHIVE;
    FolderPwExportList sets;
    m_tree.ExportPasswordSets(sets);
    const QByteArray bytes =
        BuildFolderPasswordFile(sets, [this](const QString& p) { return m_services.MakeMixPath(p); });
    sets.clear();
    if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY))
        m_fs.SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    bool written = false;
    for (;;) {
        written = m_fs.WriteFileAtomic(path, bytes);
        // On success the first operand ends the test and no box appears.
        if (written || MsgFmt(m_host.MainWindow(), kRetryCancelError, IDS_CANNOT_WRITE_FILE, {path}) != IDRETRY)
            break;
    }
    // The old file is still whole after a cancel; it keeps its attributes too.
    if (m_fs.FileExists(path))
        m_fs.SetFileAttributes(path, keep);
    return written;
}

bool DataFilesBuild::RebuildOutdatedDataFiles()
{
    const std::optional<FileTime> documentTime = m_fs.GetTime(m_documentPath);
    if (!documentTime)
        return true;
    std::vector<uint16_t> stale;
    for (int i = 0; i < m_users.GetUserCount(); ++i) {
        const UserRecord* record = m_users.GetUser(i);
        const uint16_t id = i == 0 ? 0 : record->Id();
        const std::optional<QString> file =
            i == 0 ? std::optional<QString>(QString::fromLatin1(DEFAULT_DATA_FILE)) : DataFileName(record->m_name);
        if (!file)
            continue;
        const std::optional<FileTime> time = m_fs.GetTime(FilePath(*file));
        // Equal times count as current. A missing file counts as stale also for a user without
        // values; Build then plans a removal, which succeeds at once.
        if (!time || *documentTime > *time)
            stale.push_back(id);
    }
    // Sorted so that unique can drop ids shared by several entries.
    std::sort(stale.begin(), stale.end());
    stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
    // 0xFFFF is not used, since the list decides. The result is not passed on, so a refused or
    // cancelled build still returns true.
    if (!stale.empty())
        BuildDataFiles(DataFilesScope::GivenUsers, DataFilesWipe::KeepOthers, 0xFFFF, &stale);
    return true;
}

bool DataFilesBuild::BeforeExitCheck(bool documentModified, const std::function<void()>& processAllMessages)
{
    if (documentModified)
        return true;
    // Must come before the file times are read, otherwise files that a waiting build is about to
    // renew would be found stale and built twice.
    if (processAllMessages)
        processAllMessages();
    return RebuildOutdatedDataFiles();
}
