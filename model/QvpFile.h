#pragma once
// Qvanta.QVP, the folder-password file of the working folder: a 20-byte
// header and one 676-byte record per locked folder, little-endian. It carries
// each folder's path and the flags and digests of its passwords, never the
// password texts.
//
// Header (QVP_DATA_HEADER): bytes 0-3 "QVPF", 4-7 format version 1,
// 8-11 header size 20, 12-15 record size 676, 16-19 number of records.
// Record (QVP_FOLDER_ITEM): bytes 0-3 number of password entries (0-4),
// 4-7 legacy lock value, 8-527 the path (260 UTF-16 units, 0-padded),
// 528 + 36 i the flags and 532 + 36 i the 32-byte digest of entry i,
// 672-675 zero. Slots from the entry count on stay zero.
#include "model/FolderTree.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class WinFs;

constexpr int QVP_HEADER_SIZE = 20;
constexpr int QVP_RECORD_SIZE = 676;
constexpr int QVP_PATH_OFFSET = 8;
constexpr int QVP_PATH_CHARS = 260;
constexpr int QVP_ENTRY_OFFSET = 528;
constexpr int QVP_ENTRY_SIZE = 36;
constexpr uint32_t QVP_SIGNATURE = 0x46505651; // "QVPF"
constexpr uint32_t QVP_VERSION = 1;
constexpr char QVP_FILE_NAME[] = "Qvanta.QVP";

struct QVP_DATA_HEADER {
    explicit QVP_DATA_HEADER(uint32_t records);
    std::array<uint8_t, QVP_HEADER_SIZE> m_bytes{};
};

struct QVP_FOLDER_ITEM {
    QVP_FOLDER_ITEM(uint32_t entries, uint32_t legacyLock);
    // At most 259 characters are kept; the rest of the field stays 0.
    void SetPath(const QString& path);
    void SetEntry(int i, uint32_t flags, const FolderPwHash& digest);
    std::array<uint8_t, QVP_RECORD_SIZE> m_bytes{};
};

// The file's bytes for the exported password sets (FolderTree::
// ExportPasswordSets order). mixPath forms the stored path (MakeMixPath);
// when it gives nothing the path is stored as it is.
QByteArray BuildFolderPasswordFile(const FolderPwExportList& sets,
                                   const std::function<std::optional<QString>(const QString&)>& mixPath);

// A record read back.
struct QvpFolderRecord {
    uint32_t m_entryCount = 0;
    uint32_t m_legacyLock = 0;
    QString m_path;
    std::vector<std::pair<uint32_t, FolderPwHash>> m_entries;
};
// Reads a whole file; nullopt when it is malformed.
std::optional<std::vector<QvpFolderRecord>> ReadFolderPasswordFile(const QByteArray& bytes);
