#pragma once
// The Windows file system of a real run, mapped onto host folders: each drive
// letter shows a host folder with a drive type, each "\\server\share" a host
// folder.
//
// The mapping is kept in the registry stand-in under MappingKey():
//   Drives\<letter>  "Path" (string): the host folder, or "\\server\share"
//                    for a mapped network drive; "Type" (DWORD): DRIVE_*
//   Shares           one string value per share: name "\\server\share",
//                    data the host folder
//   Attributes       one DWORD value per host path: the attributes the host
//                    cannot show itself (system, hidden on a name without a
//                    leading dot, archive)
// It lies outside the product's own key so that the settings-file exchange,
// which replaces that key, leaves it alone. On first run (no Drives key) C:
// becomes DataFolder()/sandbox/C, made with the standard Windows folders
// (Windows and System32 carry the system attribute), and Z: shows "/". A
// "Path" without a leading "/" lies in the data folder: the sandbox is stored
// so, and a data folder that is moved or copied takes its own drive along.
// Every other host folder stays as chosen.
//
// How host entries look on the Windows side:
//   - names a Windows name cannot hold (\ : * ? " < > | or control
//     characters, or bytes that are not UTF-8) are not shown;
//   - a symbolic link is a reparse point (a folder when it leads to one);
//   - a name with a leading dot is hidden;
//   - a file without any write permission bit is read-only;
//   - names are found without regard to case; when two host names differ in
//     case only, the one spelled as asked is found, else the first in
//     listing order.
// ".." never climbs above the drive root, and changes are refused where a
// symbolic link would carry them out of the drive's host folder; reading
// follows links as Windows does.
#include "WinFs.h"
#include "WinPathParts.h"

#include <QHash>

#include <array>
#include <vector>

struct HostMapping {
    struct Drive {
        int type = DRIVE_NO_ROOT_DIR;
        QString hostFolder; // empty for a network drive
        QString share;      // "\\server\share" for a network drive
    };
    struct Share {
        QString unc; // "\\server\share"
        QString hostFolder;
    };
    std::array<Drive, 26> drives;
    std::vector<Share> shares;
};

class HostWinFs : public WinFs {
public:
    // "HKCU\\Software\\Arkenvalle\\HostMapping"
    static QString MappingKey();
    // DataFolder()/sandbox/C, stored as kSandboxRelative.
    static constexpr const char* kSandboxRelative = "sandbox/C";
    static QString DefaultSandbox();
    // The mapping in the registry; on first run the default mapping is stored
    // and the sandbox made.
    static HostMapping LoadMapping();
    // Makes the standard Windows folders below hostFolder for the account.
    static bool CreateSandbox(const QString& hostFolder, const QString& account);

    HostWinFs(); // with LoadMapping()
    explicit HostWinFs(HostMapping mapping);
    ~HostWinFs() override;

    const HostMapping& Mapping() const { return m_mapping; }
    // The host path that a Windows path shows (existing or not), empty when
    // it lies on no mapped drive or share or is no valid Windows path.
    QString HostPath(const QString& path) const;
    // For tests: the next WriteFileAtomic or CopyFile fails after writing
    // part of the new file.
    void FailNextWrite() { m_failNextWrite = true; }

    // --- WinFs
    QStringList GetLogicalDrives() const override;
    int GetDriveType(int driveNumber) const override;
    uint32_t GetFileAttributes(const QString& path) const override;
    std::optional<WinFindData> GetFindData(const QString& path) const override;
    bool ForEachSubfolder(const QString& folder, const ListingCallback& cb) const override;
    bool ForEachEntry(const QString& folder, const ListingCallback& cb) const override;
    // Stops at the first folder among the entries, without sorting them and
    // without a status call for entries the listing says are folders.
    bool IsFolderHasSubfolders(const QString& folder) const override;
    bool CreateFolder(const QString& path) override;
    bool DeleteFile(const QString& path, bool force = false) override;
    bool RemoveFolder(const QString& path) override;
    bool RenameFile(const QString& from, const QString& to, bool replace = true) override;
    bool CopyFile(const QString& from, const QString& to, bool failIfExists = false) override;
    bool SetFileAttributes(const QString& path, uint32_t attributes) override;
    using WinFs::ReadFile;
    std::optional<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const override;
    QString FileProblem(const QString& path) const override;
    bool WriteFileAtomic(const QString& path, const QByteArray& data) override;
    QString GetSpecialFolderPath(int csidl) const override;
    QString GetWindowsDirectory() const override;
    QString GetSystemDirectory() const override;
    QString GetCurrentUser() const override;
    QStringList GetUserAccounts() const override;
    QString GetUniversalName(const QString& path) const override;
    int RemoveInterruptedSaves(const QString& folder, const QStringList& extensions) override;
    void HoldListings() const override;
    void ReleaseListings() const override;
    void ForgetListings() const override;

private:
    struct Resolved {
        QString winPath; // normalised Windows path
        QString root;    // host folder of the drive or share
        QString path;    // host path of the entry
        bool exists = false;
        bool isRoot = false;
        QString displayRoot; // "C:" or "\\server\share"
    };
    std::optional<Resolved> Resolve(const QString& path) const;
    // The Windows name in the host folder whose listing key is key (the
    // first in listing order), empty when none has it; asciiKey as
    // AsciiBytes gives it.
    QString OtherSpelling(const QString& hostFolder, const QString& key, const QByteArray& asciiKey) const;
    std::optional<WinFindData> DataOf(const QString& hostPath, const QString& name) const;
    // The same for the entry named entry in the folder open as dirFd (or at
    // the host path entry with AT_FDCWD); hostPath is the entry's own.
    std::optional<WinFindData> DataAt(int dirFd, const char* entry, const QString& hostPath, const QString& name) const;
    // What IsFolderHasSubfolders answers for the folder entry (named as with
    // DataAt): stops at the first folder among its entries, without sorting
    // them and without a status call for entries the listing says are
    // folders.
    bool HasSubfolderAt(int dirFd, const char* entry, const QString& hostPath) const;
    bool Enumerate(const QString& folder, bool foldersOnly, const ListingCallback& cb) const;
    // True when a change to the entry itself (its parent folder resolved)
    // stays inside the drive's host folder; with followTarget, also when the
    // entry is a link and the change would reach what it leads to.
    bool MayChange(const Resolved& r, bool followTarget) const;
    bool WriteHostFile(const Resolved& r, const QByteArray& data);
    uint32_t StoredAttributes(const QString& hostPath) const;
    void StoreAttributes(const QString& hostPath, uint32_t attributes);
    void MoveStoredAttributes(const QString& fromHost, const QString& toHost);

    HostMapping m_mapping;
    struct StoredAttr {
        QString hostPath;
        uint32_t attributes = 0;
    };
    QHash<QString, StoredAttr> m_attributes; // by case-folded host path
    QString m_account;
    bool m_failNextWrite = false;
    // While listings are held: for each host folder looked into, every
    // listing key of its names with the name OtherSpelling answers.
    mutable int m_listingHolds = 0;
    mutable QHash<QString, QHash<QString, QString>> m_heldSpellings;
};

// The Windows path that shows hostPath through the drive mapping (the drive
// with the longest host folder holding it wins); empty when none holds it or
// a name on the way is one Windows cannot hold.
QString WindowsPathOfHost(const HostMapping& mapping, const QString& hostPath);
