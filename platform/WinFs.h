#pragma once
// The Windows file system and shell services as the program sees them. Every
// path here is a Windows path. Two implementations: MemWinFs (in memory, for
// tests) and HostWinFs (drive letters and shares mapped to host folders).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// File attributes.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Drive types.
constexpr int DRIVE_UNKNOWN = 0;
constexpr int DRIVE_NO_ROOT_DIR = 1;
constexpr int DRIVE_REMOVABLE = 2;
constexpr int DRIVE_FIXED = 3;
constexpr int DRIVE_REMOTE = 4;
constexpr int DRIVE_CDROM = 5;
constexpr int DRIVE_RAMDISK = 6;

// Special folders (CSIDL values).
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005; // Documents
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000b;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_DRIVES = 0x0011;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_SYSTEMX86 = 0x0029;
constexpr int CSIDL_PROGRAM_FILESX86 = 0x002a;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002b;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;
constexpr int CSIDL_PROFILES = 0x003e; // not a real CSIDL; the Users folder

// 100-ns intervals since 1601-01-01 UTC, as FILETIME counts.
using FileTime = uint64_t;

// What a directory listing tells about one entry (WIN32_FIND_DATAW).
struct WinFindData {
    uint32_t dwFileAttributes = 0;
    FileTime ftCreationTime = 0;
    FileTime ftLastAccessTime = 0;
    FileTime ftLastWriteTime = 0;
    uint64_t nFileSize = 0;
    QString cFileName;
    QString cAlternateFileName; // 8.3 name, empty when the long name fits
    // What IsFolderHasSubfolders would answer for this entry's path, when the
    // listing knows it already: 1 or 0, or -1 when unknown (ask then).
    int8_t hasSubfolders = -1;
};

class WinFs {
public:
    virtual ~WinFs() = default;

    // --- drives and shares
    // Root paths of the drives, "C:\\" ... in letter order.
    virtual QStringList GetLogicalDrives() const = 0;
    // Drive type by drive number (0 = A); DRIVE_NO_ROOT_DIR when absent.
    virtual int GetDriveType(int driveNumber) const = 0;
    // Volume serial-number-like identity; not needed by the model yet.

    // --- entries
    // Attributes of a file or folder, INVALID_FILE_ATTRIBUTES when missing.
    virtual uint32_t GetFileAttributes(const QString& path) const = 0;
    // Find data of one entry.
    virtual std::optional<WinFindData> GetFindData(const QString& path) const = 0;
    bool Exists(const QString& path) const { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }
    bool FileExists(const QString& path) const;   // a file, not a folder
    bool FolderExists(const QString& path) const; // a folder (or a drive root)
    // Called with the listed folder's path and one entry; a listing stops
    // when it returns false. The entry is the callback's: the listing does
    // not look at it again, so what the callback keeps of it (its name) it
    // may take rather than copy.
    using ListingCallback = std::function<bool(const QString& folderPath, WinFindData& entry)>;
    // Calls back for each direct sub-folder (not files) of folder in name
    // order. Returns false when the folder cannot be listed.
    virtual bool ForEachSubfolder(const QString& folder, const ListingCallback& cb) const = 0;
    // Every direct entry, files and folders.
    virtual bool ForEachEntry(const QString& folder, const ListingCallback& cb) const = 0;
    // True when the folder holds at least one folder.
    virtual bool IsFolderHasSubfolders(const QString& folder) const;
    // Last write time; nullopt when missing.
    std::optional<FileTime> GetTime(const QString& path) const;
    // While listings are held (WinFsListingHold), a disk that looks for a
    // name in another spelling by listing its folder may list each folder
    // once and answer later lookups there from that listing: a load that
    // asks for many missing names in one large folder lists it once. The
    // answers stay those of a fresh listing as long as nobody else changes
    // the folders; changes through this disk, and ForgetListings, drop
    // what was held. Holds nest; each HoldListings is ended by one
    // ReleaseListings, and the last one drops what was held.
    virtual void HoldListings() const {}
    virtual void ReleaseListings() const {}
    virtual void ForgetListings() const {}

    // --- changes
    virtual bool CreateFolder(const QString& path) = 0;                   // with missing parents
    virtual bool DeleteFile(const QString& path, bool force = false) = 0; // force clears read-only
    virtual bool RemoveFolder(const QString& path) = 0;                   // empty folders only
    virtual bool RenameFile(const QString& from, const QString& to, bool replace = true) = 0;
    virtual bool CopyFile(const QString& from, const QString& to, bool failIfExists = false) = 0;
    virtual bool SetFileAttributes(const QString& path, uint32_t attributes) = 0;
    virtual bool SetReadOnly(const QString& path, bool readOnly);
    // Whole-file read of at most maxBytes; nullopt when missing, unreadable or
    // larger (the size is looked at before anything is read).
    virtual std::optional<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const = 0;
    // The same within the largest file the program reads at all.
    static constexpr qint64 kMaxReadBytes = 256 * 1024 * 1024;
    std::optional<QByteArray> ReadFile(const QString& path) const { return ReadFile(path, kMaxReadBytes); }
    // Why the file at path is refused to the program's reads and writes (a
    // link, a pipe, another account's file where the program keeps its
    // own), in words that follow "...: "; empty when nothing is wrong.
    virtual QString FileProblem(const QString& path) const
    {
        Q_UNUSED(path);
        return {};
    }
    // Writes the file completely beside the old one and then replaces it; the
    // old file stays whole when anything fails.
    virtual bool WriteFileAtomic(const QString& path, const QByteArray& data) = 0;

    // --- shell
    // A special folder's path, empty when the folder is unknown.
    virtual QString GetSpecialFolderPath(int csidl) const = 0;
    virtual QString GetWindowsDirectory() const = 0;
    virtual QString GetSystemDirectory() const = 0;
    // The current account's name (at most 64 characters).
    virtual QString GetCurrentUser() const = 0;
    // The local accounts, current one included.
    virtual QStringList GetUserAccounts() const = 0;
    // 8.3 form of an existing path; the path itself when it has none.
    virtual QString ConvertToShortPath(const QString& path) const;
    // UNC name of a path on a mapped network drive; empty when not mapped.
    virtual QString GetUniversalName(const QString& path) const;
    // Device name of a drive ("\\Device\\HarddiskVolume2" for "C:").
    virtual QString QueryDosDevice(const QString& drive) const;
    // Removes the temporary files that interrupted atomic saves left in the
    // folder beside names with one of the extensions (no dot, any case);
    // answers how many went.
    virtual int RemoveInterruptedSaves(const QString& folder, const QStringList& extensions);
};

// Holds the disk's listings for its lifetime.
class WinFsListingHold {
public:
    explicit WinFsListingHold(const WinFs& fs) : m_fs(fs) { m_fs.HoldListings(); }
    ~WinFsListingHold() { m_fs.ReleaseListings(); }
    WinFsListingHold(const WinFsListingHold&) = delete;
    WinFsListingHold& operator=(const WinFsListingHold&) = delete;

private:
    const WinFs& m_fs;
};

// The name a damaged file is kept under: path + ".corrupt", or ".corrupt-2",
// ".corrupt-3"... when that is taken, so that no earlier copy is replaced.
QString CorruptCopyName(const QString& path, const std::function<bool(const QString&)>& taken);
