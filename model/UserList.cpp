/*
 * Owns the user records and tells the registered observers about changes to them. Entry 0 is the
 * Default entry, created by the reset in the constructor and preserved by rebuilding and removal.
 * Each change of the entries sits between a begin and an end notification, so observers see the
 * old state at the first and the finished one at the second. Observers are held as plain pointers
 * and not owned, so they must unregister before they are destroyed.
 */
#include "model/UserList.h"

#include "platform/Resource.h"
#include "platform/Texts.h"

#include <algorithm>

UserList::UserList()
{
    ResetUserList();
}

void UserList::AddObserver(UserListObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void UserList::RemoveObserver(UserListObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void UserList::ResetUserList()
{
    // Taken before the value is overwritten; the notice about the current user goes out last, when
    // observers can already read the one-entry list.
    const bool wasOther = m_currentUser != 0;
    Notify([](UserListObserver* o) { o->BeginReset(); });
    m_entries.clear();
    m_entries.push_back(std::make_unique<UserRecord>(0, QStringLiteral("Default")));
    m_currentUser = 0;
    ++m_generation;
    Notify([](UserListObserver* o) { o->EndReset(); });
    if (wasOther)
        Notify([](UserListObserver* o) { o->CurrentUserChanged(0); });
}

void UserList::SetCurrentUser(uint16_t id)
{
    if (id == m_currentUser)
        return;
    m_currentUser = id;
    Notify([id](UserListObserver* o) { o->CurrentUserChanged(id); });
}

UserRecord* UserList::GetUser(int i)
{
    if (i < 0 || i >= GetUserCount())
        return nullptr;
    return m_entries[static_cast<size_t>(i)].get();
}

const UserRecord* UserList::GetUser(int i) const
{
    return const_cast<UserList*>(this)->GetUser(i);
}

QString UserList::GetEntryText(int i) const
{
    if (i == 0)
        return GetLangString(IDL_DEFAULT_USER);
    const UserRecord* rec = GetUser(i);
    return rec ? rec->m_name : QString();
}

int UserList::AppendUser(uint16_t id, const QString& name)
{
    const int row = GetUserCount();
    // The row is announced before the entry exists: with 3 entries, observers hear of row 3 while
    // the count is still 3.
    Notify([row](UserListObserver* o) { o->BeginInsertUsers(row, row); });
    m_entries.push_back(std::make_unique<UserRecord>(id, name));
    ++m_generation;
    Notify([](UserListObserver* o) { o->EndInsertUsers(); });
    return row;
}

void UserList::RebuildUsers(const std::vector<UserEditItem>& items)
{
    Notify([](UserListObserver* o) { o->BeginReset(); });
    // Records that no item claims are destroyed with this vector on return, so pointers to them
    // must not be kept past the call.
    std::vector<std::unique_ptr<UserRecord>> old = std::move(m_entries);
    m_entries.clear();
    m_entries.push_back(std::move(old.front()));
    for (const UserEditItem& item : items) {
        std::unique_ptr<UserRecord> rec;
        // Moving a record out leaves a null slot but does not shift the others, so keys keep
        // meaning the original indexes. With old entries 0 to 2 and items keyed 2, none and 2, the
        // first item takes record 2 and the other two get new records.
        if (item.m_key && *item.m_key > 0 && *item.m_key < int(old.size()))
            rec = std::move(old[size_t(*item.m_key)]);
        // A new record has m_id -1, which Id() reports as 65535 until the caller assigns an id.
        if (!rec)
            rec = std::make_unique<UserRecord>();
        rec->m_name = item.m_name;
        m_entries.push_back(std::move(rec));
    }
    ++m_generation;
    Notify([](UserListObserver* o) { o->EndReset(); });
}

bool UserList::RemoveUser(int i)
{
    // Row 0 is refused along with rows out of range; RebuildUsers relies on the Default entry
    // being there.
    if (i <= 0 || i >= GetUserCount())
        return false;
    Notify([i](UserListObserver* o) { o->BeginRemoveUsers(i, i); });
    m_entries.erase(m_entries.begin() + i);
    ++m_generation;
    Notify([](UserListObserver* o) { o->EndRemoveUsers(); });
    return true;
}

UserRecord* UserList::FindUser(uint16_t id)
{
    for (auto& rec : m_entries)
        if (rec->Id() == id)
            return rec.get();
    return nullptr;
}

const UserRecord* UserList::FindUser(uint16_t id) const
{
    return const_cast<UserList*>(this)->FindUser(id);
}

bool UserList::GetUserNameById(uint16_t id, QString& out, int capacity) const
{
    if (capacity <= 0)
        return false;
    QString name;
    if (id == 0) {
        name = GetLangString(IDL_DEFAULT_USER);
    } else {
        // The id is held against the number of entries before the search: with 3 entries, id 5
        // fails even if a record carries it.
        if (id >= GetUserCount())
            return false;
        const UserRecord* rec = FindUser(id);
        if (!rec)
            return false;
        name = rec->m_name;
    }
    // The capacity leaves room for a terminator as in a C buffer: 260 allows 259 characters, and 1
    // gives an empty text with a true result.
    out = name.left(capacity - 1);
    return true;
}

QString UserList::GetCurrentUserName() const
{
    if (m_currentUser == 0)
        return {};
    const UserRecord* rec = FindUser(m_currentUser);
    return rec ? rec->m_name : QString();
}
