#pragma once
// The ordered filter list: rows of eight texts (name, six pattern lists,
// comment) and the row's own FilterItemData, with the built-in filters. The
// row order is the filter order of the configuration and the rule files.
#include "model/AttrItemData.h"
#include "model/BuiltInFilter.h"
#include "model/FilterTexts.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class FilterItemData;
class UserIdMap;
class UserList;
struct UserRecord;
class WinFs;

struct FilterRow {
    FilterTexts m_texts;
    std::unique_ptr<FilterItemData> m_data;

    FilterRow();
    FilterRow(FilterRow&&) noexcept;
    FilterRow& operator=(FilterRow&&) noexcept;
    ~FilterRow();
};

// Told about every change of the filter list, in the shape of the folder
// tree's observer.
class FilterListObserver {
public:
    virtual ~FilterListObserver() = default;
    // Every row is replaced.
    virtual void BeginReset() {}
    virtual void EndReset() {}
    // Rows first..last appear or go.
    virtual void BeginInsertRows(int /*first*/, int /*last*/) {}
    virtual void EndInsertRows() {}
    virtual void BeginRemoveRows(int /*first*/, int /*last*/) {}
    virtual void EndRemoveRows() {}
    // Row from takes the place of row to (its neighbour).
    virtual void BeginMoveRow(int /*from*/, int /*to*/) {}
    virtual void EndMoveRow() {}
    // The texts or values of rows first..last changed.
    virtual void RowsChanged(int /*first*/, int /*last*/) {}
};

class FilterList {
public:
    FilterList();
    ~FilterList();
    FilterList(const FilterList&) = delete;
    FilterList& operator=(const FilterList&) = delete;

    void AddObserver(FilterListObserver* observer);
    void RemoveObserver(FilterListObserver* observer);
    // Where the current user is read from (null: user 0); users must
    // outlive the list.
    void SetUserList(const UserList* users) { m_users = users; }
    uint16_t GetCurrentUser() const;

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    void DeleteAllRows();
    // index -1 stands for the row count. insert: a new row at index (clamped
    // to the rows) with data and texts; data null gives a row without values.
    // Otherwise row index gets the texts and, when data is not null, data
    // (the old item data is deleted). Returns the row's index, or -1 when an
    // existing row was asked for and index is outside the rows.
    int PutRow(bool insert, int index, std::unique_ptr<FilterItemData> data, const FilterTexts& texts);
    // Appends a row; returns its index.
    int AppendRow(std::unique_ptr<FilterItemData> data, const FilterTexts& texts)
    {
        return PutRow(true, -1, std::move(data), texts);
    }
    // False when index is outside the rows (outputs unchanged); else hands out
    // the row's item data (still owned by the row) and its texts.
    bool GetRow(int index, FilterItemData*& data, FilterTexts& texts) const;
    FilterItemData* GetRowItemData(int index) const;
    // The row that holds data; -1 when none does.
    int FindRowOfData(const AttrItemData* data) const;
    // Changes one row's item data through edit and tells the observers.
    template <typename F> void ChangeRowData(int index, F&& edit)
    {
        if (FilterItemData* data = GetRowItemData(index)) {
            edit(*data);
            NotifyRowsChanged(index, index);
        }
    }
    const FilterTexts* GetRowTexts(int index) const;
    // Deletes one row with its item data; false when index is outside.
    bool DeleteRow(int index);
    // Moving a row up needs index > 0; down needs index < count - 1.
    bool CanMove(int index, bool down) const;
    // Moves the row one place with its texts and item data; returns the new
    // index, or -1 when it cannot move.
    int MoveRow(int index, bool down);

    // Per-user values of the rows. RemoveUserAttributes returns the number of
    // rows whose own pair of user was not 0,0 (user 0 is the default pair);
    // with refresh the rows are shown for user afterwards.
    int RemoveUserAttributes(uint16_t user, bool refresh = false);
    // Copies fromUser's own pair to toUser on every row where they differ;
    // the rows are shown again when toUser is the current user.
    void CopyUserAttributes(uint16_t fromUser, uint16_t toUser);
    void ReplaceUserId(uint16_t oldId, uint16_t newId);
    void RemapUserIds(const UserIdMap& map);
    // For every per-user entry whose id is below the user count:
    // out[id] := users.FindUser(id). out must have GetUserCount() slots.
    void CollectUsers(const UserList& users, std::vector<const UserRecord*>& out) const;
    // The access that a row shows for user (own value, else the filter's
    // default, lowered to the cap) is stored as the row's effective pair.
    void RefreshRow(int index, uint16_t user);
    // RefreshRow for every row, told as one change.
    void RefreshAllRows(uint16_t user);
    // The pair RefreshAllRows stores for a row, computed without storing it.
    static AttrPair EffectivePair(const FilterItemData& data, uint16_t user);

    // --- built-in filters
    // Where the built-in list takes this computer's folders from: fs must
    // outlive the list; programFolder is the Windows path of the program's
    // own folder.
    void SetBuiltInSource(const WinFs* fs, const QString& programFolder);
    // Fills the built-in list once, when it is empty and a source is set.
    void BuildBuiltInList();
    void FreeBuiltInList() { m_builtIn.clear(); }
    const std::vector<BuiltInFilter>& BuiltInList() const { return m_builtIn; }
    // Found: texts := the record's eight texts, true. Not found: the name
    // becomes empty, the other seven texts stay, false.
    bool GetBuiltInFilter(int index, FilterTexts& texts);
    // The index of the first built-in filter whose eight texts all equal
    // texts (case-sensitive), or -1.
    int FindBuiltInFilter(const FilterTexts& texts);
    // Replaces all rows by the built-in filters, without values.
    void ResetToBuiltIn();

private:
    void NotifyRowsChanged(int first, int last);
    template <typename F> void Notify(F&& f)
    {
        for (FilterListObserver* o : m_observers)
            f(o);
    }

    std::vector<FilterRow> m_rows;
    std::vector<FilterListObserver*> m_observers;
    const UserList* m_users = nullptr;
    std::vector<BuiltInFilter> m_builtIn;
    const WinFs* m_fs = nullptr;
    QString m_programFolder;
};
