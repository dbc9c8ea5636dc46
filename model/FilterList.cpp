/*
 * Keeps filters as an ordered vector of rows, each owning its texts and item data, and tells
 * registered observers about changes. Inserting, removing, moving and resetting are bracketed by a
 * Begin and an End notice around the vector edit, while edits of existing rows send one
 * RowsChanged afterwards. PutRow is where rows are created and gives each one item data, so the
 * loops over the rows use m_data without a null test. The per-user methods change stored pairs,
 * and the refresh methods derive the effective pair from them. The built-in filters are built on
 * first use and can replace all rows.
 */
#include "model/FilterList.h"

#include "model/AttrItemData.h"
#include "model/UserList.h"

#include <algorithm>
#include <utility>

// Defined here rather than in the header because unique_ptr needs the complete FilterItemData
// wherever its deletion is generated.
FilterRow::FilterRow() = default;
FilterRow::FilterRow(FilterRow&&) noexcept = default;
FilterRow& FilterRow::operator=(FilterRow&&) noexcept = default;
FilterRow::~FilterRow() = default;

FilterList::FilterList() = default;
FilterList::~FilterList() = default;

// Null and already registered observers are ignored, so one observer gets each notice once. Notify
// walks m_observers directly, so observers must not be added or removed from inside a notice.
void FilterList::AddObserver(FilterListObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void FilterList::RemoveObserver(FilterListObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

// An empty list makes callers pass 0 and -1, and the range test then suppresses the notice.
void FilterList::NotifyRowsChanged(int first, int last)
{
    if (first <= last)
        Notify([first, last](FilterListObserver* o) { o->RowsChanged(first, last); });
}

void FilterList::DeleteAllRows()
{
    Notify([](FilterListObserver* o) { o->BeginReset(); });
    m_rows.clear();
    Notify([](FilterListObserver* o) { o->EndReset(); });
}

int FilterList::PutRow(bool insert, int index, std::unique_ptr<FilterItemData> data, const FilterTexts& texts)
{
    // With three rows, -1 becomes 3: an insert then appends, but a replacement finds no row 3 and
    // returns -1.
    if (index == -1)
        index = GetRowCount();
    if (insert) {
        index = std::clamp(index, 0, GetRowCount());
        FilterRow row;
        row.m_texts = texts;
        // A row must never hold null item data, because the per-user loops dereference it
        // unchecked.
        row.m_data = data ? std::move(data) : std::make_unique<FilterItemData>();
        Notify([index](FilterListObserver* o) { o->BeginInsertRows(index, index); });
        m_rows.insert(m_rows.begin() + index, std::move(row));
        Notify([](FilterListObserver* o) { o->EndInsertRows(); });
        return index;
    }
    if (index < 0 || index >= GetRowCount())
        return -1;
    FilterRow& row = m_rows[static_cast<size_t>(index)];
    row.m_texts = texts;
    // Null data changes the texts only, so the row keeps its values.
    if (data)
        row.m_data = std::move(data);
    NotifyRowsChanged(index, index);
    return index;
}

bool FilterList::GetRow(int index, FilterItemData*& data, FilterTexts& texts) const
{
    if (index < 0 || index >= GetRowCount())
        return false;
    const FilterRow& row = m_rows[static_cast<size_t>(index)];
    // The pointer is borrowed: it dies when the row is deleted or gets new data, but survives a
    // move.
    data = row.m_data.get();
    texts = row.m_texts;
    return true;
}

FilterItemData* FilterList::GetRowItemData(int index) const
{
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return m_rows[static_cast<size_t>(index)].m_data.get();
}

int FilterList::FindRowOfData(const AttrItemData* data) const
{
    if (!data)
        return -1;
    // Rows are matched by the address of their item data, so two rows with equal values stay
    // distinct.
    for (int i = 0; i < GetRowCount(); ++i)
        if (m_rows[static_cast<size_t>(i)].m_data.get() == data)
            return i;
    return -1;
}

const FilterTexts* FilterList::GetRowTexts(int index) const
{
    if (index < 0 || index >= GetRowCount())
        return nullptr;
    return &m_rows[static_cast<size_t>(index)].m_texts;
}

bool FilterList::DeleteRow(int index)
{
    if (index < 0 || index >= GetRowCount())
        return false;
    Notify([index](FilterListObserver* o) { o->BeginRemoveRows(index, index); });
    m_rows.erase(m_rows.begin() + index);
    Notify([](FilterListObserver* o) { o->EndRemoveRows(); });
    return true;
}

bool FilterList::CanMove(int index, bool down) const
{
    // With three rows, rows 0 and 1 can go down and rows 1 and 2 can go up.
    if (down)
        return index >= 0 && index < GetRowCount() - 1;
    return index > 0 && index < GetRowCount();
}

int FilterList::MoveRow(int index, bool down)
{
    if (!CanMove(index, down))
        return -1;
    // The row keeps its own item data, so every value and the legacy blobs
    // move with it.
    const int to = down ? index + 1 : index - 1;
    Notify([index, to](FilterListObserver* o) { o->BeginMoveRow(index, to); });
    std::swap(m_rows[static_cast<size_t>(index)], m_rows[static_cast<size_t>(to)]);
    Notify([](FilterListObserver* o) { o->EndMoveRow(); });
    return to;
}

uint16_t FilterList::GetCurrentUser() const
{
    return m_users ? m_users->GetCurrentUser() : 0;
}

int FilterList::RemoveUserAttributes(uint16_t user, bool refresh)
{
    int count = 0;
    for (FilterRow& row : m_rows) {
        if (row.m_data->GetUserAttr(user) != AttrPair{}) {
            row.m_data->ClearUser(user);
            ++count;
        }
    }
    // A refresh sends its own notice even when count is 0; without it, observers hear only of a
    // real removal.
    if (refresh)
        RefreshAllRows(user);
    else if (count)
        NotifyRowsChanged(0, GetRowCount() - 1);
    return count;
}

void FilterList::CopyUserAttributes(uint16_t fromUser, uint16_t toUser)
{
    for (FilterRow& row : m_rows) {
        const AttrPair from = row.m_data->GetUserAttr(fromUser);
        if (from != row.m_data->GetUserAttr(toUser))
            row.m_data->SetUserAttr(toUser, from.m_access, from.m_visibility);
    }
    // Only the current user's effective pair is recomputed here. For another user the stored pairs
    // changed, but what the rows show for the current user did not.
    if (toUser == GetCurrentUser())
        RefreshAllRows(toUser);
    else
        NotifyRowsChanged(0, GetRowCount() - 1);
}

void FilterList::ReplaceUserId(uint16_t oldId, uint16_t newId)
{
    for (FilterRow& row : m_rows)
        row.m_data->ReplaceUserId(oldId, newId);
    NotifyRowsChanged(0, GetRowCount() - 1);
}

void FilterList::RemapUserIds(const UserIdMap& map)
{
    for (FilterRow& row : m_rows)
        row.m_data->RemapUserIds(map);
    NotifyRowsChanged(0, GetRowCount() - 1);
}

void FilterList::CollectUsers(const UserList& users, std::vector<const UserRecord*>& out) const
{
    const int count = users.GetUserCount();
    // A shorter vector is grown with null slots, so ids that no row mentions stay null there.
    // Existing entries are not cleared, which lets one vector gather users over several calls.
    if (static_cast<int>(out.size()) < count)
        out.resize(static_cast<size_t>(count), nullptr);
    for (const FilterRow& row : m_rows)
        for (const AttrUserEntry& e : row.m_data->GetUserEntries())
            if (e.m_userId < count)
                out[e.m_userId] = users.FindUser(e.m_userId);
}

AttrPair FilterList::EffectivePair(const FilterItemData& data, uint16_t user)
{
    AttrPair pair = data.GetUserAttrOrDefault(user);
    // Only the access is capped: access 3 with cap 2 gives 2, while the visibility passes
    // unchanged.
    pair.m_access = std::min(pair.m_access, data.GetCaps().m_access);
    return pair;
}

void FilterList::RefreshRow(int index, uint16_t user)
{
    ChangeRowData(index, [user](FilterItemData& data) {
        const AttrPair pair = EffectivePair(data, user);
        data.SetEffectiveAttr(user, pair.m_access, pair.m_visibility);
    });
}

void FilterList::RefreshAllRows(uint16_t user)
{
    // Writes the data directly instead of calling RefreshRow, which would send one notice per row.
    for (FilterRow& row : m_rows) {
        const AttrPair pair = EffectivePair(*row.m_data, user);
        row.m_data->SetEffectiveAttr(user, pair.m_access, pair.m_visibility);
    }
    NotifyRowsChanged(0, GetRowCount() - 1);
}

void FilterList::SetBuiltInSource(const WinFs* fs, const QString& programFolder)
{
    m_fs = fs;
    m_programFolder = programFolder;
}

void FilterList::BuildBuiltInList()
{
    // A list already built is kept even after SetBuiltInSource changes the source; FreeBuiltInList
    // must run first for a rebuild.
    if (!m_builtIn.empty() || !m_fs)
        return;
    m_builtIn = BuildBuiltInFilters(*m_fs, m_programFolder);
}

bool FilterList::GetBuiltInFilter(int index, FilterTexts& texts)
{
    BuildBuiltInList();
    for (const BuiltInFilter& f : m_builtIn) {
        // The match is on the record's own m_index, not on its position in the vector.
        if (f.m_index == index) {
            texts = f.m_texts;
            return true;
        }
    }
    texts[FC_Name].clear();
    return false;
}

int FilterList::FindBuiltInFilter(const FilterTexts& texts)
{
    BuildBuiltInList();
    for (const BuiltInFilter& f : m_builtIn)
        if (f.m_texts == texts)
            return f.m_index;
    return -1;
}

void FilterList::ResetToBuiltIn()
{
    Notify([](FilterListObserver* o) { o->BeginReset(); });
    // With m_observers empty, the inner DeleteAllRows and PutRow calls notify nobody. The outer
    // BeginReset must go out before this swap and EndReset after the swap back, or observers would
    // miss half of the pair.
    std::vector<FilterListObserver*> observers;
    observers.swap(m_observers); // one reset, not a notice per row
    DeleteAllRows();
    BuildBuiltInList();
    for (const BuiltInFilter& f : m_builtIn)
        PutRow(true, f.m_index, std::make_unique<FilterItemData>(), f.m_texts);
    m_observers.swap(observers);
    Notify([](FilterListObserver* o) { o->EndReset(); });
}
