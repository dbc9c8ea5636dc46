#pragma once
// Item data of the protection settings: the Default pair, the per-user pairs,
// caps, the cached effective (inherited) pair, the preset pair and the item
// flags. AttrItemData is the base of FolderItemData (folder-tree items) and
// FilterItemData (filter rows).
//
// A pair is (access, visibility): access 0 default (inherit), 1 full access,
// 2 read-only, 3 no access; visibility 0 default, 1 visible, 2 empty, 3 hidden.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// A user id is 16-bit unsigned, 0 the Default entry. Where a caller may leave
// the user to the callee, kCurrentUser stands for the current user.
constexpr uint16_t kCurrentUser = 0xFFFF;

struct AttrUserEntry {
    uint16_t m_userId = 0; // never 0 in the per-user list
    uint8_t m_access = 0;
    uint8_t m_visibility = 0;
};

struct AttrPair {
    uint8_t m_access = 0;
    uint8_t m_visibility = 0;
    friend bool operator==(const AttrPair&, const AttrPair&) = default;
};

// Old user id -> new user ids of a renumbering. An id without a new id is
// dropped; an old id given two or more new ids (users that shared one id)
// keeps its entry under the first and gets a copy under each further one.
class UserIdMap {
public:
    UserIdMap();
    void Add(uint16_t oldId, uint16_t newId);
    // 0: dropped.
    uint16_t First(uint16_t oldId) const { return m_first[oldId]; }
    bool HasCopies() const { return !m_copies.empty(); }
    // The (old, further new) pairs in the order they were added.
    const std::vector<std::pair<uint16_t, uint16_t>>& Copies() const { return m_copies; }

private:
    std::vector<uint16_t> m_first;
    std::vector<std::pair<uint16_t, uint16_t>> m_copies;
};

// word := word | bits when set, else word & ~bits.
void SetOrClearBits(uint32_t* word, uint32_t bits, bool set);

class AttrItemData {
public:
    AttrItemData() = default;
    AttrItemData(const AttrItemData&) = delete;
    AttrItemData& operator=(const AttrItemData&) = delete;
    virtual ~AttrItemData();

    virtual bool IsFolderItem() const { return false; }
    // SetUserAttr(user, 0, 0).
    virtual void ClearUser(uint16_t user);
    // Default pair 0,0 and no per-user entries; caps, effective pair, preset
    // pair and flags stay.
    virtual void ClearAll();
    // The byte form: default access, default visibility, then per entry the
    // user id (16-bit little-endian), access and visibility, then a 16-bit 0.
    virtual QByteArray GetData() const;
    // Clears the object (its own ClearAll), then reads a byte form and returns
    // the bytes consumed. Entries are appended as read (no caps, no duplicate
    // check). A form that is cut short (no terminating 0 within size) gives 0
    // and leaves the object cleared.
    virtual uint32_t SetData(const uint8_t* data, size_t size);
    uint32_t SetData(const QByteArray& data)
    {
        return SetData(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    }
    virtual bool IsFile() const { return false; }

    // --- per-user pairs
    // Lowers the values to non-zero caps; user 0 sets the Default pair; for
    // another user 0,0 removes its entry, any other pair overwrites it in
    // place or appends a new one.
    void SetUserAttr(uint16_t user, uint8_t access, uint8_t visibility);
    // User 0: the Default pair; another user: its entry or 0,0.
    AttrPair GetUserAttr(uint16_t user) const
    {
        if (user == 0)
            return {m_default.m_access, m_default.m_visibility};
        if (const AttrUserEntry* e = FindEntry(user))
            return {e->m_access, e->m_visibility};
        return {};
    }
    // GetUserAttr, each 0 of another user replaced by the Default pair's value.
    AttrPair GetUserAttrOrDefault(uint16_t user) const
    {
        AttrPair p = GetUserAttr(user);
        if (user != 0) {
            if (p.m_access == 0)
                p.m_access = m_default.m_access;
            if (p.m_visibility == 0)
                p.m_visibility = m_default.m_visibility;
        }
        return p;
    }
    // Every entry of oldId gets newId; nothing is merged or reordered.
    void ReplaceUserId(uint16_t oldId, uint16_t newId);
    // Every per-user entry renumbered through the map in one pass: entries
    // of dropped ids go, copies for shared ids are appended in map order.
    // The Default pair stays.
    void RemapUserIds(const UserIdMap& map);
    bool IsEmpty() const { return m_default.m_access == 0 && m_default.m_visibility == 0 && !HasUserEntries(); }
    bool HasUserEntries() const { return UsersIfAny() != nullptr; }
    // The per-user entries' holder, or null when the item has none.
    const std::vector<AttrUserEntry>* UserEntriesIfAny() const { return UsersIfAny(); }
    // The per-user entries in the order they were first set (empty when none).
    const std::vector<AttrUserEntry>& GetUserEntries() const;
    // ClearAll, then the byte form of from read into this object.
    void CopyAttributes(const AttrItemData* from);

    // --- preset, effective pair, caps
    // Remembers the preset and makes it the Default pair.
    void SetPresetAttr(uint8_t access, uint8_t visibility);
    bool HasPresetAttr() const { return m_presetAccess != 0 || m_presetVisibility != 0; }
    // A preset exists and the Default pair differs from it.
    bool PresetAttrChanged() const
    {
        return HasPresetAttr() &&
               (m_presetAccess != m_default.m_access || m_presetVisibility != m_default.m_visibility);
    }
    AttrPair GetPresetAttr() const { return {m_presetAccess, m_presetVisibility}; }
    // The user is not stored: the cache holds the values of whichever user
    // was computed last.
    void SetEffectiveAttr(uint16_t /*user*/, uint8_t access, uint8_t visibility)
    {
        m_effectiveAccess = access;
        m_effectiveVisibility = visibility;
    }
    uint8_t GetEffectiveAccess() const { return m_effectiveAccess; }
    uint8_t GetEffectiveVisibility() const { return m_effectiveVisibility; }
    // A cap of 0 (no cap) is reported as 4.
    AttrPair GetCaps() const
    {
        return {uint8_t(m_accessCap ? m_accessCap : 4), uint8_t(m_visibilityCap ? m_visibilityCap : 4)};
    }
    // The raw caps (0 = none). The program itself never sets a cap; the rules
    // that read them are exercised through this.
    void SetCaps(uint8_t accessCap, uint8_t visibilityCap)
    {
        m_accessCap = accessCap;
        m_visibilityCap = visibilityCap;
    }

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }

    // --- texts
    // "a,v" for the Default pair, then ";id:a,v" per entry in list order.
    QString FormatAttrText() const;
    // The same text appended to out (a writer re-uses one buffer).
    void AppendAttrText(QString& out) const;
    // Applies an attribute text piece by piece (pieces before a bad one stay
    // applied). False for a malformed text, including a value above 3 or a
    // user id above 65535.
    bool ParseAttrText(QStringView text);
    // Appends the words for a pair (language texts 40101-40116) to buffer,
    // which is kept to at most capacity - 1 characters.
    static void DescribeAttr(QString& buffer, int capacity, bool always, uint8_t access, uint8_t visibility);

    // --- the reserved blob (filled only by the legacy import)
    QByteArray GetReserved() const { return m_side && m_side->m_reserved ? *m_side->m_reserved : QByteArray(); }
    void SetReserved(const QByteArray& blob);

protected:
    // The entry list, or null when there is no entry.
    const std::vector<AttrUserEntry>* UsersIfAny() const
    {
        return m_side && !m_side->m_users.empty() ? &m_side->m_users : nullptr;
    }
    std::vector<AttrUserEntry>* UsersIfAny() { return m_side && !m_side->m_users.empty() ? &m_side->m_users : nullptr; }
    const AttrUserEntry* FindEntry(uint16_t user) const
    {
        if (const std::vector<AttrUserEntry>* users = UsersIfAny())
            for (const AttrUserEntry& e : *users)
                if (e.m_userId == user)
                    return &e;
        return nullptr;
    }
    // The base byte form read into this object (no clear); bytes consumed or
    // 0 when cut short.
    uint32_t ReadBaseData(const uint8_t* data, size_t size);

private:
    // ParseAttrText for any item and any text.
    bool ApplyAttrText(const char16_t* text, qsizetype n);
    // ParseAttrText's result for an item with no entries and no caps and a
    // text that names its users in ascending order; otherwise nothing, and
    // at most the Default pair changed.
    std::optional<bool> ApplyTextToFreshItem(const char16_t* text, qsizetype n);
    // Lowers the pair to the non-zero caps.
    void ApplyCaps(uint8_t& access, uint8_t& visibility) const;
    // SetUserAttr for a user (not 0) that has no entry.
    void AddNewUser(uint16_t user, uint8_t access, uint8_t visibility);
    // The entry list, made when there is none.
    std::vector<AttrUserEntry>& Users();
    // Frees the entry list once it is empty (and the side with it when it
    // holds nothing else).
    void DropUsersIfEmpty();

    // Layout kept tight: a folder-tree node carries one of these per folder.
    AttrUserEntry m_default;
    uint8_t m_accessCap = 0;
    uint8_t m_visibilityCap = 0;
    uint8_t m_effectiveAccess = 0;
    uint8_t m_effectiveVisibility = 0;
    uint8_t m_presetAccess = 0;
    uint8_t m_presetVisibility = 0;
    uint32_t m_flags = 0;
    // What few items carry, apart: the per-user entries and the reserved
    // blob. It exists only while it holds an entry or a blob.
    struct Side {
        std::vector<AttrUserEntry> m_users;
        std::unique_ptr<QByteArray> m_reserved;
    };
    std::unique_ptr<Side> m_side;
};

// One filter row's item data; the filters use the access values only.
class FilterItemData : public AttrItemData {
public:
    FilterItemData() = default;

    // The second reserved blob (filled only by the legacy import).
    QByteArray GetFilterReserved() const { return m_filterReserved; }
    void SetFilterReserved(const QByteArray& blob) { m_filterReserved = blob; }

private:
    QByteArray m_filterReserved;
};
