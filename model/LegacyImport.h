#pragma once
// Import of the legacy binary document (".QVA"), read once when no
// configuration document exists yet. It fills the same holders as a normal
// load: the user list, the folder tree with its per-user values and lock
// values, the trusted programs and the filter list. The caller then saves the
// result as a configuration document.
#include "model/ArchiveReader.h"
#include "platform/Resource.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class AttrItemData;
class FilterItemData;
class FilterList;
class FolderItemData;
class FolderNode;
class FolderTree;
class FolderTreeHost;
class MissingItemService;
class TrustedLists;
class UserList;
struct UserOptions;
class WinFs;

// Version thresholds of the archive.
constexpr uint16_t QVA_VERSION_DEFAULT_OPTIONS = 0x402;
constexpr uint16_t QVA_VERSION_EXTENDED =
    0x409; // option block extension, frame blocks, file flags, lock values, blobs, filters
constexpr uint16_t QVA_VERSION_HEADER_BLOCK = 0x410;

// Limits of what an archive may claim; beyond them the import fails with the
// archive exception instead of allocating or recursing.
constexpr qint64 QVA_MAX_FILE_SIZE = 64 * 1024 * 1024;
constexpr int QVA_MAX_LEVEL_DEPTH = 256;

// The header of the last imported archive.
class QVA_Header {
public:
    virtual ~QVA_Header() = default;

    // High byte * 256 + low byte as read.
    uint16_t m_version = 0;
    // 1 when the file began with the old tag "Quorvanta".
    uint32_t m_oldTag = 0;
    // The header block (from 0x410 on); not interpreted.
    QByteArray m_reserved;
};

// The holders an import fills.
struct LegacyImportTargets {
    UserList& m_users;
    FolderTree& m_tree;
    FilterList& m_filters;
    TrustedLists& m_trusted;
};

// Everything the import needs of the program around it. fs answers whether
// paths exist; missingItems asks about stored items that no longer exist;
// host (may be null) gets the mark-modified-on-load flag; pump (may be empty)
// keeps the windows alive while levels are read.
struct LegacyImportServices {
    LegacyImportServices(const WinFs& fs, MissingItemService& missingItems, FolderTreeHost* host = nullptr)
        : m_fs(fs), m_missingItems(missingItems), m_host(host)
    {
    }
    const WinFs& m_fs;
    MissingItemService& m_missingItems;
    FolderTreeHost* m_host = nullptr;
    std::function<void()> m_pump;
    // The running Windows is of the NT family (tag "QVNT"); false: the 9x
    // family (tag "QV9X").
    bool m_winNT = true;
};

// One importer lives as long as the program: it keeps the header of the last
// import and the keep-all answer, which lasts for later imports of the same
// run.
class LegacyImporter {
public:
    // Reads a whole archive into the holders (the document's Serialize when
    // loading). Raises CArchiveException on a malformed archive; what was
    // filled before stays as the section readers' resets leave it.
    void Serialize(ArchiveReader& ar, LegacyImportTargets& targets, LegacyImportServices& services);

    const QVA_Header& Header() const { return m_header; }
    bool KeepAll() const { return m_keepAll; }
    bool SkipAll() const { return m_skipAll; }
    // An item was skipped or relocated during the last import, so the loaded
    // document counts as modified (also reported to the host).
    bool MarkedModified() const { return m_markedModified; }
    // The blocks kept for the main frame and the folder tree view; nothing
    // interprets them.
    const QByteArray& FrameBlock1() const { return m_frameBlock1; }
    const QByteArray& FrameBlock2() const { return m_frameBlock2; }
    const QByteArray& OpaqueTreeBytes() const { return m_opaqueTreeBytes; }

    // --- the section readers, usable one by one
    void ReadQvaHeader(ArchiveReader& ar, QVA_Header& header, bool winNT);
    void ReadUserList(ArchiveReader& ar, UserList& users);
    void ReadUserOptionBlock(ArchiveReader& ar, UserOptions& options);
    void ReadFolderTree(ArchiveReader& ar, LegacyImportTargets& targets, LegacyImportServices& services);
    void ReadTrustedProgramList(ArchiveReader& ar, QStringList& list, const WinFs& fs);
    void ReadFilterList(ArchiveReader& ar, FilterList& filters);

    // The legacy data records, read with the current header's version.
    void LoadLegacyAttr(ArchiveReader& ar, AttrItemData& data) const;
    void LoadLegacyFolder(ArchiveReader& ar, FolderItemData& data) const;
    void LoadLegacyFilter(ArchiveReader& ar, FilterItemData& data) const;

private:
    struct LevelContext;
    void ReadFolderTreeLevel(LevelContext& ctx, FolderNode* parent, int depth);
    FolderNode* MissingItem(LevelContext& ctx, FolderNode* parent, const QString& name, bool isFile);
    void MarkModified(LevelContext& ctx);
    uint16_t Version() const { return m_header.m_version; }

    QVA_Header m_header;
    bool m_skipAll = false;
    bool m_keepAll = false;
    bool m_markedModified = false;
    QByteArray m_frameBlock1;
    QByteArray m_frameBlock2;
    QByteArray m_opaqueTreeBytes;
};

// Reads the legacy archive at path (through services.m_fs) into the holders.
// False with a message in error when the file cannot be read, is larger than
// QVA_MAX_FILE_SIZE or is malformed; the holders are then as the failed import
// left them.
bool ImportLegacyDocument(const QString& path, LegacyImporter& importer, LegacyImportTargets& targets,
                          LegacyImportServices& services, QString* error = nullptr);
// The same for archive bytes already in memory.
bool ImportLegacyBytes(const QByteArray& bytes, LegacyImporter& importer, LegacyImportTargets& targets,
                       LegacyImportServices& services, QString* error = nullptr);
