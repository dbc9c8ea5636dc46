/*
 * Presents host folders as Windows drives and shares, following a mapping kept in the registry.
 * Resolve turns a Windows path into a host path, matching names regardless of case, and the file
 * calls work on its answer. Creating, writing, renaming and deleting also ask MayChange, which
 * keeps them below the mapped root. Attributes that the host cannot express are held in memory and
 * in the registry under the host path, and move or go with their file. Spellings found in a folder
 * are remembered just between HoldListings and ReleaseListings, and changes to the tree forget
 * them.
 */
#include "HostWinFs.h"

#include "DataFile.h"
#include "DataFolder.h"
#include "RegKey.h"
#include "RegStore.h"
#include "StandardLayout.h"
#include "WinPath.h"
#include "WinPathParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The attributes with no host counterpart, which have to be stored. Read-only comes from the write
// permissions and directory from the file type, so storing those could contradict the host.
constexpr uint32_t kStoredMask = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
// Seconds from 1601, where Windows file times begin, to 1970, where Unix times begin.
constexpr int64_t kUnixToFileTimeSeconds = 11644473600LL;

// Key of the stored attributes, so that spellings of a host path that differ in case share one
// entry.
QString Fold(const QString& s)
{
    return s.toCaseFolded();
}

// Listing order: each character upper-cased on its own, as NTFS orders names.
QString NameKey(const QString& name)
{
    // Works character by character, so the key is as long as the name. A letter whose upper case
    // takes two characters stays as it is.
    QString key = name;
    for (QChar& c : key)
        c = c.toUpper();
    return key;
}

// The key's bytes when it is ASCII only, else nothing.
QByteArray AsciiBytes(const QString& key)
{
    QByteArray bytes;
    bytes.reserve(key.size());
    for (const QChar c : key) {
        // Callers take an empty result to mean "not ASCII only" and then compare decoded names.
        if (c.unicode() >= 0x80)
            return {};
        bytes.append(char(c.unicode()));
    }
    return bytes;
}

// Whether the raw host name may be another spelling of a name whose listing
// key is asciiKey (or a key not of ASCII only, when empty). A raw name of
// ASCII only has its own upper case as its key: it is one exactly when it
// equals the key but for the case of a to z, which a compare of its bytes
// tells without decoding it. Any other name is looked at in full, as its
// upper case may be ASCII. A missing name is looked for in a whole folder,
// so this keeps a load of many missing items from decoding every name of
// their folder again for each.
bool MayBeSpelling(const char* raw, const QByteArray& asciiKey)
{
    bool equal = !asciiKey.isEmpty();
    qsizetype i = 0;
    for (; raw[i]; ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c >= 0x80)
            return true;
        // After a mismatch the loop still goes on, because a later byte outside ASCII would call
        // for the full look.
        if (equal && (i >= asciiKey.size() || (c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c) != asciiKey[i]))
            equal = false;
    }
    // The length settles names that are just the start of the key: "read" against "README" ends
    // with i at 4 of 6 and is no match. With an empty asciiKey a plain ASCII name answers false,
    // as its own key would be ASCII.
    return equal && i == asciiKey.size();
}

// A root of "/" already ends in the separator; adding another would give "//name".
QString Join(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// "/a/b" gives "/a", and "/a" gives "/", so going up step by step ends at "/".
QString HostParent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString HostName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The Windows name of a host name, or nothing when Windows cannot show it.
std::optional<QString> WindowsName(const char* raw)
{
    const QByteArray bytes(raw);
    const QString name = QFile::decodeName(bytes);
    // The name has to encode back to the same bytes. Bytes that do not decode cleanly would give a
    // name that later calls could not find, so such an entry is left out of listings.
    if (QFile::encodeName(name) != bytes || !WinPathParts::IsValidName(name))
        return std::nullopt;
    return name;
}

// The entry at path, relative to the folder open as dirFd (or to the current
// folder with AT_FDCWD, where a host path is absolute).
bool StatAt(int dirFd, const char* path, bool follow, struct statx& st)
{
    // Not every file system records a creation time, so callers must test STATX_BTIME in stx_mask
    // before using stx_btime.
    return ::statx(dirFd, path, follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) == 0;
}

bool StatX(const QString& path, bool follow, struct statx& st)
{
    return StatAt(AT_FDCWD, QFile::encodeName(path).constData(), follow, st);
}

// The listing's type says that the entry is neither a folder nor a link
// that may lead to one.
bool SurelyNoFolder(unsigned char type)
{
    // Some file systems do not fill in the type; DT_UNKNOWN therefore counts as a possible folder
    // and is looked at more closely.
    return type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN;
}

// A folder's raw entries, read straight from the kernel: opendir and
// fdopendir add a status call and two flag calls to every folder opened,
// which the has-sub-folder test of each listed folder would pay.
class RawEntries {
public:
    // The result of a failed open may be passed as it is: with a negative descriptor, Next answers
    // null at once.
    explicit RawEntries(int fd) : m_fd(fd) {}

    int Fd() const { return m_fd.Get(); }
    // The next entry; null at the end, on an error, or when nothing is open.
    const struct dirent64* Next()
    {
        // The buffer is refilled once its records are used up. A returned entry points into it, so
        // it must not be used after the next call.
        if (m_pos >= m_length) {
            const ssize_t n = Fd() < 0 ? -1 : ::getdents64(Fd(), m_buffer, sizeof m_buffer);
            if (n <= 0)
                return nullptr;
            m_length = size_t(n);
            m_pos = 0;
        }
        const auto* e = reinterpret_cast<const struct dirent64*>(m_buffer + m_pos);
        // Records differ in length with their names, so the step is the record's own length.
        m_pos += e->d_reclen;
        return e;
    }

private:
    FileDescriptor m_fd;
    size_t m_length = 0;
    size_t m_pos = 0;
    // Aligned because records are read in place. Even with names of 255 bytes several records fit.
    alignas(struct dirent64) char m_buffer[2048];
};

// Counts in units of 100 nanoseconds since 1601. One second and 500 ns after the start of 1970
// gives 11644473601 * 10000000 + 5 = 116444736010000005. Times before 1601 become 0.
FileTime ToFileTime(const struct statx_timestamp& t)
{
    const int64_t seconds = int64_t(t.tv_sec) + kUnixToFileTimeSeconds;
    if (seconds < 0)
        return 0;
    return FileTime(seconds) * 10000000ULL + t.tv_nsec / 100;
}

// Both paths must be canonical, as this compares text. The added slash keeps "/data2" from
// counting as below "/data". An empty path, the answer for something that does not exist, is below
// nothing.
bool IsUnder(const QString& canonical, const QString& root)
{
    if (canonical.isEmpty() || root.isEmpty())
        return false;
    return root == QLatin1String("/") || canonical == root || canonical.startsWith(root + u'/');
}

// The canonical form of the deepest part of path that exists.
QString CanonicalExisting(QString path)
{
    while (true) {
        const QString c = QFileInfo(path).canonicalFilePath();
        if (!c.isEmpty())
            return c;
        struct stat st;
        // The entry is there but leads nowhere. Going on to its parent would hide that, so the
        // answer is empty and IsUnder then refuses it.
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
            return {}; // a dangling link
        if (path == QLatin1String("/"))
            return {};
        path = HostParent(path);
    }
}

QString LinuxAccountName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// Folders made in the data folder (the sandbox drive) are the owner's alone.
bool MakeHostFolder(const QString& hostPath)
{
    return IsInDataFolder(hostPath) ? MakeOwnerOnlyFolder(hostPath) : QDir().mkpath(hostPath);
}

// Drops the held listings when a change is done: what it changed may be in
// them.
class ListingsForgotten {
public:
    explicit ListingsForgotten(const WinFs& fs) : m_fs(fs) {}
    // Runs at every return of a change, so one that failed halfway drops the listings as well.
    ~ListingsForgotten() { m_fs.ForgetListings(); }
    ListingsForgotten(const ListingsForgotten&) = delete;
    ListingsForgotten& operator=(const ListingsForgotten&) = delete;

private:
    const WinFs& m_fs;
};

QString MappingPath(const QString& sub)
{
    return HostWinFs::MappingKey() + u'\\' + sub;
}

// windowsPath must begin with a drive root, since its first three characters are cut off without a
// look.
QString HostFolderOf(const QString& windowsPath, const QString& hostRoot)
{
    // "C:\a\b" -> hostRoot/a/b
    QString rest = windowsPath.mid(3);
    rest.replace(u'\\', u'/');
    return rest.isEmpty() ? hostRoot : Join(hostRoot, rest);
}
} // namespace

// --- mapping

QString HostWinFs::MappingKey()
{
    // Below this key, Drives holds a subkey per letter with Path and Type, Shares holds values
    // named by the share with the host folder as text, and Attributes holds values named by the
    // host path with the attribute bits.
    return QStringLiteral("HKCU\\Software\\Arkenvalle\\HostMapping");
}

QString HostWinFs::DefaultSandbox()
{
    return DataFolder() + u'/' + QLatin1String(kSandboxRelative);
}

bool HostWinFs::CreateSandbox(const QString& hostFolder, const QString& account)
{
    const QString root = QDir::cleanPath(QDir(hostFolder).absolutePath());
    bool ok = MakeHostFolder(root);
    RegBatch batch;
    for (const StandardFolder& f : StandardFolders(account)) {
        const QString host = HostFolderOf(f.path, root);
        // The folder comes first in the expression, so one that fails does not stop the rest from
        // being made; the failure stays in ok.
        ok = MakeHostFolder(host) && ok;
        if (const uint32_t stored = f.attributes & kStoredMask)
            RegKey(MappingPath(QStringLiteral("Attributes"))).SetDWORD(host, stored);
    }
    return ok;
}

// On a first run the defaults are written to the registry and then read back by the same code as a
// stored mapping. Entries that make no sense are skipped, leaving their drive unmapped, and the
// rest still load.
HostMapping HostWinFs::LoadMapping()
{
    const QString drivesKey = MappingPath(QStringLiteral("Drives"));
    if (!RegKey(drivesKey, false).IsOpen()) {
        // First run.
        RegBatch batch;
        RegKey c(drivesKey + QStringLiteral("\\C"));
        c.SetString(QStringLiteral("Path"), QString::fromLatin1(kSandboxRelative));
        c.SetDWORD(QStringLiteral("Type"), DRIVE_FIXED);
        RegKey z(drivesKey + QStringLiteral("\\Z"));
        z.SetString(QStringLiteral("Path"), QStringLiteral("/"));
        z.SetDWORD(QStringLiteral("Type"), DRIVE_FIXED);
        RegKey(MappingPath(QStringLiteral("Shares")));
    }

    HostMapping m;
    const RegKey shares(MappingPath(QStringLiteral("Shares")), false);
    for (const QString& name : shares.ValueNames()) {
        const auto parts = WinPathParts::Parse(name);
        const QString host = shares.GetString(name);
        // The value name must be the share itself, not a folder in it, and the host folder must be
        // absolute.
        if (parts && parts->IsShare() && parts->IsRoot() && host.startsWith(u'/'))
            m.shares.push_back({parts->share, QDir::cleanPath(host)});
    }
    const RegKey drives(drivesKey, false);
    for (const QString& letter : drives.SubKeyNames()) {
        // Key names longer than one character are no drive letters and are passed over.
        const int n = letter.size() == 1 ? GetDrive(letter[0]) : -1;
        if (n < 0)
            continue;
        RegKey key(drivesKey + u'\\' + letter, false);
        QString path = key.GetString(QStringLiteral("Path"));
        if (QDir::cleanPath(path) == DefaultSandbox()) {
            // Stored whole by an earlier version: kept relative from now on,
            // so that the data folder can move.
            path = QString::fromLatin1(kSandboxRelative);
            RegKey(drivesKey + u'\\' + letter).SetString(QStringLiteral("Path"), path);
        }
        HostMapping::Drive d;
        d.type = int(key.GetDWORD(QStringLiteral("Type"), DRIVE_FIXED));
        // DRIVE_NO_ROOT_DIR lies below this range. It marks an unmapped letter in the table, so a
        // stored drive must not carry it.
        if (d.type < DRIVE_REMOVABLE || d.type > DRIVE_RAMDISK)
            continue;
        if (IsNetworkPath(path)) {
            const auto parts = WinPathParts::Parse(path);
            if (!parts || !parts->IsShare() || !parts->IsRoot())
                continue;
            d.share = parts->share;
            // A drive that leads to a share is a network drive whatever type was stored. Its host
            // folder is left empty here; Resolve looks it up among the shares.
            d.type = DRIVE_REMOTE;
        } else if (path.startsWith(u'/')) {
            d.hostFolder = QDir::cleanPath(path);
        } else if (const QString inData = QDir::cleanPath(DataFolder() + u'/' + path);
                   !path.isEmpty() && IsInDataFolder(inData) && inData != DataFolder()) {
            // A relative path must stay below the data folder once "." and ".." are worked out:
            // "../x" falls outside and is skipped. The data folder itself is refused too, as a
            // drive on it would show the registry hives and the driver state.
            d.hostFolder = inData;
        } else {
            continue;
        }
        m.drives[n] = d;
    }
    const QString sandbox = DefaultSandbox();
    // Index 2 is drive C. The sandbox is filled when C points to the default place and nothing is
    // there, so one that was removed is made anew at the next start, while other C folders are
    // left alone.
    if (m.drives[2].hostFolder == sandbox && !QFileInfo::exists(sandbox))
        CreateSandbox(sandbox, SanitizeAccountName(LinuxAccountName()));
    return m;
}

// LoadMapping finishes before the other constructor reads the stored attributes, so those that
// CreateSandbox has just written are included.
HostWinFs::HostWinFs() : HostWinFs(LoadMapping()) {}

HostWinFs::HostWinFs(HostMapping mapping)
    : m_mapping(std::move(mapping)), m_account(SanitizeAccountName(LinuxAccountName()))
{
    const RegKey attrs(MappingPath(QStringLiteral("Attributes")), false);
    for (const QString& host : attrs.ValueNames())
        if (const uint32_t a = attrs.GetDWORD(host) & kStoredMask)
            m_attributes.insert(Fold(host), {host, a});
}

HostWinFs::~HostWinFs() = default;

// --- paths

std::optional<HostWinFs::Resolved> HostWinFs::Resolve(const QString& path) const
{
    // Nothing is answered when the path does not parse, its drive or share is not mapped, or a
    // name cannot be written on the host. A missing entry does get a host path, with exists false,
    // so that callers can create it there.
    const auto parts = WinPathParts::Parse(path);
    if (!parts)
        return std::nullopt;
    Resolved r;
    r.winPath = parts->Path();
    QString share;
    if (parts->IsShare()) {
        share = parts->share;
        r.displayRoot = parts->share;
    } else {
        const HostMapping::Drive& d = m_mapping.drives[parts->drive];
        if (d.type == DRIVE_NO_ROOT_DIR)
            return std::nullopt;
        share = d.share;
        r.root = d.hostFolder;
        r.displayRoot = StripBackSlash(parts->Root()).left(2);
    }
    // A network drive gets its host folder here, through the share it stands for. A share that is
    // not in the table leaves root empty, and the path is refused.
    if (!share.isEmpty()) {
        for (const HostMapping::Share& s : m_mapping.shares)
            if (PathEquals(s.unc, share))
                r.root = s.hostFolder;
    }
    if (r.root.isEmpty())
        return std::nullopt;
    r.root = QDir::cleanPath(r.root);
    r.isRoot = parts->IsRoot();

    QString cur = r.root;
    struct stat st;
    // The root is looked at through links, so a mapped folder may itself be a link, but it has to
    // lead to a folder.
    bool exists = ::stat(QFile::encodeName(cur).constData(), &st) == 0 && S_ISDIR(st.st_mode);
    for (const QString& name : parts->names) {
        const QByteArray enc = QFile::encodeName(name);
        if (QFile::decodeName(enc) != name)
            return std::nullopt; // no host name can show it
        const QString exact = Join(cur, name);
        // Below a missing part nothing can exist, so the remaining names are added as given,
        // without looking at the disk.
        if (!exists) {
            cur = exact;
            continue;
        }
        // The exact spelling wins over others and costs one call instead of a listing. A link
        // counts as existing even when it leads nowhere.
        if (::lstat(QFile::encodeName(exact).constData(), &st) == 0) {
            cur = exact;
            continue;
        }
        const QString key = NameKey(name);
        const QString found = OtherSpelling(cur, key, AsciiBytes(key));
        // With root /r holding "docs", the path "C:\DOCS\a.txt" finds no /r/DOCS, gets "docs" from
        // the listing and goes on in /r/docs. If a.txt is missing there, the answer is
        // /r/docs/a.txt with exists false.
        exists = !found.isEmpty();
        cur = Join(cur, exists ? found : name);
    }
    r.path = cur;
    r.exists = exists;
    return r;
}

// Another spelling of the name; the first in listing order wins.
QString HostWinFs::OtherSpelling(const QString& hostFolder, const QString& key, const QByteArray& asciiKey) const
{
    if (m_listingHolds > 0) {
        auto held = m_heldSpellings.constFind(hostFolder);
        // During a hold a folder is listed once, and its names are kept by key. Later lookups,
        // including those for missing names, are answered from memory. A folder that cannot be
        // opened is kept as an empty list.
        if (held == m_heldSpellings.constEnd()) {
            QHash<QString, QString> spellings;
            if (DIR* dir = ::opendir(QFile::encodeName(hostFolder).constData())) {
                while (const dirent* e = ::readdir(dir)) {
                    const auto n = WindowsName(e->d_name);
                    if (!n)
                        continue;
                    QString& first = spellings[NameKey(*n)];
                    // The host may hold both "Docs" and "docs" under one key; taking the smaller
                    // makes the choice independent of the order in which the folder is read.
                    if (first.isEmpty() || *n < first)
                        first = *n;
                }
                ::closedir(dir);
            }
            held = m_heldSpellings.insert(hostFolder, std::move(spellings));
        }
        return held->value(key);
    }
    QString found;
    if (DIR* dir = ::opendir(QFile::encodeName(hostFolder).constData())) {
        while (const dirent* e = ::readdir(dir)) {
            // The raw bytes are tested first, so that most names that cannot match are not
            // decoded.
            if (!MayBeSpelling(e->d_name, asciiKey))
                continue;
            const auto n = WindowsName(e->d_name);
            if (n && NameKey(*n) == key && (found.isEmpty() || *n < found))
                found = *n;
        }
        ::closedir(dir);
    }
    return found;
}

void HostWinFs::HoldListings() const
{
    // Holds are counted, so they may nest. During a hold, another spelling that a different
    // program adds to a folder already listed is not noticed until the listings are dropped.
    ++m_listingHolds;
}

void HostWinFs::ReleaseListings() const
{
    --m_listingHolds;
    // The last release drops the spellings; a release without a hold is brought back to 0 so that
    // the next hold counts right.
    if (m_listingHolds <= 0) {
        m_listingHolds = 0;
        m_heldSpellings.clear();
    }
}

void HostWinFs::ForgetListings() const
{
    m_heldSpellings.clear();
}

// Gives a path for entries that do not exist yet as well; it is empty when the path has no place
// on the host.
QString HostWinFs::HostPath(const QString& path) const
{
    const auto r = Resolve(path);
    return r ? r->path : QString();
}

// Links may lead out of the mapped root, so the real place of the parent folder is compared with
// the real root. With root /r and a link /r/out to /etc, writing /r/out/x is refused, while
// deleting /r/out itself is allowed. followTarget is for changes that act on what a link leads to,
// such as writing or setting attributes.
bool HostWinFs::MayChange(const Resolved& r, bool followTarget) const
{
    const QString root = QFileInfo(r.root).canonicalFilePath();
    if (!IsUnder(CanonicalExisting(r.isRoot ? r.path : HostParent(r.path)), root))
        return false;
    if (followTarget && r.exists) {
        struct stat st;
        if (::lstat(QFile::encodeName(r.path).constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return IsUnder(QFileInfo(r.path).canonicalFilePath(), root); // a dangling link goes nowhere
    }
    return true;
}

// --- attributes

uint32_t HostWinFs::StoredAttributes(const QString& hostPath) const
{
    // Listings ask this for each entry; with nothing stored they are spared the folding of the
    // path.
    if (m_attributes.isEmpty())
        return 0;
    const auto it = m_attributes.constFind(Fold(hostPath));
    return it == m_attributes.constEnd() ? 0 : it->attributes;
}

// Replaces what was stored for the path, in memory and in the registry alike; 0 removes the entry.
// Bits outside kStoredMask are dropped.
void HostWinFs::StoreAttributes(const QString& hostPath, uint32_t attributes)
{
    attributes &= kStoredMask;
    if (attributes == StoredAttributes(hostPath))
        return;
    RegKey key(MappingPath(QStringLiteral("Attributes")));
    const auto it = m_attributes.constFind(Fold(hostPath));
    if (it != m_attributes.constEnd()) {
        // The old value may have been written in another letter case, so it is deleted under its
        // own spelling.
        key.DeleteValue(it->hostPath);
        m_attributes.erase(it);
    }
    if (attributes) {
        key.SetDWORD(hostPath, attributes);
        m_attributes.insert(Fold(hostPath), {hostPath, attributes});
    }
}

// Takes along the entry itself and what lies below it; an empty toHost forgets them. The slash in
// the test keeps "/r/ab" in place when "/r/a" moves.
void HostWinFs::MoveStoredAttributes(const QString& fromHost, const QString& toHost)
{
    if (m_attributes.isEmpty())
        return;
    const QString from = Fold(fromHost);
    // Collected first, because StoreAttributes changes the map that is being walked.
    std::vector<StoredAttr> moved;
    for (auto it = m_attributes.cbegin(); it != m_attributes.cend(); ++it)
        if (it.key() == from || it.key().startsWith(from + u'/'))
            moved.push_back(it.value());
    if (moved.empty())
        return;
    RegBatch batch;
    // The old entries all go before new ones are stored: in a rename from "a" to "A" both have the
    // same key, and a later removal would take the new entry away.
    for (const StoredAttr& a : moved)
        StoreAttributes(a.hostPath, 0);
    if (!toHost.isEmpty())
        for (const StoredAttr& a : moved)
            StoreAttributes(toHost + a.hostPath.mid(fromHost.size()), a.attributes);
}

std::optional<WinFindData> HostWinFs::DataOf(const QString& hostPath, const QString& name) const
{
    return DataAt(AT_FDCWD, QFile::encodeName(hostPath).constData(), hostPath, name);
}

// entry is what gets looked at, relative to dirFd; hostPath serves to find the stored attributes
// and must name the same entry.
std::optional<WinFindData> HostWinFs::DataAt(int dirFd, const char* entry, const QString& hostPath,
                                             const QString& name) const
{
    struct statx st;
    if (!StatAt(dirFd, entry, false, st))
        return std::nullopt;
    WinFindData d;
    uint32_t a = 0;
    mode_t mode = st.stx_mode;
    // A link shows as a reparse point and takes folder and write permission from its target. When
    // the target is missing, the link's own mode is used, so it shows as a file. The size of a
    // link is not filled in.
    if (S_ISLNK(st.stx_mode)) {
        a |= FILE_ATTRIBUTE_REPARSE_POINT;
        struct statx target;
        if (StatAt(dirFd, entry, true, target))
            mode = target.stx_mode;
    }
    if (S_ISDIR(mode)) {
        a |= FILE_ATTRIBUTE_DIRECTORY;
    } else {
        // Read-only means that nobody may write: 0444 is read-only, 0464 is not. Whether this
        // account may write is not asked.
        if (!(mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
            a |= FILE_ATTRIBUTE_READONLY;
        if (!S_ISLNK(st.stx_mode))
            d.nFileSize = st.stx_size;
    }
    if (name.startsWith(u'.'))
        a |= FILE_ATTRIBUTE_HIDDEN;
    a |= StoredAttributes(hostPath);
    // FILE_ATTRIBUTE_NORMAL stands for "no other attribute" and so is not combined with others.
    d.dwFileAttributes = a ? a : FILE_ATTRIBUTE_NORMAL;
    d.ftLastWriteTime = ToFileTime(st.stx_mtime);
    d.ftLastAccessTime = ToFileTime(st.stx_atime);
    d.ftCreationTime = (st.stx_mask & STATX_BTIME) ? ToFileTime(st.stx_btime) : d.ftLastWriteTime;
    d.cFileName = name;
    return d;
}

// --- reading

QStringList HostWinFs::GetLogicalDrives() const
{
    QStringList out;
    for (int n = 0; n < 26; ++n)
        if (m_mapping.drives[n].type != DRIVE_NO_ROOT_DIR)
            out.append(DrivePath(n));
    return out;
}

int HostWinFs::GetDriveType(int driveNumber) const
{
    return driveNumber >= 0 && driveNumber < 26 ? m_mapping.drives[driveNumber].type : DRIVE_NO_ROOT_DIR;
}

uint32_t HostWinFs::GetFileAttributes(const QString& path) const
{
    const auto d = GetFindData(path);
    return d ? d->dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

std::optional<WinFindData> HostWinFs::GetFindData(const QString& path) const
{
    const auto r = Resolve(path);
    if (!r || !r->exists)
        return std::nullopt;
    if (!r->isRoot)
        return DataOf(r->path, HostName(r->path));
    // A root takes its name from the drive or share and shows as a plain folder, so a mapped host
    // folder whose name begins with a dot does not make the drive hidden.
    struct statx st;
    if (!StatX(r->root, true, st) || !S_ISDIR(st.stx_mode))
        return std::nullopt;
    WinFindData d;
    d.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    d.ftLastWriteTime = ToFileTime(st.stx_mtime);
    d.ftLastAccessTime = ToFileTime(st.stx_atime);
    d.ftCreationTime = (st.stx_mask & STATX_BTIME) ? ToFileTime(st.stx_btime) : d.ftLastWriteTime;
    d.cFileName = r->displayRoot;
    return d;
}

// The entries are gathered and sorted, and the folder is closed, before the first callback. A
// callback that answers false ends the listing, but the result is still true; false means that the
// folder is missing or could not be opened.
bool HostWinFs::Enumerate(const QString& folder, bool foldersOnly, const ListingCallback& cb) const
{
    const auto r = Resolve(folder);
    if (!r || !r->exists)
        return false;
    DIR* dir = ::opendir(QFile::encodeName(r->path).constData());
    if (!dir)
        return false;
    // Every entry is looked at relative to the open folder: no path is
    // walked again per entry. A folder's children hint costs one more short
    // listing; an entry whose own path is longer than a path may be is left
    // unknown (asked for it, IsFolderHasSubfolders finds nothing).
    const int fd = ::dirfd(dir);
    const qsizetype entryPathBase = AppendBackSlash(r->winPath).size();
    std::vector<std::pair<QString, WinFindData>> entries;
    while (const dirent* e = ::readdir(dir)) {
        // Sorted out by the type alone, which saves a status call for each plain file.
        if (foldersOnly && SurelyNoFolder(e->d_type))
            continue;
        const auto name = WindowsName(e->d_name);
        if (!name)
            continue;
        const QString hostPath = Join(r->path, *name);
        auto data = DataAt(fd, e->d_name, hostPath, *name);
        // The entry may have gone since the folder was read.
        if (!data)
            continue;
        const uint32_t a = data->dwFileAttributes;
        if (foldersOnly) {
            if (!(a & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            // For "C:\a\" the base is 5 characters, so with MAX_PATH at 260 names of up to 255 get
            // the hint. Links keep it unknown.
            if (!(a & FILE_ATTRIBUTE_REPARSE_POINT) && entryPathBase + name->size() <= MAX_PATH)
                data->hasSubfolders = HasSubfolderAt(fd, e->d_name, hostPath) ? 1 : 0;
        }
        entries.emplace_back(NameKey(*name), std::move(*data));
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // Names that differ only in case have equal keys and are ordered by their exact spelling,
        // which keeps the order the same from call to call.
        return a.first != b.first ? a.first < b.first : a.second.cFileName < b.second.cFileName;
    });
    for (auto& [key, data] : entries)
        if (!cb(r->winPath, data))
            break;
    return true;
}

bool HostWinFs::ForEachSubfolder(const QString& folder, const ListingCallback& cb) const
{
    return Enumerate(folder, true, cb);
}

bool HostWinFs::HasSubfolderAt(int dirFd, const char* entry, const QString& hostPath) const
{
    // O_DIRECTORY makes the open fail on anything but a folder. A folder that may not be read
    // counts as having no subfolders.
    RawEntries entries(::openat(dirFd, entry, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool found = false;
    while (const struct dirent64* e = entries.Next()) {
        // Files, devices and pipes are no folders; a link may lead to one.
        if (SurelyNoFolder(e->d_type))
            continue;
        const auto name = WindowsName(e->d_name);
        if (!name)
            continue;
        // A known folder needs no further look; a link or an unknown type costs a status call to
        // learn where it leads.
        if (e->d_type == DT_DIR) {
            found = true;
        } else {
            const auto data = DataAt(entries.Fd(), e->d_name, Join(hostPath, *name), *name);
            found = data && (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        }
        if (found)
            break;
    }
    return found;
}

bool HostWinFs::IsFolderHasSubfolders(const QString& folder) const
{
    const auto r = Resolve(folder);
    return r && r->exists && HasSubfolderAt(AT_FDCWD, QFile::encodeName(r->path).constData(), r->path);
}

bool HostWinFs::ForEachEntry(const QString& folder, const ListingCallback& cb) const
{
    return Enumerate(folder, false, cb);
}

std::optional<QByteArray> HostWinFs::ReadFile(const QString& path, qint64 maxBytes) const
{
    const auto r = Resolve(path);
    if (!r || !r->exists || r->isRoot)
        return std::nullopt;
    // A device or a pipe has no size and is not read; in the data folder
    // neither is a link or another account's file.
    return ReadDataFile(r->path, maxBytes, ScopeOf(r->path)).bytes;
}

// Empty for a path that does not resolve, a missing entry or a root, as well as for whatever text
// a file without a fault has.
QString HostWinFs::FileProblem(const QString& path) const
{
    const auto r = Resolve(path);
    if (!r || !r->exists || r->isRoot)
        return {};
    return DataFileFaultText(CheckDataFile(r->path, ScopeOf(r->path)));
}

QString HostWinFs::GetSpecialFolderPath(int csidl) const
{
    return StandardSpecialFolder(csidl, m_account);
}

QString HostWinFs::GetWindowsDirectory() const
{
    return StandardWindowsDirectory();
}

QString HostWinFs::GetSystemDirectory() const
{
    return StandardSystemDirectory();
}

QString HostWinFs::GetCurrentUser() const
{
    return m_account;
}

QStringList HostWinFs::GetUserAccounts() const
{
    // The current account first, then the people's accounts of this host.
    QStringList out{m_account};
    QStringList others;
    ::setpwent();
    while (const passwd* pw = ::getpwent()) {
        // By Linux convention, numbers below 1000 belong to system accounts and 65534 to nobody.
        if (pw->pw_uid < 1000 || pw->pw_uid == 65534 || !pw->pw_name)
            continue;
        const QString name = SanitizeAccountName(QString::fromLocal8Bit(pw->pw_name));
        // Compared without case, as Windows account names are, and after cleaning, which may make
        // two host names alike.
        if (!out.contains(name, Qt::CaseInsensitive) && !others.contains(name, Qt::CaseInsensitive))
            others.append(name);
    }
    ::endpwent();
    std::sort(others.begin(), others.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
    return out + others;
}

// Works on the text alone and does not ask whether the entry exists. With Z: standing for
// \\srv\pub, "Z:\a\b" gives "\\srv\pub\a\b"; paths on local drives and share paths give an empty
// text.
QString HostWinFs::GetUniversalName(const QString& path) const
{
    const auto parts = WinPathParts::Parse(path);
    if (!parts || parts->IsShare() || m_mapping.drives[parts->drive].share.isEmpty())
        return {};
    QString unc = m_mapping.drives[parts->drive].share;
    if (!parts->names.isEmpty())
        unc += u'\\' + parts->names.join(u'\\');
    return unc;
}

// --- changes

bool HostWinFs::CreateFolder(const QString& path)
{
    const ListingsForgotten forget(*this);
    const auto r = Resolve(path);
    if (!r)
        return false;
    // A folder already there counts as success, a file of that name as failure.
    if (r->exists)
        return QFileInfo(r->path).isDir();
    // Missing parents are made too; MayChange judges by the deepest one that exists.
    return MayChange(*r, false) && MakeHostFolder(r->path);
}

bool HostWinFs::DeleteFile(const QString& path, bool force)
{
    const ListingsForgotten forget(*this);
    const auto r = Resolve(path);
    if (!r || !r->exists || r->isRoot)
        return false;
    const auto d = DataOf(r->path, HostName(r->path));
    // A link to a folder has the directory attribute and is refused here; RemoveFolder takes it. A
    // link to a file is removed itself, and its target stays.
    if (!d || (d->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if ((d->dwFileAttributes & FILE_ATTRIBUTE_READONLY) && !force)
        return false;
    if (!MayChange(*r, false) || ::unlink(QFile::encodeName(r->path).constData()) != 0)
        return false;
    // Otherwise a new file under this name would take over the old one's attributes.
    MoveStoredAttributes(r->path, {});
    return true;
}

bool HostWinFs::RemoveFolder(const QString& path)
{
    const ListingsForgotten forget(*this);
    const auto r = Resolve(path);
    if (!r || !r->exists || r->isRoot)
        return false;
    const auto d = DataOf(r->path, HostName(r->path));
    // Folders with content are not emptied: rmdir fails on them and the answer is false.
    if (!d || !(d->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !MayChange(*r, false))
        return false;
    const QByteArray host = QFile::encodeName(r->path);
    // A link to a folder goes, not what it leads to.
    const int rc =
        (d->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ::unlink(host.constData()) : ::rmdir(host.constData());
    if (rc != 0)
        return false;
    MoveStoredAttributes(r->path, {});
    return true;
}

bool HostWinFs::RenameFile(const QString& from, const QString& to, bool replace)
{
    const ListingsForgotten forget(*this);
    const auto rf = Resolve(from);
    const auto rt = Resolve(to);
    if (!rf || !rf->exists || rf->isRoot || !rt || rt->isRoot)
        return false;
    const QString folder = HostParent(rt->path);
    if (!QFileInfo(folder).isDir() || !MayChange(*rf, false) || !MayChange(*rt, false))
        return false;
    // rt->path carries the spelling found on disk, so the name is taken from the request. Renaming
    // "a.txt" to "A.TXT" resolves both to a.txt, and without this the new case would be lost.
    const QString target = Join(folder, WinPathParts::Parse(to)->names.back());
    const auto source = DataOf(rf->path, HostName(rf->path));
    if (!source)
        return false;
    if (rt->exists) {
        struct stat a, b;
        // Device and inode tell whether source and target are one entry, as in a rename that
        // changes only the case; that must not be refused as an existing target.
        const bool same = ::lstat(QFile::encodeName(rf->path).constData(), &a) == 0 &&
                          ::lstat(QFile::encodeName(rt->path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
                          a.st_ino == b.st_ino;
        if (!same) {
            const auto existing = DataOf(rt->path, HostName(rt->path));
            // Only a file may replace a file, and a read-only target is kept even with replace.
            if (!replace || !existing || (existing->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (source->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                (existing->dwFileAttributes & FILE_ATTRIBUTE_READONLY))
                return false;
            // The new name's spelling wins; rename() below replaces an equal spelling at once.
            if (rt->path != target && ::unlink(QFile::encodeName(rt->path).constData()) != 0)
                return false;
            // What the replaced file had stored must not pass to the file that takes its name.
            MoveStoredAttributes(rt->path, {});
        }
    }
    if (::rename(QFile::encodeName(rf->path).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // A rename keeps the old permissions, so a file coming from outside has those of group and
    // others taken off here.
    if (IsInDataFolder(target))
        RestrictToOwner(target);
    if (rf->path != target)
        MoveStoredAttributes(rf->path, target);
    return true;
}

bool HostWinFs::WriteHostFile(const Resolved& r, const QByteArray& data)
{
    // The flag makes a single write fail and is then cleared.
    if (m_failNextWrite) {
        m_failNextWrite = false;
        return false;
    }
    // Owner-only wherever it goes: a document holds the enciphered master
    // password and the folder-password digests.
    return WriteDataFile(r.path, data, ScopeOf(r.path)) == DataFileFault::None;
}

bool HostWinFs::WriteFileAtomic(const QString& path, const QByteArray& data)
{
    const ListingsForgotten forget(*this);
    const auto r = Resolve(path);
    // Missing parent folders are not made; the write is refused.
    if (!r || r->isRoot || !QFileInfo(HostParent(r->path)).isDir())
        return false;
    if (r->exists) {
        const auto d = DataOf(r->path, HostName(r->path));
        if (!d || (d->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
            return false;
    }
    // Asked with followTarget, so an existing link is written through only when it leads to a
    // place below the root.
    return MayChange(*r, true) && WriteHostFile(*r, data);
}

bool HostWinFs::CopyFile(const QString& from, const QString& to, bool failIfExists)
{
    const ListingsForgotten forget(*this);
    const auto rf = Resolve(from);
    const auto rt = Resolve(to);
    if (!rf || !rf->exists || rf->isRoot || !rt || rt->isRoot)
        return false;
    const auto source = DataOf(rf->path, HostName(rf->path));
    if (!source || (source->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    // An existing target has to be a writable file, and failIfExists refuses even that.
    if (rt->exists) {
        const auto d = DataOf(rt->path, HostName(rt->path));
        if (failIfExists || !d || (d->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
            return false;
    }
    const auto data = ReadFile(from);
    if (!data || !QFileInfo(HostParent(rt->path)).isDir() || !MayChange(*rt, true) || !WriteHostFile(*rt, *data))
        return false;
    // Windows keeps the attributes and the last write time of the source.
    struct stat st;
    // Done after the content is in place. Failures of these calls are not reported: the copy
    // itself has succeeded.
    if (::stat(QFile::encodeName(rf->path).constData(), &st) == 0) {
        const QByteArray host = QFile::encodeName(rt->path);
        ::chmod(host.constData(), st.st_mode & (IsInDataFolder(rt->path) ? 07700 : 07777));
        // The access time becomes now, and the write time is that of the source. The mask above
        // turns a source mode of 0644 into 0600 in the data folder and keeps it elsewhere.
        const struct timespec times[2] = {{0, UTIME_NOW}, st.st_mtim};
        ::utimensat(AT_FDCWD, host.constData(), times, 0);
    }
    // Also clears what the old target had stored when the source has nothing.
    StoreAttributes(rt->path, StoredAttributes(rf->path));
    return true;
}

// For a folder, read-only is passed over and just the stored attributes change. For a link the
// permissions of its target change, which is why MayChange is asked with followTarget.
bool HostWinFs::SetFileAttributes(const QString& path, uint32_t attributes)
{
    const auto r = Resolve(path);
    if (!r || !r->exists || r->isRoot || !MayChange(*r, true))
        return false;
    const QString name = HostName(r->path);
    const auto d = DataOf(r->path, name);
    if (!d)
        return false;
    if (!(d->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const QByteArray host = QFile::encodeName(r->path);
        struct stat st;
        if (::stat(host.constData(), &st) != 0)
            return false;
        // Setting read-only turns 0644 into 0444. Clearing it gives write permission back to the
        // owner alone, 0444 to 0644, and leaves a mode in which someone may already write, such as
        // 0464, untouched.
        const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~mode_t(0222))
                            : (st.st_mode & 0222)                  ? st.st_mode
                                                                   : (st.st_mode | S_IWUSR);
        // st_mode holds the file type too, which is masked off for chmod.
        if (mode != st.st_mode && ::chmod(host.constData(), mode & 07777) != 0)
            return false;
    }
    uint32_t stored = attributes & kStoredMask;
    if (name.startsWith(u'.'))
        stored &= ~FILE_ATTRIBUTE_HIDDEN; // the name says so already
    StoreAttributes(r->path, stored);
    return true;
}

// Picks the drive whose folder lies deepest above the path. With C on /h/s and Z on /, the path
// /h/s/a/b fits both, and the longer root gives "C:\a\b". On equal roots the first letter wins,
// and the result is empty when no drive holds the path.
QString WindowsPathOfHost(const HostMapping& mapping, const QString& hostPath)
{
    const QString path = QDir::cleanPath(hostPath);
    int best = -1;
    QString bestRelative;
    qsizetype bestLength = -1;
    for (int i = 0; i < int(mapping.drives.size()); ++i) {
        const QString folder = mapping.drives[i].hostFolder;
        // Letters that are unmapped or stand for a share have no folder of their own.
        if (folder.isEmpty())
            continue;
        const QString root = QDir::cleanPath(folder);
        const QString relative = QDir(root).relativeFilePath(path);
        // The test is for ".." as a whole part, because a name such as "..x" is an ordinary entry
        // below the root.
        if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) ||
            QDir::isAbsolutePath(relative))
            continue;
        if (root.size() > bestLength) {
            best = i;
            bestLength = root.size();
            bestRelative = relative == QLatin1String(".") ? QString() : relative;
        }
    }
    if (best < 0)
        return {};
    // A host name Windows cannot hold ("a\\b", "x:y") names no Windows path,
    // least of all the other one its backslash would make.
    if (!bestRelative.isEmpty()) {
        for (const QString& name : bestRelative.split(u'/')) {
            if (!WinPathParts::IsValidName(name))
                return {};
        }
    }
    return QChar(u'A' + best) + QStringLiteral(":\\") + QString(bestRelative).replace(u'/', u'\\');
}

int HostWinFs::RemoveInterruptedSaves(const QString& folder, const QStringList& extensions)
{
    const ListingsForgotten forget(*this);
    const auto r = Resolve(folder);
    // A folder that does not exist has nothing left over and answers 0.
    return r && r->exists ? RemoveLeftoverSaveFiles(r->path, extensions) : 0;
}
