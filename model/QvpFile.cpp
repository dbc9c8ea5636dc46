/*
 * Turns exported folder password sets into the bytes of one file and reads such bytes back into
 * plain records. Writing fills one fixed-size byte image for the header and one per folder at
 * explicit offsets, then appends them, so neither struct padding nor the host's byte order reaches
 * the file. Reading applies the same offsets to the raw bytes and gives up on the whole file at
 * the first inconsistency, so a caller gets all the records or none.
 */
#include "model/QvpFile.h"

#include <cstring>

namespace {

// Stores the low byte first whatever the host's byte order: 676 (0x2A4) becomes A4 02 00 00.
void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t GetU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

QVP_DATA_HEADER::QVP_DATA_HEADER(uint32_t records)
{
    PutU32(&m_bytes[0], QVP_SIGNATURE);
    PutU32(&m_bytes[4], QVP_VERSION);
    PutU32(&m_bytes[8], QVP_HEADER_SIZE);
    PutU32(&m_bytes[12], QVP_RECORD_SIZE);
    PutU32(&m_bytes[16], records);
}

QVP_FOLDER_ITEM::QVP_FOLDER_ITEM(uint32_t entries, uint32_t legacyLock)
{
    PutU32(&m_bytes[0], entries);
    PutU32(&m_bytes[4], legacyLock);
}

void QVP_FOLDER_ITEM::SetPath(const QString& path)
{
    // Clearing the whole field keeps the tail of a longer earlier path from surviving a second
    // call. Stopping one unit short of the field leaves the 0 that ReadFolderPasswordFile insists
    // on.
    std::memset(&m_bytes[QVP_PATH_OFFSET], 0, QVP_PATH_CHARS * 2);
    const qsizetype n = std::min<qsizetype>(path.size(), QVP_PATH_CHARS - 1);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = path[i].unicode();
        m_bytes[size_t(QVP_PATH_OFFSET + 2 * i)] = uint8_t(c);
        m_bytes[size_t(QVP_PATH_OFFSET + 2 * i + 1)] = uint8_t(c >> 8);
    }
}

void QVP_FOLDER_ITEM::SetEntry(int i, uint32_t flags, const FolderPwHash& digest)
{
    // An index outside the slots is ignored; the last one, 3, starts at 528 + 36 * 3 = 636.
    if (i < 0 || i >= FOLDER_PW_MAX_ENTRIES)
        return;
    uint8_t* p = &m_bytes[size_t(QVP_ENTRY_OFFSET + QVP_ENTRY_SIZE * i)];
    PutU32(p, flags);
    std::memcpy(p + 4, digest.data(), digest.size());
}

QByteArray BuildFolderPasswordFile(const FolderPwExportList& sets,
                                   const std::function<std::optional<QString>(const QString&)>& mixPath)
{
    QByteArray bytes;
    bytes.reserve(QVP_HEADER_SIZE + QVP_RECORD_SIZE * qsizetype(sets.size()));
    const QVP_DATA_HEADER header(uint32_t(sets.size()));
    bytes.append(reinterpret_cast<const char*>(header.m_bytes.data()), QVP_HEADER_SIZE);
    for (const auto& set : sets) {
        // The capped count goes into the record and also bounds the entry loop, so the stored
        // number matches the slots filled.
        const uint32_t count = std::min<uint32_t>(set->m_pwList.GetCount(), FOLDER_PW_MAX_ENTRIES);
        QVP_FOLDER_ITEM record(count, set->m_legacyLock);
        std::optional<QString> mixed = mixPath ? mixPath(set->m_path) : std::nullopt;
        record.SetPath(mixed && !mixed->isEmpty() ? *mixed : set->m_path);
        for (uint32_t i = 0; i < count; ++i) {
            const FolderPwEntry* e = set->m_pwList.GetEntry(i);
            record.SetEntry(int(i), e->GetFlags(), e->GetHash());
        }
        bytes.append(reinterpret_cast<const char*>(record.m_bytes.data()), QVP_RECORD_SIZE);
    }
    return bytes;
}

std::optional<std::vector<QvpFolderRecord>> ReadFolderPasswordFile(const QByteArray& bytes)
{
    if (bytes.size() < QVP_HEADER_SIZE)
        return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (GetU32(p) != QVP_SIGNATURE || GetU32(p + 4) != QVP_VERSION || GetU32(p + 8) != QVP_HEADER_SIZE ||
        GetU32(p + 12) != QVP_RECORD_SIZE)
        return std::nullopt;
    const uint32_t count = GetU32(p + 16);
    // Requires whole records and exactly the announced number, for example 20 + 2 * 676 = 1372
    // bytes for two. This also bounds the allocation and the record offsets below by the real file
    // size.
    if ((bytes.size() - QVP_HEADER_SIZE) % QVP_RECORD_SIZE != 0 ||
        uint64_t(bytes.size() - QVP_HEADER_SIZE) / QVP_RECORD_SIZE != count)
        return std::nullopt;
    std::vector<QvpFolderRecord> records(count);
    for (uint32_t r = 0; r < count; ++r) {
        const uint8_t* rec = p + QVP_HEADER_SIZE + size_t(QVP_RECORD_SIZE) * r;
        QvpFolderRecord& out = records[r];
        out.m_entryCount = GetU32(rec);
        out.m_legacyLock = GetU32(rec + 4);
        // Has to come before the entry loop, which would otherwise run past the four slots.
        if (out.m_entryCount > FOLDER_PW_MAX_ENTRIES)
            return std::nullopt;
        const auto* path = rec + QVP_PATH_OFFSET;
        int n = 0;
        while (n < QVP_PATH_CHARS && (path[2 * n] | path[2 * n + 1]))
            ++n;
        if (n == QVP_PATH_CHARS)
            return std::nullopt; // not terminated
        for (int i = 0; i < n; ++i)
            out.m_path.append(QChar(char16_t(path[2 * i] | path[2 * i + 1] << 8)));
        for (uint32_t i = 0; i < out.m_entryCount; ++i) {
            const uint8_t* e = rec + QVP_ENTRY_OFFSET + QVP_ENTRY_SIZE * i;
            FolderPwHash digest;
            std::memcpy(digest.data(), e + 4, digest.size());
            out.m_entries.emplace_back(GetU32(e), digest);
        }
    }
    return records;
}
