#pragma once
// The build of the driver data in the working folder: Default.QVD, one rule
// file per user with values of their own, Qvanta.QVP and the unlock-program
// list. The main frame runs it for command 34102 after every save (all users,
// every old rule file replaced) and, at close and before the protection is
// turned on, for the files that are missing or older than the document.
//
// A build never leaves fewer valid rule files than it found: every file is
// compiled first, then each is written whole beside the old one and renamed
// into place, and only when all were written are the files of users who no
// longer have values removed. Data that do not fit the file format, and user
// names that cannot name a file of their own in the working folder, stop the
// build before anything is written.
//
// File names: "Default.QVD" for the Default entry; for a user, the name with
// its first backslash turned into a point and ".QVD" appended (OFFICE\clerk
// gets "OFFICE.clerk.QVD"). A name that would still hold a path separator or
// another character a file name cannot hold, a device name (CON, NUL, COM1,
// ...), a full path beyond 259 characters, or a file name equal (ignoring
// case) to Default.QVD or another user's is refused.
#include "model/RuleFile.h"
#include "model/UnlockList.h"
#include "platform/Resource.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class FilterList;
class FolderTree;
class RuleFileServices;
class TrustedLists;
class UserList;
class WinFs;

constexpr char DEFAULT_DATA_FILE[] = "Default.QVD";
constexpr char DATA_FILE_EXTENSION[] = ".QVD";

// What the build needs of the main frame and the core library.
class DataFilesHost : public UnlockProgramService {
public:
    // Owner of the message boxes.
    virtual const void* MainWindow() const { return nullptr; }
    // The configuration is being reloaded: the build does nothing.
    virtual bool IsBuildSuspended() const { return false; }
    virtual void SetStatusTextById(int /*id*/) {}
    // An empty text puts the idle prompt back.
    virtual void SetStatusText(const QString& /*text*/) {}
    // core WorkingFolder (1, path), after a build that wrote every file.
    virtual void AnnounceWorkingFolder(const QString& /*folder*/) {}
};

enum class DataFilesResult {
    Done,
    Suspended,       // the build is suspended
    NoDocument,      // all users asked for while the document has no path
    FolderCancelled, // the working folder could not be created
    Refused,         // data or a user name do not fit; nothing was written
    WriteCancelled,  // a file could not be written or removed
    // The rule files are in place, but the folder-password file could not
    // be written (the old one, if any, stays).
    PasswordFileFailed,
};

// Whose files a build makes: the ids asked for, or every user of the list.
enum class DataFilesScope : uint8_t { GivenUsers, AllUsers };
// Whether the other ".QVD" files of the working folder stay or go.
enum class DataFilesWipe : uint8_t { KeepOthers, RemoveOthers };

class DataFilesBuild {
public:
    // Everything must outlive the build object.
    DataFilesBuild(WinFs& fs, const FolderTree& tree, const FilterList& filters, const TrustedLists& trusted,
                   const UserList& users, const RuleFileServices& services, DataFilesHost& host);

    void SetWorkingFolder(const QString& folder) { m_workingFolder = folder; }
    const QString& WorkingFolder() const { return m_workingFolder; }
    void SetDocumentPath(const QString& path) { m_documentPath = path; }

    // The build. With users: the files of those ids; otherwise with AllUsers
    // every user of the list (which also removes the others: every other
    // ".QVD" file of the working folder goes); else the single id user.
    DataFilesResult BuildDataFiles(DataFilesScope scope, DataFilesWipe wipe, uint16_t user,
                                   const std::vector<uint16_t>* users = nullptr);
    // Rebuilds the files that are missing or older than the document file;
    // nothing when the document's time cannot be read. Returns true.
    bool RebuildOutdatedDataFiles();
    // The data side of the close check: nothing while the document is
    // modified; otherwise waiting messages run (a posted build among them),
    // then the stale files are rebuilt. Returns true.
    bool BeforeExitCheck(bool documentModified, const std::function<void()>& processAllMessages);
    // Qvanta.QVP for the folder tree's password sets, with Retry and Cancel
    // on a write error.
    bool WriteFolderPasswordFile();
    // Writes (data not null) or removes one file of the working folder, with
    // Retry and Cancel on failure; false when cancelled.
    bool WriteDataFile(const QString& fileName, const QByteArray* data);

    // The file name of a user's rule file, nullopt when the name cannot give
    // one (see above; collisions are checked by the build).
    static std::optional<QString> DataFileName(const QString& userName);

private:
    DataFilesResult Build(bool wipe, const std::function<bool(uint16_t)>& targeted, QStringList& networkLocked);
    DataFilesResult Refuse(const RuleBuildError& error);
    QString FilePath(const QString& fileName) const;

    WinFs& m_fs;
    const FolderTree& m_tree;
    const FilterList& m_filters;
    const TrustedLists& m_trusted;
    const UserList& m_users;
    const RuleFileServices& m_services;
    DataFilesHost& m_host;
    QString m_workingFolder;
    QString m_documentPath;
    RuleBuildError m_error;
};
