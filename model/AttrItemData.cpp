#include "AttrItemData.h"

#include "platform/Resource.h"
#include "platform/Texts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>

void SetOrClearBits(uint32_t* word, uint32_t bits, bool set)
{
    if (set)
        *word |= bits;
    else
        *word &= ~bits;
}

AttrItemData::~AttrItemData() = default;

void AttrItemData::ClearUser(uint16_t user)
{
    SetUserAttr(user, 0, 0);
}

void AttrItemData::ClearAll()
{
    m_default.m_access = 0;
    m_default.m_visibility = 0;
    if (m_side) {
        std::vector<AttrUserEntry>().swap(m_side->m_users);
        DropUsersIfEmpty();
    }
}

std::vector<AttrUserEntry>& AttrItemData::Users()
{
    if (!m_side)
        m_side = std::make_unique<Side>();
    return m_side->m_users;
}

void AttrItemData::DropUsersIfEmpty()
{
    if (!m_side || !m_side->m_users.empty())
        return;
    if (m_side->m_reserved)
        std::vector<AttrUserEntry>().swap(m_side->m_users);
    else
        m_side.reset();
}

void AttrItemData::ApplyCaps(uint8_t& access, uint8_t& visibility) const
{
    if (m_accessCap != 0 && m_accessCap < access)
        access = m_accessCap;
    if (m_visibilityCap != 0 && m_visibilityCap < visibility)
        visibility = m_visibilityCap;
}

void AttrItemData::AddNewUser(uint16_t user, uint8_t access, uint8_t visibility)
{
    ApplyCaps(access, visibility);
    if (access == 0 && visibility == 0)
        return;
    Users().push_back({user, access, visibility});
}

void AttrItemData::SetUserAttr(uint16_t user, uint8_t access, uint8_t visibility)
{
    ApplyCaps(access, visibility);
    if (user == 0) {
        m_default.m_access = access;
        m_default.m_visibility = visibility;
        return;
    }
    const bool clear = access == 0 && visibility == 0;
    if (std::vector<AttrUserEntry>* users = UsersIfAny()) {
        auto it =
            std::find_if(users->begin(), users->end(), [user](const AttrUserEntry& e) { return e.m_userId == user; });
        if (it != users->end()) {
            if (!clear) {
                it->m_access = access;
                it->m_visibility = visibility;
                return;
            }
            users->erase(it);
            DropUsersIfEmpty();
            return;
        }
    }
    if (clear)
        return;
    Users().push_back({user, access, visibility});
}

void AttrItemData::ReplaceUserId(uint16_t oldId, uint16_t newId)
{
    std::vector<AttrUserEntry>* users = UsersIfAny();
    if (!users)
        return;
    for (AttrUserEntry& e : *users)
        if (e.m_userId == oldId)
            e.m_userId = newId;
}

UserIdMap::UserIdMap() : m_first(0x10000, 0) {}

void UserIdMap::Add(uint16_t oldId, uint16_t newId)
{
    if (newId == 0)
        return;
    if (m_first[oldId] == 0)
        m_first[oldId] = newId;
    else
        m_copies.emplace_back(oldId, newId);
}

void AttrItemData::RemapUserIds(const UserIdMap& map)
{
    std::vector<AttrUserEntry>* users = UsersIfAny();
    if (!users)
        return;
    std::vector<AttrUserEntry>& v = *users;
    const size_t n = v.size();
    std::vector<AttrUserEntry> copies;
    if (map.HasCopies())
        for (const auto& [oldId, newId] : map.Copies())
            for (size_t i = 0; i < n; ++i)
                if (v[i].m_userId == oldId)
                    copies.push_back({newId, v[i].m_access, v[i].m_visibility});
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        AttrUserEntry e = v[i];
        // Id 0 does not belong in the list; nothing of a renumbering is its.
        if (e.m_userId != 0) {
            e.m_userId = map.First(e.m_userId);
            if (e.m_userId == 0)
                continue;
        }
        v[kept++] = e;
    }
    v.resize(kept);
    v.insert(v.end(), copies.begin(), copies.end());
    DropUsersIfEmpty();
}

const std::vector<AttrUserEntry>& AttrItemData::GetUserEntries() const
{
    static const std::vector<AttrUserEntry> none;
    const std::vector<AttrUserEntry>* users = UsersIfAny();
    return users ? *users : none;
}

void AttrItemData::CopyAttributes(const AttrItemData* from)
{
    ClearAll();
    if (!from)
        return;
    const QByteArray data = from->GetData();
    if (!data.isEmpty())
        SetData(data);
}

void AttrItemData::SetPresetAttr(uint8_t access, uint8_t visibility)
{
    m_presetAccess = access;
    m_presetVisibility = visibility;
    SetUserAttr(0, access, visibility);
}

void AttrItemData::SetReserved(const QByteArray& blob)
{
    if (!blob.isEmpty()) {
        if (!m_side)
            m_side = std::make_unique<Side>();
        m_side->m_reserved = std::make_unique<QByteArray>(blob);
    } else if (m_side) {
        m_side->m_reserved.reset();
        DropUsersIfEmpty();
    }
}

// --- byte form

QByteArray AttrItemData::GetData() const
{
    const auto& users = GetUserEntries();
    QByteArray out;
    out.reserve(qsizetype(4 + 4 * users.size()));
    out.append(char(m_default.m_access));
    out.append(char(m_default.m_visibility));
    for (const AttrUserEntry& e : users) {
        out.append(char(e.m_userId & 0xFF));
        out.append(char(e.m_userId >> 8));
        out.append(char(e.m_access));
        out.append(char(e.m_visibility));
    }
    out.append(2, '\0');
    return out;
}

uint32_t AttrItemData::SetData(const uint8_t* data, size_t size)
{
    ClearAll();
    if (!data)
        return 0;
    return ReadBaseData(data, size);
}

uint32_t AttrItemData::ReadBaseData(const uint8_t* data, size_t size)
{
    if (size < 2) {
        AttrItemData::ClearAll();
        return 0;
    }
    m_default.m_access = data[0];
    m_default.m_visibility = data[1];
    size_t pos = 2;
    for (;;) {
        if (pos + 2 > size)
            break;
        const uint16_t id = uint16_t(data[pos] | (data[pos + 1] << 8));
        pos += 2;
        if (id == 0)
            return uint32_t(pos);
        if (pos + 2 > size)
            break;
        // Appended as read: the form was made by GetData of a sound object.
        Users().push_back({id, data[pos], data[pos + 1]});
        pos += 2;
    }
    AttrItemData::ClearAll(); // cut short
    return 0;
}

// --- attribute text

namespace {

// Decimal digits of a value.
int DigitCount(uint32_t value)
{
    int n = 1;
    while (value >= 10) {
        value /= 10;
        ++n;
    }
    return n;
}

// Writes the digits at out and returns the end.
char16_t* PutDigits(char16_t* out, uint32_t value)
{
    if (value < 10) {
        *out = char16_t(u'0' + value);
        return out + 1;
    }
    char16_t* end = out + DigitCount(value);
    for (char16_t* p = end; p != out; value /= 10)
        *--p = char16_t(u'0' + value % 10);
    return end;
}

} // namespace

QString AttrItemData::FormatAttrText() const
{
    QString out;
    AppendAttrText(out);
    return out;
}

void AttrItemData::AppendAttrText(QString& out) const
{
    // One exact resize, then the digits written in place: this runs once per
    // item on every save.
    const auto& users = GetUserEntries();
    qsizetype length = DigitCount(m_default.m_access) + 1 + DigitCount(m_default.m_visibility);
    for (const AttrUserEntry& e : users)
        length += 3 + DigitCount(e.m_userId) + DigitCount(e.m_access) + DigitCount(e.m_visibility);
    const qsizetype start = out.size();
    out.resize(start + length);
    char16_t* p = reinterpret_cast<char16_t*>(out.data()) + start;
    p = PutDigits(p, m_default.m_access);
    *p++ = u',';
    p = PutDigits(p, m_default.m_visibility);
    for (const AttrUserEntry& e : users) {
        *p++ = u';';
        p = PutDigits(p, e.m_userId);
        *p++ = u':';
        p = PutDigits(p, e.m_access);
        *p++ = u',';
        p = PutDigits(p, e.m_visibility);
    }
}

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The first c at or after from, or -1.
qsizetype FindUnit(const char16_t* text, qsizetype from, qsizetype n, char16_t c)
{
    for (qsizetype i = from; i < n; ++i)
        if (text[i] == c)
            return i;
    return -1;
}

// A value part: its first character '0'-'3', its value the leading decimal
// digits, which must not exceed 3.
bool ReadPairValue(const char16_t* text, qsizetype start, qsizetype end, uint8_t& out)
{
    if (start >= end || text[start] < u'0' || text[start] > u'3')
        return false;
    uint32_t value = 0;
    for (qsizetype i = start; i < end && IsDigit(text[i]); ++i) {
        value = value * 10 + uint32_t(text[i] - u'0');
        if (value > 3)
            return false;
    }
    out = uint8_t(value);
    return true;
}

// A user id part from start: digits only (none reads as 0), at most 65535,
// ended by a colon. The position after the colon, or -1.
qsizetype ReadUserId(const char16_t* text, qsizetype start, qsizetype n, uint16_t& out)
{
    uint32_t value = 0;
    qsizetype i = start;
    for (; i < n && IsDigit(text[i]); ++i) {
        value = value * 10 + uint32_t(text[i] - u'0');
        if (value > std::numeric_limits<uint16_t>::max())
            return -1;
    }
    if (i == n || text[i] != u':')
        return -1;
    out = uint16_t(value);
    return i + 1;
}

} // namespace

bool AttrItemData::ParseAttrText(QStringView view)
{
    const char16_t* text = view.utf16();
    const qsizetype n = view.size();
    if (std::optional<bool> ok = ApplyTextToFreshItem(text, n))
        return *ok;
    return ApplyAttrText(text, n);
}

namespace {

// Where each user's entry stands in an entry list, by user id (open
// addressing, at most half full): for texts with more users than the 64-bit
// mask below tells apart.
class UserEntryIndex {
public:
    // Room for entries users.
    explicit UserEntryIndex(size_t entries)
    {
        size_t capacity = 16;
        while (capacity < 2 * entries)
            capacity *= 2;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
    }
    // The position + 1 of user's entry; 0 when it has none, and then the
    // place to store its position once it has one.
    uint32_t& Position(uint16_t user)
    {
        for (size_t i = (uint32_t(user) * 2654435761u >> 7) & m_mask;; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (s.position == 0 || s.user == user) {
                s.user = user;
                return s.position;
            }
        }
    }

private:
    struct Slot {
        uint16_t user = 0;
        uint32_t position = 0;
    };
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// ReadPair for a pair of any form.
qsizetype ReadAnyPair(const char16_t* text, qsizetype pos, qsizetype n, uint8_t& access, uint8_t& visibility)
{
    const qsizetype comma = FindUnit(text, pos, n, u',');
    if (comma < 0 || !ReadPairValue(text, pos, comma, access))
        return -1;
    const qsizetype semi = FindUnit(text, comma + 1, n, u';');
    const qsizetype end = semi < 0 ? n : semi;
    if (!ReadPairValue(text, comma + 1, end, visibility))
        return -1;
    return end;
}

// The pair "a,v" from pos, its visibility ending at the next ';' or at the
// end of the text. Where it ends (that ';', or n), or -1 when it is
// malformed (and then the values may be changed). Inline: most texts are a
// pair alone.
Q_ALWAYS_INLINE qsizetype ReadPair(const char16_t* text, qsizetype pos, qsizetype n, uint8_t& access,
                                   uint8_t& visibility)
{
    auto isValue = [](char16_t c) { return c >= u'0' && c <= u'3'; };
    if (n - pos >= 3 && isValue(text[pos]) && text[pos + 1] == u',' && isValue(text[pos + 2]) &&
        (n - pos == 3 || text[pos + 3] == u';')) {
        // The usual pair of two single digits, read as the general form
        // reads it.
        access = uint8_t(text[pos] - u'0');
        visibility = uint8_t(text[pos + 2] - u'0');
        return pos + 3;
    }
    return ReadAnyPair(text, pos, n, access, visibility);
}

// One piece of an attribute text from pos: at 0 the Default pair "a,v"
// (user 0), elsewhere the ';' that opens "id:a,v". Where the piece ends (the
// ';' after it, or n), or -1 when it is malformed.
qsizetype ReadPiece(const char16_t* text, qsizetype pos, qsizetype n, AttrUserEntry& piece)
{
    piece = {};
    if (pos > 0 && (pos = ReadUserId(text, pos + 1, n, piece.m_userId)) < 0)
        return -1;
    return ReadPair(text, pos, n, piece.m_access, piece.m_visibility);
}

// Reads the pieces of an attribute text in turn, calling apply(user, access,
// visibility, end of the piece) for each; false at a malformed one or where
// apply returns false. A piece that ends the text, or ends at a ';' that is
// the text's last character, is the last.
template <typename Apply> bool ApplyPieces(const char16_t* text, qsizetype n, Apply&& apply)
{
    qsizetype pos = 0;
    do {
        AttrUserEntry piece;
        pos = ReadPiece(text, pos, n, piece);
        if (pos < 0 || !apply(piece.m_userId, piece.m_access, piece.m_visibility, pos))
            return false;
    } while (pos < n - 1);
    return true;
}

// Four UTF-16 units from p as one word, the first in the low 16 bits.
uint64_t FourUnits(const char16_t* p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = word >> 48 | (word >> 16 & 0xFFFF0000u) | (word << 16 & 0xFFFF00000000u) | word << 48;
    return word;
}

// The piece a saved text is made of, from p (its ';'): ";id:a,v" with an id
// of digits (at most 65535) and one digit '0'-'3' for each value, followed
// by the ';' of the next piece, or for Last by the end of the text. Read as
// ReadPiece reads it, though ":a,v" as one word against a mask. The position
// after the piece, with its id and its values as they lie in that word
// (access at bit 16, visibility at bit 48); null for any other piece. At
// least eight units are left from p, for Last six or seven.
template <bool Last>
const char16_t* ReadUsualPiece(const char16_t* p, const char16_t* end, uint32_t& id, uint64_t& values)
{
    // ":a,v" with both values '0' to '3' at q.
    uint64_t word = 0;
    auto pairAt = [&word](const char16_t* q) {
        word = FourUnits(q);
        return (word & 0xFFFC'FFFF'FFFC'FFFF) == 0x0030'002C'0030'003A;
    };
    id = uint32_t(p[1]) - u'0';
    if (id > 9)
        return nullptr;
    const char16_t* q = p + 2;
    if (uint32_t digit = uint32_t(*q) - u'0'; digit <= 9) {
        id = id * 10 + digit;
        ++q;
    }
    if (Last) {
        // Room for ":a,v" and nothing after it: an id of three digits or
        // more makes a piece too long for Last.
        if (end - q != 4 || !pairAt(q))
            return nullptr;
    } else if (!pairAt(q)) {
        // An id of three digits or more, the room left checked as it grows
        // (four units for ":a,v" and one after them).
        for (uint32_t digit; (digit = uint32_t(*q) - u'0') <= 9;) {
            id = id * 10 + digit;
            if (end - ++q < 5 || id > std::numeric_limits<uint16_t>::max())
                return nullptr;
        }
        if (!pairAt(q))
            return nullptr;
    }
    if (!Last && q[4] != u';')
        return nullptr;
    values = word & 0x0003'0000'0003'0000;
    return q + 4;
}

// Reads on from p (a ';' that opens a piece) while the pieces are usual
// ones (ReadUsualPiece) naming users above last, each user's entry (but one
// of 0,0) going to out in turn. Where the first other piece starts (left to
// ReadPiece), or the end of the text.
const char16_t* GatherUsualPieces(const char16_t* p, const char16_t* end, AttrUserEntry*& out, uint16_t& last)
{
    AttrUserEntry* entry = out;
    uint32_t lastId = last;
    // From a piece before stop, eight units or more are left.
    const char16_t* const stop = end - std::min<qsizetype>(end - p, 7);
    for (;;) {
        uint32_t id;
        uint64_t values;
        const char16_t* next;
        if (p < stop)
            next = ReadUsualPiece<false>(p, end, id, values);
        else if (end - p >= 6)
            next = ReadUsualPiece<true>(p, end, id, values);
        else
            break;
        if (!next || id <= lastId)
            break;
        lastId = id;
        if (values != 0)
            *entry++ = {uint16_t(id), uint8_t(values >> 16), uint8_t(values >> 48)};
        p = next;
    }
    out = entry;
    last = uint16_t(lastId);
    return p;
}

} // namespace

std::optional<bool> AttrItemData::ApplyTextToFreshItem(const char16_t* text, qsizetype n)
{
    // An item being loaded has no entries and no caps, and its text mostly
    // names each user once, in ascending order: then every entry is new and
    // is appended. The entries gather here and are stored at once. A user
    // named again or out of order leaves the text to the general reading,
    // and so does at once a text longer than room for 64 entries of six
    // characters (";1:1,1"): every piece that makes an entry is at least that
    // long, so the room never runs short. The pieces of the form a save
    // writes are read in a tight loop, any other one by ReadPiece.
    constexpr qsizetype kRoom = 64;
    if (UsersIfAny() || m_accessCap != 0 || m_visibilityCap != 0 || n > 3 + 6 * kRoom)
        return std::nullopt;
    // The Default pair first: a text of that alone is done with it.
    uint8_t access;
    uint8_t visibility;
    qsizetype pos = ReadPair(text, 0, n, access, visibility);
    if (pos < 0)
        return false;
    m_default.m_access = access;
    m_default.m_visibility = visibility;
    if (pos >= n - 1)
        return true;
    // Left unset: only the entries gathered are read.
    union Room {
        Room() {}
        AttrUserEntry entries[kRoom];
    } room;
    AttrUserEntry* const entries = room.entries;
    AttrUserEntry* next = entries; // where the next entry goes
    uint16_t last = 0;
    bool ok = true;
    for (;;) {
        // The usual pieces, straight into the room, up to the end of the
        // text or to another piece.
        pos = GatherUsualPieces(text + pos, text + n, next, last) - text;
        if (pos >= n - 1)
            break;
        AttrUserEntry piece;
        pos = ReadPiece(text, pos, n, piece);
        if (pos < 0) {
            ok = false;
            break;
        }
        if (piece.m_userId == 0) {
            m_default.m_access = piece.m_access;
            m_default.m_visibility = piece.m_visibility;
        } else if (piece.m_userId > last) {
            last = piece.m_userId;
            if (piece.m_access != 0 || piece.m_visibility != 0)
                *next++ = piece;
        } else {
            // The general reading starts over; its first piece sets the
            // Default pair again.
            return std::nullopt;
        }
    }
    if (next != entries)
        Users().assign(entries, next);
    return ok;
}

bool AttrItemData::ApplyAttrText(const char16_t* text, qsizetype n)
{
    // Most texts name few users: the ids in the entry list by their low six
    // bits, and an id whose bit is clear has no entry yet and is appended
    // without a search. At the first id whose bit is taken, the entries are
    // indexed by id, and from then on an entry that goes is only marked
    // (0,0, which no entry holds otherwise) and the marks are swept at the
    // end, in one pass that keeps the order. A list that held a 0,0 entry or
    // one id twice before the text is searched entry by entry instead, as
    // SetUserAttr does, so that the first entry of an id is the one changed.
    // Room for every entry the text may add, taken at once rather than grown
    // entry by entry; an entry list left empty goes again at the end.
    if (!UsersIfAny()) {
        const qsizetype pieces = std::count(text, text + n, u';');
        if (pieces > 0)
            Users().reserve(size_t(pieces));
    }
    auto bit = [](uint16_t id) { return uint64_t(1) << (id & 63); };
    uint64_t present = 0;
    if (const std::vector<AttrUserEntry>* users = UsersIfAny())
        for (const AttrUserEntry& e : *users)
            present |= bit(e.m_userId);
    std::optional<UserEntryIndex> index;
    bool searchEach = false;
    bool marked = false;
    auto buildIndex = [&](qsizetype from) {
        const std::vector<AttrUserEntry>& users = Users();
        const size_t have = users.size();
        index.emplace(have + 1 + size_t(std::count(text + from, text + n, u';')));
        for (size_t i = 0; i < have; ++i) {
            const AttrUserEntry& e = users[i];
            uint32_t& position = index->Position(e.m_userId);
            if (position != 0 || (e.m_access == 0 && e.m_visibility == 0)) {
                index.reset();
                searchEach = true;
                return;
            }
            position = uint32_t(i + 1);
        }
    };
    auto apply = [&](uint16_t user, uint8_t access, uint8_t visibility, qsizetype rest) {
        if (user == 0 || searchEach) {
            SetUserAttr(user, access, visibility);
            return true;
        }
        if (!index) {
            if (!(present & bit(user))) {
                AddNewUser(user, access, visibility);
                present |= bit(user);
                return true;
            }
            buildIndex(rest);
            if (searchEach) {
                SetUserAttr(user, access, visibility);
                return true;
            }
        }
        ApplyCaps(access, visibility);
        uint32_t& position = index->Position(user);
        if (position != 0) {
            AttrUserEntry& e = Users()[position - 1];
            if (e.m_access != 0 || e.m_visibility != 0) {
                e.m_access = access;
                e.m_visibility = visibility;
                marked = marked || (access == 0 && visibility == 0);
                return true;
            }
        }
        if (access == 0 && visibility == 0)
            return true;
        std::vector<AttrUserEntry>& users = Users();
        users.push_back({user, access, visibility});
        position = uint32_t(users.size());
        return true;
    };
    const bool ok = ApplyPieces(text, n, apply);
    if (marked)
        std::erase_if(Users(), [](const AttrUserEntry& e) { return e.m_access == 0 && e.m_visibility == 0; });
    DropUsersIfEmpty();
    return ok;
}

void AttrItemData::DescribeAttr(QString& buffer, int capacity, bool always, uint8_t access, uint8_t visibility)
{
    auto append = [&](const QString& piece) {
        const qsizetype room = qsizetype(capacity) - 1 - buffer.size();
        if (room > 0)
            buffer += piece.left(room);
    };
    bool visibilityWord = false;
    if (always || visibility != 0) {
        append(GetLangString(visibility <= 1   ? IDL_VALUE_VISIBLE
                             : visibility == 2 ? IDL_VALUE_EMPTY
                                               : IDL_VALUE_HIDDEN));
        visibilityWord = true;
    }
    if (!always && access == 0)
        return;
    if (visibilityWord) {
        append(QStringLiteral(", "));
        append(GetLangString(access <= 1 ? IDL_PW_FULL_ACCESS : access == 2 ? IDL_PW_READ_ONLY : IDL_PW_NO_ACCESS));
    } else {
        append(GetLangString(access <= 1   ? IDL_VALUE_FULL_ACCESS
                             : access == 2 ? IDL_VALUE_READ_ONLY
                                           : IDL_VALUE_NO_ACCESS));
    }
}
