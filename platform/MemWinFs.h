#pragma once
// An in-memory Windows file system for tests: drives with types, shares,
// folders and files with attributes, contents, times and 8.3 names, names
// kept in the case first written and looked up without regard to case, and
// failures on demand. Starts empty: no drive, no special folder.
#include "WinFs.h"
#include "WinPathParts.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class MemWinFs : public WinFs {
public:
    MemWinFs();
    ~MemWinFs() override;

    // --- set-up
    void AddDrive(QChar letter, int type = DRIVE_FIXED);
    // "\\\\server\\share"; false when the name is not one.
    bool AddShare(const QString& unc);
    // A drive letter that shows a share: DRIVE_REMOTE, the share's content,
    // and GetUniversalName gives the share's form of its paths.
    bool MapNetworkDrive(QChar letter, const QString& unc);
    // A folder with its missing parents; attributes may add HIDDEN, SYSTEM,
    // READONLY and REPARSE_POINT (a junction).
    bool AddFolder(const QString& path, uint32_t attributes = 0);
    // A file with its missing parent folders; replaces an existing file.
    bool AddFile(const QString& path, const QByteArray& data = {}, uint32_t attributes = 0);
    bool SetShortName(const QString& path, const QString& shortName);
    // The folder cannot be listed, or the file cannot be read.
    bool SetUnreadable(const QString& path, bool unreadable = true);
    // The next count writes (WriteFileAtomic, CopyFile) fail and change nothing.
    void FailNextWrite(int count = 1) { m_failWrites = count; }
    // Time stamp of new and written entries; a fixed 2020-01-01 by default.
    void SetClock(std::function<FileTime()> clock) { m_clock = std::move(clock); }
    bool SetFileTimes(const QString& path, FileTime lastWrite, std::optional<FileTime> creation = std::nullopt);
    void SetSpecialFolder(int csidl, const QString& path);
    void SetWindowsDirectory(const QString& path) { m_windowsDir = path; }
    void SetSystemDirectory(const QString& path) { m_systemDir = path; }
    void SetCurrentUser(const QString& account) { m_currentUser = account; }
    void SetUserAccounts(const QStringList& accounts) { m_accounts = accounts; }
    // Drive C: (fixed) with the standard Windows folders for the account, the
    // special folders, Windows and System directories pointing at them, and
    // the account as current user.
    void CreateStandardLayout(const QString& account = QStringLiteral("Admin"));

    // --- WinFs
    QStringList GetLogicalDrives() const override;
    int GetDriveType(int driveNumber) const override;
    uint32_t GetFileAttributes(const QString& path) const override;
    std::optional<WinFindData> GetFindData(const QString& path) const override;
    bool ForEachSubfolder(const QString& folder, const ListingCallback& cb) const override;
    bool ForEachEntry(const QString& folder, const ListingCallback& cb) const override;
    bool CreateFolder(const QString& path) override;
    bool DeleteFile(const QString& path, bool force = false) override;
    bool RemoveFolder(const QString& path) override;
    bool RenameFile(const QString& from, const QString& to, bool replace = true) override;
    bool CopyFile(const QString& from, const QString& to, bool failIfExists = false) override;
    bool SetFileAttributes(const QString& path, uint32_t attributes) override;
    using WinFs::ReadFile;
    std::optional<QByteArray> ReadFile(const QString& path, qint64 maxBytes) const override;
    bool WriteFileAtomic(const QString& path, const QByteArray& data) override;
    QString GetSpecialFolderPath(int csidl) const override;
    QString GetWindowsDirectory() const override { return m_windowsDir; }
    QString GetSystemDirectory() const override { return m_systemDir; }
    QString GetCurrentUser() const override { return m_currentUser.left(64); }
    QStringList GetUserAccounts() const override;
    QString ConvertToShortPath(const QString& path) const override;
    QString GetUniversalName(const QString& path) const override;
    // While held, every folder listed is kept with the folders above it that
    // were listed on the way down: a path right below one of them is found
    // from its node, not walked from the drive again.
    void HoldListings() const override;
    void ReleaseListings() const override;
    void ForgetListings() const override;

private:
    struct Node;
    struct Drive {
        int type = DRIVE_NO_ROOT_DIR;
        std::shared_ptr<Node> root;
        QString unc; // for a mapped network drive
    };
    struct Share {
        QString unc;
        std::shared_ptr<Node> root;
    };

    // The entry at path, or null. normalPath, when given, gets the path as
    // WinPathParts::Path() writes it once the entry is found.
    // walked, when given, tells whether the path was walked name by name
    // from its drive (not parsed).
    Node* Find(const QString& path, QString* normalPath = nullptr, bool* walked = nullptr) const;
    // Find for a path that names an entry of a held folder; false when it
    // does not.
    bool FindHeld(const QString& path, QString* normalPath, Node*& node) const;
    void HoldFolder(const QString& asked, const QString& normal, Node* node) const;
    // Find through WinPathParts, for any path.
    Node* FindParsed(const QString& path, QString* normalPath) const;
    Node* RootOf(const WinPathParts& parts) const;
    Node* MakeFolders(const WinPathParts& parts, uint32_t attributes);
    // The existing folder that holds parts' last name, or null.
    Node* ParentFolder(const WinPathParts& parts) const;
    // A new empty file, created now.
    Node* AddFileNode(Node& folder, const QString& name);
    bool Enumerate(const QString& folder, bool foldersOnly, const ListingCallback& cb) const;
    WinFindData DataOf(const Node& node) const;
    bool TakeWriteFailure();
    FileTime Now() const { return m_clock(); }

    std::array<Drive, 26> m_drives;
    std::map<QString, Share> m_shares; // by upper-case name
    std::map<int, QString> m_special;
    QString m_windowsDir;
    QString m_systemDir;
    QString m_currentUser;
    QStringList m_accounts;
    int m_failWrites = 0;
    std::function<FileTime()> m_clock;
    // The listings' snapshots, one per nesting of Enumerate, kept for the
    // next listing: a fill lists thousands of folders.
    mutable std::deque<std::vector<WinFindData>> m_listings;
    mutable size_t m_listingDepth = 0;
    // Held folders (HoldListings), outermost first: the path each was asked
    // by, its WinPathParts::Path() and its node.
    struct HeldFolder {
        QString asked;
        QString normal;
        Node* node = nullptr;
    };
    mutable int m_listingHolds = 0;
    mutable std::vector<HeldFolder> m_heldFolders;
};
