#pragma once
// The user list: the accounts that have restrictions of their own, with the
// Default entry first, and the current user.
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Option words of a user; only the legacy import fills them.
struct UserOptions {
    std::array<int32_t, 10> m_values{};
    void Clear() { m_values.fill(0); }
};

struct UserRecord {
    UserRecord() = default;
    UserRecord(uint16_t id, const QString& name) : m_name(name), m_id(static_cast<int16_t>(id)) {}

    QString m_name;
    int16_t m_id = -1;
    UserOptions m_options;

    uint16_t Id() const { return static_cast<uint16_t>(m_id); }
};

// One user of the user manager's result: its (possibly new) name and, for a
// user that was in the list, the index of the entry it came from.
struct UserEditItem {
    QString m_name;
    std::optional<int> m_key;
};

// Told about every change of the user list, in the shape of the folder
// tree's observer.
class UserListObserver {
public:
    virtual ~UserListObserver() = default;
    // Everything is replaced (back to the Default entry alone).
    virtual void BeginReset() {}
    virtual void EndReset() {}
    // Entries first..last appear or go.
    virtual void BeginInsertUsers(int /*first*/, int /*last*/) {}
    virtual void EndInsertUsers() {}
    virtual void BeginRemoveUsers(int /*first*/, int /*last*/) {}
    virtual void EndRemoveUsers() {}
    // The current user is another one.
    virtual void CurrentUserChanged(uint16_t /*id*/) {}
};

class UserList {
public:
    // Starts as the Default entry alone with the current user 0.
    UserList();
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    void AddObserver(UserListObserver* observer);
    void RemoveObserver(UserListObserver* observer);

    // Back to the Default entry alone (record name "Default", id 0); the
    // current user becomes 0.
    void ResetUserList();

    // Entries, Default included.
    int GetUserCount() const { return static_cast<int>(m_entries.size()); }
    // Entry i (0 = Default); null outside the list. Records keep their
    // address while they are in the list.
    UserRecord* GetUser(int i);
    const UserRecord* GetUser(int i) const;
    // The text the list shows for entry i: language text 40107 for the
    // Default entry, else the record's name.
    QString GetEntryText(int i) const;

    // Appends a user as the last entry and returns the new entry's index.
    // Ids are kept as given: the per-user values of the other sections refer
    // to them.
    int AppendUser(uint16_t id, const QString& name);
    // Entries 1.. become the items in their order: an item with the key of
    // an entry keeps that entry's record (its options) under the item's
    // name, any other item gets a new record. Ids are left to the caller.
    // A key outside the users, or one used before, counts as a new user.
    void RebuildUsers(const std::vector<UserEditItem>& items);
    // Removes entry i (never the Default entry); false when out of range.
    bool RemoveUser(int i);

    // The first entry in list order whose id is id, or null.
    UserRecord* FindUser(uint16_t id);
    const UserRecord* FindUser(uint16_t id) const;
    // Id 0 gives language text 40107; an id from 1 to count - 1 gives that
    // user's name. Other ids (and an id no entry has) give false and leave
    // out unchanged. The text is cut to capacity - 1 characters.
    bool GetUserNameById(uint16_t id, QString& out, int capacity = 260) const;

    // Counts the changes of the entries, so that a view of the list knows
    // when to show it again.
    uint64_t Generation() const { return m_generation; }

    uint16_t GetCurrentUser() const { return m_currentUser; }
    // Only the list's own value: the settings' SetCurrentUser is the call
    // that also moves the tree and the filter rows to the user.
    void SetCurrentUser(uint16_t id);
    // Empty for the current user 0, else the current user's record name.
    QString GetCurrentUserName() const;

private:
    template <typename F> void Notify(F&& f)
    {
        for (UserListObserver* o : m_observers)
            f(o);
    }

    std::vector<std::unique_ptr<UserRecord>> m_entries;
    std::vector<UserListObserver*> m_observers;
    uint16_t m_currentUser = 0;
    uint64_t m_generation = 0;
};
