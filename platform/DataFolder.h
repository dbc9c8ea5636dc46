#pragma once
// The program's per-user data folder: registry hives, the sandbox drive and
// the driver state live below it. It holds the master-password block and the
// folder-password digests, so it and everything the program makes in it are
// for the owner only (folders 0700, files 0600), whatever the umask.
#include <QString>
#include <QStringList>

#include <optional>

// $QVANTA_HOME when set, else ~/.local/share/Quorvanta (the per-user data
// location). Created when missing and made owner-only; no trailing separator.
QString DataFolder();
// The same name without making sure that the folder is there, for a caller
// that looks at a file in it and makes the folders of what it writes.
QString DataFolderName();

// True when hostPath is the data folder or lies below it.
bool IsInDataFolder(const QString& hostPath);

// Makes the folder with its missing parents; every folder made here is 0700.
bool MakeOwnerOnlyFolder(const QString& hostPath);
// Takes the group's and others' permissions off one existing entry (never
// through a symbolic link).
bool RestrictToOwner(const QString& hostPath);

// A folder of the data folder that the program must not use, and why in
// words that follow "...: ".
struct FolderRefusal {
    QString folder;
    QString why;
};
// Whether the data folder can be trusted with the program's secrets: it and
// the folders in it (the drive roots of the sandbox included) must be real
// folders of this account that no one else may change. Folders of ours open
// to others are closed first; what is left is answered.
std::optional<FolderRefusal> CheckDataFolder();

// Removes what an interrupted atomic save of one of our files left in folder:
// "<name>.XXXXXX" beside a name with one of the extensions given (without
// the dot, any case). Only regular files of this account are touched.
// Answers how many were removed.
int RemoveLeftoverSaveFiles(const QString& hostFolder, const QStringList& extensions);

// The same for the data folder's own files (registry hives, driver state).
int RemoveLeftoverDataFolderSaves();
