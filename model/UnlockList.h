#pragma once
// The unlock-program list: the folders into which the product's unlock
// program has been placed, kept in the machine part of the registry so that
// the next build knows where to take it away again.
//
// Key "HKLM\Software\Arkenvalle\Quorvanta\Setup":
//   "Clear"      REG_BINARY: a 0 word, each folder path with a 0 word, a 0 word
//   "ClearFile"  REG_SZ: the unlock program's full path
#include <QByteArray>
#include <QString>
#include <QStringList>

constexpr char UNLOCK_LIST_KEY[] = "HKLM\\Software\\Arkenvalle\\Quorvanta\\Setup";
constexpr char UNLOCK_LIST_VALUE[] = "Clear";
constexpr char UNLOCK_FILE_VALUE[] = "ClearFile";
// Placing and removing the unlock program (core GetUnlockExe, DoUnlockExe).
class UnlockProgramService {
public:
    enum Op { Remove = 0, Place = 1 };
    virtual ~UnlockProgramService() = default;
    virtual QString GetUnlockExe() = 0;
    virtual bool DoUnlockExe(const void* owner, const QString& folder, const QString& unlockExe, int op) = 0;
};

// The folders of a stored "Clear" value: one leading 0 word skipped when it
// is there, then 0-terminated strings up to an empty one or the end. Entries
// longer than 259 characters are left out (this program never stores one, and
// a cut path would name another folder).
QStringList ParseUnlockList(const QByteArray& value);
// The value for these folders.
QByteArray MakeUnlockList(const QStringList& folders);

// Brings the stored list in line with the folders that need the unlock
// program now (networkLocked, in order; emptied on return): the program is
// removed from folders that dropped out and placed in the current ones. A
// folder whose removal failed stays listed behind the current ones so that
// the next build tries again; a folder where placing failed is not listed.
// Both values are deleted when nothing is left to list. Registry failures
// are silent.
void UpdateUnlockProgramList(QStringList& networkLocked, UnlockProgramService& service, const void* owner);
