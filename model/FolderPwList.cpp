/*
 * Holds password entries in place and keeps the used ones packed at the front of a set. A write
 * goes to a used entry or to the one right after the last, which raises the count; a removal
 * closes the gap. Old texts are wiped when they are replaced, removed or destroyed.
 */
#include "FolderPwList.h"

#include "platform/Crypto.h"

#include <algorithm>

FolderPwEntry::~FolderPwEntry()
{
    Clear();
}

void FolderPwEntry::SetText(QStringView text)
{
    SecureWipe(m_text, sizeof m_text);
    // The buffer has 65 places and was just zeroed, so a text of 64 or more characters still ends
    // in a zero.
    const auto n = std::min<qsizetype>(text.size(), FOLDER_PW_MAX_TEXT);
    std::copy_n(text.utf16(), n, m_text);
}

void FolderPwEntry::SetPassword(QStringView text)
{
    SetText(text);
    // The digest is taken from what the entry holds, so a cut text and its
    // digest agree. The temporary copy is wiped before it is released.
    QString stored = GetText().toString();
    m_hash = CalcFolderPWHash(stored);
    SecureWipe(stored);
}

QStringView FolderPwEntry::GetText() const
{
    qsizetype n = 0;
    while (n < FOLDER_PW_MAX_TEXT && m_text[n] != 0)
        ++n;
    return QStringView(m_text, n);
}

void FolderPwEntry::Clear()
{
    // Wiping the object as raw bytes relies on its fields being plain values; a member that owns
    // memory would lose its pointer here.
    SecureWipe(this, sizeof *this);
}

bool FolderPwEntry::IsZero() const
{
    if (m_flags != 0)
        return false;
    return std::all_of(m_hash.begin(), m_hash.end(), [](uint8_t b) { return b == 0; }) &&
           std::all_of(std::begin(m_text), std::end(m_text), [](char16_t c) { return c == 0; });
}

FolderPwList::~FolderPwList()
{
    Clear();
}

void FolderPwList::Clear()
{
    for (auto& e : m_entries)
        e.Clear();
    m_count = 0;
}

FolderPwEntry* FolderPwList::GetEntry(uint32_t n)
{
    return n < FOLDER_PW_MAX_ENTRIES ? &m_entries[n] : nullptr;
}

const FolderPwEntry* FolderPwList::GetEntry(uint32_t n) const
{
    return n < FOLDER_PW_MAX_ENTRIES ? &m_entries[n] : nullptr;
}

void FolderPwList::SetPassword(uint32_t n, QStringView text, uint32_t flags)
{
    if (!CanWrite(n))
        return;
    m_entries[n].SetPassword(text);
    m_entries[n].m_flags = flags;
    if (n == m_count)
        ++m_count;
}

void FolderPwList::SetEntry(uint32_t n, uint32_t flags, const FolderPwHash& digest, QStringView text)
{
    if (!CanWrite(n))
        return;
    m_entries[n].SetText(text);
    m_entries[n].m_hash = digest;
    m_entries[n].m_flags = flags;
    if (n == m_count)
        ++m_count;
}

void FolderPwList::RemoveEntry(uint32_t n)
{
    if (n >= m_count)
        return;
    for (uint32_t i = n; i + 1 < m_count; ++i)
        m_entries[i] = m_entries[i + 1];
    // After the shift the last used entry is still a second copy of its neighbour or, when n was
    // the last, the removed password itself.
    m_entries[m_count - 1].Clear();
    --m_count;
}

void FOLDER_PW_ITEM_WITH_PATH::Clear()
{
    m_pwList.Clear();
    m_legacyLock = 0;
    SecureWipe(m_path);
}
