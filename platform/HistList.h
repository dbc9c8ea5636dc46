#pragma once
// A history of entered texts kept under a name in the registry stand-in,
// newest first, at most 15 entries:
//   HKCU\Software\Arkenvalle\Quorvanta\History\<name>, string values "1".."n".
// Load reads at most the given number of strings (never more than 15) and
// stops at the first gap; Store writes the list back and removes what is
// left over from a longer one.
#include <QString>
#include <QStringList>

class CSHistList {
public:
    static constexpr int kMaxEntries = 15;
    static constexpr const char* kBaseKey = "HKCU\\Software\\Arkenvalle\\Quorvanta\\History";
    // The history name; one key below the base, so a name never reaches
    // outside it.
    static constexpr int kMaxNameLength = 64;

    // Options of Update.
    enum UpdateOption {
        // Texts that differ only in case are the same entry (as Windows
        // paths are).
        IgnoreCase = 0x1,
        // A text already in the history keeps its place instead of moving to
        // the top.
        KeepPlace = 0x2,
    };

    // Replaces the list with the stored history of name; false (an empty
    // list) when the name is not one.
    bool Load(const QString& name, int max = kMaxEntries);
    // Writes the list under the name last loaded.
    bool Store() const;
    // Puts text first (or, with KeepPlace, leaves an entry equal to it where
    // it is), dropping an older equal entry and the oldest beyond the limit.
    void Update(const QString& text, bool ignoreCase, bool keepPlace);
    void RemoveAll() { m_items.clear(); }

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const QStringList& Items() const { return m_items; }
    // The position of the index-th entry, -1 when there is none.
    int FindIndex(int index) const { return index >= 0 && index < GetCount() ? index : -1; }
    // Removes the entry at a position FindIndex gave; -1 does nothing.
    void RemoveAt(int position);

private:
    QString KeyPath() const;

    QString m_name;
    int m_max = kMaxEntries;
    QStringList m_items;
};
