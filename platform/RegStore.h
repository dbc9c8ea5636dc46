#pragma once
// The file-backed store behind RegKey: one hive ("HKCU", "HKLM") per file,
// DataFolder()/registry/<hive>.json, kept loaded in this process and read
// again when the file changes on disk. Every change is written through at once
// (atomically) unless a RegBatch is alive, which writes the changed hives once
// at its end.
//
// File format (UTF-8 JSON, written indented so that a person can read it):
//   {"format": "Quorvanta registry hive", "version": 1, "hive": "HKCU",
//    "key": {"name": "", "values": [V...], "keys": [K...]}}
// where every K is {"name": N, "values": [...], "keys": [...]} and every V is
// {"name": N, "type": "dword"|"string"|"binary", "data": D}: a DWORD is a
// number 0..4294967295, a string a JSON string (exact for any UTF-16, lone
// surrogates included) and binary data is Base64. Values stay in the order
// they were first written; keys are kept in name order without regard to case.
// A file that is too big, malformed or breaks a bound is moved aside to
// "<hive>.json.corrupt" (an earlier one stays: see CorruptCopyName) and the
// hive starts empty; TakeSetAside tells the program.
//
// A hive file is read and written as a file of the data folder (DataFile.h):
// a link, a pipe, a folder or another account's file in its place is refused,
// left as it is, and the hive is neither read from it nor written over it
// for the rest of the run; TakeRefused and TakeWriteFailures tell the program.
#include "DataFile.h"
#include "RegKey.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct RegValue {
    QString name; // case as first written
    uint32_t type = REG_NONE;
    uint32_t dword = 0;
    QString text;
    QByteArray bytes;
};

struct RegNode {
    QString name; // case as first written
    std::vector<RegValue> values;
    QHash<QString, size_t> valueIndex;                // folded name -> index in values
    std::map<QString, std::unique_ptr<RegNode>> keys; // folded name -> key

    RegValue* FindValue(const QString& name);
    const RegValue* FindValue(const QString& name) const;
    RegValue& SetValue(const QString& name); // finds or appends
    bool RemoveValue(const QString& name);
    RegNode* FindKey(const QString& name) const;
};

class RegStore {
public:
    // Bounds of what the store keeps and reads back.
    static constexpr int kMaxKeyDepth = 250;      // below the hive root
    static constexpr int kMaxKeyNameLength = 255; // characters
    static constexpr int kMaxValueNameLength = 16383;
    static constexpr qint64 kMaxHiveFileSize = 64LL * 1024 * 1024;

    static RegStore& Instance();

    // The hive file format without the disk. ParseHive reads a file's bytes
    // into root and answers false (root empty) when they are too many,
    // malformed or break a bound; HiveBytes is what Write puts in the file.
    static bool ParseHive(const QByteArray& bytes, RegNode& root);
    static QByteArray HiveBytes(const QString& hive, const RegNode& root);

    // Case-insensitive key of a name.
    static QString Fold(const QString& name);

    // Splits "HKCU\\a\\b" into the hive name ("HKCU" or "HKLM", upper case)
    // and the key names; false when the hive is unknown or a name is invalid.
    static bool SplitPath(const QString& path, QString& hive, QStringList& names);

    // Everything below runs under Lock().
    std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(m_mutex); }
    // The key's node (made with create, missing parents included); nullptr
    // when it is missing or cannot be made.
    RegNode* FindKey(const QString& path, bool create);
    // Writes the hive that holds path (or marks it for the running batch).
    bool Commit(const QString& path);
    // Removes a key with everything below it; a hive root cannot be removed.
    bool RemoveKey(const QString& path);

    // Writes every hive with changes waiting for a batch.
    bool Flush();
    // Forgets the loaded hives (changes waiting for a batch are written
    // first); the next access reads the files again.
    void DropCache();

    // A hive file found damaged and set aside: where it was, and the name
    // it is kept under (empty when it could not be moved and was removed).
    struct SetAsideHive {
        QString hive;
        QString file;
        QString keptAs;
    };
    // The hives set aside since the last call, so that the program can say so.
    std::vector<SetAsideHive> TakeSetAside();

    // A hive file that could not be read or written, and why.
    struct HiveFault {
        QString hive;
        QString file;
        DataFileFault fault = DataFileFault::None;
    };
    // The hive files refused on reading since the last call.
    std::vector<HiveFault> TakeRefused();
    // The writes that failed since the last call, one a file.
    std::vector<HiveFault> TakeWriteFailures();
    // The failed write of one hive among those, left for TakeWriteFailures.
    std::optional<HiveFault> WriteFailureOf(const QString& hive);

    // Batches nest; see RegBatch.
    void BeginBatch();
    bool EndBatch();
    // Whether a batch is running: a change made now is written at its end.
    bool InBatch() const { return m_batchDepth > 0; }

private:
    struct Hive;
    RegStore();
    ~RegStore();
    Hive* GetHive(const QString& name);
    bool Write(Hive& hive);

    std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<Hive>> m_hives;
    int m_batchDepth = 0;
    std::vector<SetAsideHive> m_setAside;
    std::vector<HiveFault> m_refused;
    std::vector<HiveFault> m_writeFailures;
    // The path FindKey split last, and its parts.
    QString m_lastPath;
    QString m_lastHive;
    QStringList m_lastNames;
};

// While alive, registry changes are kept in memory and written once when the
// last batch ends; for callers that set many values in a row.
class RegBatch {
public:
    RegBatch() { RegStore::Instance().BeginBatch(); }
    ~RegBatch() { RegStore::Instance().EndBatch(); }
    RegBatch(const RegBatch&) = delete;
    RegBatch& operator=(const RegBatch&) = delete;
};
