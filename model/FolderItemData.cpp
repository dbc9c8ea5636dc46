/*
 * Stores the parts that few folder items carry, the legacy lock, the second reserved blob and the
 * password set, in a record allocated on demand. Setters that return a part to its default drop
 * the record once all three are unused, and getters read a missing record as defaults. The byte
 * form is the base form plus four lock bytes, lowest first; it leaves the password set out.
 */
#include "FolderItemData.h"

namespace {
constexpr qsizetype kFolderReservedMin = 8;
}

FolderItemData::~FolderItemData()
{
    ClearPasswords();
}

void FolderItemData::SetName(const QString& name)
{
    m_name = name.left(FOLDER_NAME_MAX);
}

void FolderItemData::ClearAll()
{
    AttrItemData::ClearAll();
    ClearPasswords();
}

QByteArray FolderItemData::GetData() const
{
    QByteArray out = AttrItemData::GetData();
    const uint32_t lock = GetLegacyLock();
    for (int i = 0; i < 4; ++i)
        out.append(char((lock >> (8 * i)) & 0xFF));
    return out;
}

uint32_t FolderItemData::SetData(const uint8_t* data, size_t size)
{
    ClearAll();
    if (!data)
        return 0;
    const uint32_t used = ReadBaseData(data, size);
    if (used == 0)
        return 0;
    // A base form of 20 bytes with a size of 23 lacks a lock byte: the attributes just read are
    // cleared again and 0 reports the failure.
    if (size_t(used) + 4 > size) {
        AttrItemData::ClearAll();
        return 0;
    }
    const uint8_t* p = data + used;
    SetLegacyLock(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    return used + 4;
}

FolderItemData::Extra& FolderItemData::EnsureExtra()
{
    if (!m_extra)
        m_extra = std::make_unique<Extra>();
    return *m_extra;
}

void FolderItemData::DropExtraIfUnused()
{
    if (m_extra && m_extra->m_legacyLock == 0 && !m_extra->m_pwList && m_extra->m_reserved.isEmpty())
        m_extra.reset();
}

// Creating the set already makes HasPasswords true, even with no entry in it, because that test
// looks for the set and not at its count.
FolderPwList& FolderItemData::EnsurePwList()
{
    Extra& extra = EnsureExtra();
    if (!extra.m_pwList)
        extra.m_pwList = std::make_unique<FolderPwList>();
    return *extra.m_pwList;
}

FolderItemData* FolderItemData::ClearPasswords()
{
    if (m_extra) {
        m_extra->m_pwList.reset(); // the set wipes itself
        m_extra->m_legacyLock = 0;
        DropExtraIfUnused();
    }
    return this;
}

void FolderItemData::SetLegacyLock(uint32_t value)
{
    if (value == 0 && !m_extra)
        return;
    EnsureExtra().m_legacyLock = value;
    DropExtraIfUnused();
}

QByteArray FolderItemData::GetFolderReserved() const
{
    if (m_extra && !m_extra->m_reserved.isEmpty())
        return m_extra->m_reserved;
    return QByteArray(kFolderReservedMin, '\0');
}

void FolderItemData::SetFolderReserved(const QByteArray& blob)
{
    QByteArray value = blob;
    if (value.size() < kFolderReservedMin)
        value.append(kFolderReservedMin - value.size(), '\0');
    // Exactly 8 zero bytes are kept as an empty blob; 9 zero bytes are stored as given.
    const bool isDefault = value.size() == kFolderReservedMin && value.count('\0') == kFolderReservedMin;
    if (isDefault) {
        if (m_extra) {
            m_extra->m_reserved.clear();
            DropExtraIfUnused();
        }
        return;
    }
    EnsureExtra().m_reserved = value;
}

bool FolderItemData::FolderReservedHasData() const
{
    if (!m_extra || m_extra->m_reserved.isEmpty())
        return false;
    return m_extra->m_reserved.count('\0') != m_extra->m_reserved.size();
}
