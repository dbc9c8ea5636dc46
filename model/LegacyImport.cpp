/*
 * Reads a binary settings archive front to back into a user list, a folder tree with its trusted
 * programs and a filter list. ImportLegacyDocument gets the bytes, ImportLegacyBytes wraps them in
 * a reader and turns archive exceptions into an error text, and Serialize runs the parts in stored
 * order. The header must come first, because its version decides which fields later readers
 * expect. Records carry no overall length, so even unwanted ones are parsed in full to keep the
 * reader in step. Tree entries are matched against the tree and the disk, and the user is asked
 * about those found in neither.
 */
#include "model/LegacyImport.h"

#include "model/ArchiveException.h"
#include "model/AttrItemData.h"
#include "model/FilterList.h"
#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "model/MissingItemService.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/MsgService.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <memory>

namespace {

// The level markers of the folder section.
const QString kChildrenMarker = QStringLiteral("\\");
// A "\" opens the children of the entry read just before it and a "/" ends the current level.
// CheckEntryName refuses both as names, so a marker cannot be mistaken for an entry.
const QString kEndOfLevel = QStringLiteral("/");
const QString kNoTreeMarker = QStringLiteral(":");

// The archive must carry the tag of the Windows family it is read under. kOldTag is accepted under
// either family, but sets m_oldTag, which voids the stored user options.
const QString kTagNT = QStringLiteral("QVNT");
const QString kTag9x = QStringLiteral("QV9X");
const QString kOldTag = QStringLiteral("Quorvanta");

// Does not return, so code after a failed check may rely on the checked condition, as
// ReadFolderTree does with its root pointer.
[[noreturn]] void Fail(CArchiveException::Cause cause, const QString& message)
{
    throw CArchiveException(cause, message);
}

bool IsDriveName(const QString& name)
{
    // Exactly two characters: "C:" passes, "C:\" and "CD:" do not.
    return name.size() == 2 && IsAlphaChar(name[0]) && name[1] == QLatin1Char(':');
}

// The form FindItemByPath walks: no trailing separator, a drive as "C:".
QString LookupPath(const QString& path)
{
    if (IsDrivePath(path))
        return path.left(2);
    return StripBackSlash(path);
}

bool IsDotName(QStringView name)
{
    return name == u"." || name == u"..";
}

// An entry's name must not lead the item's path anywhere but one level below
// its parent: directly under the root only a drive or a network location,
// below that a plain name.
void CheckEntryName(const QString& name, bool underRoot)
{
    bool ok;
    // For example "C:" is accepted directly under the root and "Windows" is not; one level down it
    // is the other way round for a name such as "a\b", which is refused for its separator. A
    // refused name ends the whole import, not just the entry.
    if (underRoot)
        ok = IsDriveName(name) || IsNetworkRootName(name);
    else
        ok = !name.isEmpty() && !IsDotName(name) && !name.contains(QLatin1Char('\\')) &&
             !name.contains(QLatin1Char('/'));
    if (!ok)
        Fail(CArchiveException::badIndex, QStringLiteral("The folder tree holds a malformed name: \"%1\".").arg(name));
}

} // namespace

// ---- header and users

void LegacyImporter::ReadQvaHeader(ArchiveReader& ar, QVA_Header& header, bool winNT)
{
    // Nothing of an earlier import may leak into this one.
    header.m_version = 0;
    header.m_oldTag = 0;
    header.m_reserved.clear();

    const QString tag = ar.ReadString();
    // The other family's tag is tested before the general mismatch so that the user gets a
    // specific message box; any other unknown tag only raises the exception.
    if ((winNT && tag == kTag9x) || (!winNT && tag == kTagNT)) {
        MsgFmt(nullptr, MB_OK | MB_ICONERROR, IDS_QVA_OTHER_WINDOWS,
               {winNT ? QStringLiteral("Me, 98, or 95") : QStringLiteral("XP and later")});
        Fail(CArchiveException::badIndex,
             QStringLiteral("The file was written under another family of Windows (tag \"%1\").").arg(tag));
    }
    if (tag == kOldTag)
        header.m_oldTag = 1;
    else if (tag != (winNT ? kTagNT : kTag9x))
        Fail(CArchiveException::badIndex, QStringLiteral("The file is not a settings archive."));

    // The version is stored high byte first: bytes 1 and 4 give 1 * 256 + 4 = 260. The reserved
    // block follows only from QVA_VERSION_HEADER_BLOCK on, and reading it from an older archive
    // would swallow the start of the user list.
    const uint8_t high = ar.ReadByte();
    const uint8_t low = ar.ReadByte();
    header.m_version = static_cast<uint16_t>(high * 256 + low);
    if (header.m_version >= QVA_VERSION_HEADER_BLOCK)
        header.m_reserved = ar.ReadReserved();
}

void LegacyImporter::ReadUserOptionBlock(ArchiveReader& ar, UserOptions& options)
{
    // Clearing first matters for archives before QVA_VERSION_EXTENDED: they store four values, and
    // the other six keep what Clear gave them.
    options.Clear();
    for (int i = 0; i < 4; ++i)
        options.m_values[i] = ar.ReadInt();
    if (Version() >= QVA_VERSION_EXTENDED) {
        for (int i = 4; i < 10; ++i)
            options.m_values[i] = ar.ReadInt();
        ar.ReadReserved(); // read and dropped
    }
    // Done after reading, not instead of it: the values of an old-tag archive are dropped, but
    // their bytes must still be consumed.
    if (m_header.m_oldTag)
        options.Clear();
}

void LegacyImporter::ReadUserList(ArchiveReader& ar, UserList& users)
{
    // Newer archives put one option block for user 0 ahead of the count. User 0 is not among the
    // counted records, whose ids start at 1.
    if (Version() >= QVA_VERSION_DEFAULT_OPTIONS) {
        UserOptions options;
        ReadUserOptionBlock(ar, options);
        if (UserRecord* def = users.GetUser(0))
            def->m_options = options;
    }
    const uint16_t count = ar.ReadWord();
    // The smallest record: an empty name, the id and the option block.
    const qint64 minRecord = 1 + 2 + (Version() >= QVA_VERSION_EXTENDED ? 10 * 4 + 4 : 4 * 4);
    // Checked before the loop so that a damaged count fails before any user is added. With
    // extended records the minimum is 1 + 2 + 44 = 47 bytes, so a count of 100 needs at least 4700
    // remaining bytes; older records need 19 each. The product is taken in 64 bits.
    if (qint64(count) * minRecord > ar.Remaining())
        Fail(CArchiveException::endOfFile,
             QStringLiteral("The file ends early: it claims %1 users, more than the rest of the file can hold.")
                 .arg(count));
    // The counter is an int on purpose: a 16-bit one would wrap at a count of 65535 and the loop
    // would not end.
    for (int i = 1; i <= count; ++i) {
        const QString name = ar.ReadString();
        const uint16_t id = ar.ReadWord();
        UserOptions options;
        ReadUserOptionBlock(ar, options);
        if (id != i)
            Fail(CArchiveException::badIndex,
                 QStringLiteral("User %1 (\"%2\") carries the id %3; the ids must run 1, 2, 3 ...")
                     .arg(i)
                     .arg(name)
                     .arg(id));
        // The options go to the entry AppendUser returned, not to the index i, so this does not
        // depend on where the list places a new user.
        const int entry = users.AppendUser(id, name);
        if (UserRecord* rec = users.GetUser(entry))
            rec->m_options = options;
    }
}

// ---- data records

void LegacyImporter::LoadLegacyAttr(ArchiveReader& ar, AttrItemData& data) const
{
    uint8_t access = ar.ReadByte();
    uint8_t visibility = ar.ReadByte();
    // User 0's pair comes first and without an id. That leaves id 0 free to end the list of the
    // other users' pairs.
    data.SetUserAttr(0, access, visibility);
    for (uint16_t id = ar.ReadWord(); id != 0; id = ar.ReadWord()) {
        access = ar.ReadByte();
        visibility = ar.ReadByte();
        data.SetUserAttr(id, access, visibility);
    }
    // This block belongs to the attribute part. Folder and filter records have a further block of
    // their own after it, so the order of the reads must stay.
    if (Version() >= QVA_VERSION_EXTENDED)
        data.SetReserved(ar.ReadReserved());
}

void LegacyImporter::LoadLegacyFolder(ArchiveReader& ar, FolderItemData& data) const
{
    LoadLegacyAttr(ar, data);
    if (Version() >= QVA_VERSION_EXTENDED) {
        data.SetLegacyLock(ar.ReadDword());
        QByteArray blob = ar.ReadReserved();
        // The stored block has at least 8 bytes afterwards: one of 5 bytes gets 3 zero bytes
        // appended, a longer one is kept at its full length.
        if (blob.size() < 8)
            blob.append(QByteArray(8 - blob.size(), '\0'));
        data.SetFolderReserved(blob);
    }
}

void LegacyImporter::LoadLegacyFilter(ArchiveReader& ar, FilterItemData& data) const
{
    LoadLegacyAttr(ar, data);
    // Read without a version check, because Serialize reads filters only from extended archives.
    data.SetFilterReserved(ar.ReadReserved());
}

// ---- folder section

struct LegacyImporter::LevelContext {
    // References only: the context is built on ReadFolderTree's stack and is valid just for the
    // recursion started there.
    ArchiveReader& ar;
    LegacyImportTargets& targets;
    LegacyImportServices& services;
};

void LegacyImporter::ReadTrustedProgramList(ArchiveReader& ar, QStringList& list, const WinFs& fs)
{
    list.clear();
    // An empty string ends the list. An entry with a backslash is taken as a path without looking
    // at the disk; a bare name such as "notepad" becomes "C:\Windows\System32\notepad.exe" and is
    // dropped silently when that file does not exist.
    for (QString name = ar.ReadString(); !name.isEmpty(); name = ar.ReadString()) {
        if (name.contains(QLatin1Char('\\'))) {
            list.append(name);
        } else {
            const QString path = QStringLiteral("C:\\Windows\\System32\\") + name + QStringLiteral(".exe");
            if (fs.FileExists(path))
                list.append(path);
        }
    }
}

void LegacyImporter::ReadFolderTree(ArchiveReader& ar, LegacyImportTargets& targets, LegacyImportServices& services)
{
    FolderTree& tree = targets.m_tree;
    // The tree is reset before the first read, so entries are matched against a fresh tree and not
    // against an earlier import's items.
    tree.ResetTree(&targets.m_trusted);
    m_skipAll = false;
    try {
        uint32_t rootLock = 0;
        if (Version() < QVA_VERSION_EXTENDED)
            rootLock = ar.ReadDword();

        // Mode 0 stores nothing, leaving the trusted settings as the reset left them. Mode 1
        // empties the program list, and any other value is followed by a stored list, preceded in
        // extended archives by the flag for programs not listed.
        const int32_t mode = ar.ReadInt();
        if (mode != 0) {
            targets.m_trusted.m_trustedNotListed = 0;
            if (mode == 1) {
                targets.m_trusted.m_programs.clear();
            } else {
                if (Version() >= QVA_VERSION_EXTENDED)
                    targets.m_trusted.m_trustedNotListed = ar.ReadInt() != 0 ? 1 : 0;
                ReadTrustedProgramList(ar, targets.m_trusted.m_programs, services.m_fs);
            }
        }

        m_opaqueTreeBytes = ar.ReadReserved();

        // The archive may hold no tree at all. The trusted settings read above are kept then, and
        // the tree stays as reset.
        if (ar.ReadString() == kNoTreeMarker)
            return;
        if (Version() >= QVA_VERSION_EXTENDED)
            ar.ReadInt(); // root flag, not used
        FolderNode* root = tree.GetRootItem();
        if (!root)
            Fail(CArchiveException::genericException, QStringLiteral("The folder tree has no root."));
        tree.ChangeItemData(root, [&](FolderItemData& d) {
            // Older archives store the root's lock ahead of the trusted settings, since their
            // folder records have no lock field. It is applied after the record is loaded; in
            // extended archives rootLock is 0 and the record's own lock stands.
            LoadLegacyFolder(ar, d);
            if (rootLock != 0)
                d.SetLegacyLock(rootLock);
        });
        if (ar.ReadString() != kChildrenMarker)
            Fail(CArchiveException::badIndex, QStringLiteral("The folder tree's root is not followed by its level."));
        m_skipAll = false;
        // The root's children must be listed before the level is read, because FindChildByName can
        // only match items the tree already holds.
        tree.PopulateItemOnce(root);
        LevelContext ctx{ar, targets, services};
        ReadFolderTreeLevel(ctx, root, 1);
        tree.ComputeEffectiveAttributes(nullptr, 0, 1, 1);
        ar.ReadString(); // trailer, not checked
    } catch (...) {
        // Whatever the exception, a half-filled tree is not left behind; the error itself goes on
        // to the caller.
        tree.ResetTree(&targets.m_trusted);
        throw;
    }
}

// Reads entries until the end marker. In the sequence "C:", "\", "Temp", "/", "D:", "/" (records
// left out), "C:" becomes last, "\" recurses with it as parent, "Temp" is read one level deeper,
// the first "/" returns, and "D:" is again a child of the original parent. A null parent means the
// branch was dropped: its entries are still parsed and checked, but stored nowhere.
void LegacyImporter::ReadFolderTreeLevel(LevelContext& ctx, FolderNode* parent, int depth)
{
    // The root's children are at depth 1. The limit bounds the recursion, which the archive's
    // content drives.
    if (depth > QVA_MAX_LEVEL_DEPTH)
        Fail(CArchiveException::badIndex,
             QStringLiteral("The folder tree nests deeper than %1 levels.").arg(QVA_MAX_LEVEL_DEPTH));
    FolderTree& tree = ctx.targets.m_tree;
    FolderNode* last = nullptr;
    for (;;) {
        if (ctx.services.m_pump)
            ctx.services.m_pump();
        const QString name = ctx.ar.ReadString();
        if (name == kEndOfLevel)
            return;
        if (name == kChildrenMarker) {
            // The children are listed before descending so that stored names can be matched. With
            // last null there is nothing to fill, and the nested level is read only to get past
            // it.
            if (last)
                tree.PopulateItemOnce(last);
            ReadFolderTreeLevel(ctx, last, depth + 1);
            continue;
        }
        // Archives before QVA_VERSION_EXTENDED have no file flag, so their entries all count as
        // folders.
        const bool isFile = Version() >= QVA_VERSION_EXTENDED && ctx.ar.ReadInt() != 0;
        CheckEntryName(name, parent && parent == tree.GetRootItem());
        last = nullptr;
        if (!parent) {
            FolderItemData scratch;
            LoadLegacyFolder(ctx.ar, scratch);
            continue;
        }
        // Only folders are looked up among the listed children. A file goes to MissingItem even
        // when it is on the disk; there it is found present and inserted without a question.
        if (!isFile) {
            if (FolderNode* child = tree.FindChildByName(parent, name)) {
                tree.ChangeItemData(child, [&](FolderItemData& d) { LoadLegacyFolder(ctx.ar, d); });
                last = child;
                continue;
            }
        }
        last = MissingItem(ctx, parent, name, isFile);
    }
}

void LegacyImporter::MarkModified(LevelContext& ctx)
{
    // Remembered here as well as in the host, so that Serialize can repeat the request at the end.
    m_markedModified = true;
    if (ctx.services.m_host)
        ctx.services.m_host->SetMarkModifiedOnLoad(true);
}

// Decides what becomes of an entry the tree does not list: insert it under parent, move its
// settings to a path the user picks, or drop it. Each way out consumes the entry's record exactly
// once. The returned item becomes the parent for the entry's stored children, so after a folder is
// relocated they are matched at its new place; null drops them too.
FolderNode* LegacyImporter::MissingItem(LevelContext& ctx, FolderNode* parent, const QString& name, bool isFile)
{
    FolderTree& tree = ctx.targets.m_tree;
    const WinFs& fs = ctx.services.m_fs;
    const auto exists = [&](const QString& p) { return isFile ? fs.FileExists(p) : fs.FolderExists(p); };
    const auto readScratch = [&]() -> FolderNode* {
        FolderItemData scratch;
        LoadLegacyFolder(ctx.ar, scratch);
        return nullptr;
    };
    // A failed insert or lookup gives a null item, and the record is then read into a scratch
    // object. Returning without that would make the next read start in the middle of this record.
    const auto readInto = [&](FolderNode* item) -> FolderNode* {
        if (!item)
            return readScratch();
        tree.ChangeItemData(item, [&](FolderItemData& d) { LoadLegacyFolder(ctx.ar, d); });
        return item;
    };

    QString path = tree.BuildItemFullPath(parent);
    if (!path.isEmpty())
        path += QLatin1Char('\\');
    path += name;

    for (;;) {
        // An item that still exists is always kept: an import must not drop
        // the restrictions of an existing file or folder, whatever skip-all says.
        const bool present = exists(path);
        // With skip-all set, an item that is gone is skipped without a question, while one still
        // on the disk has skip false and keep true. Skip is tested before keep below, so it wins
        // if both all-answers are set.
        bool skip = m_skipAll && !present;
        bool keep = present || m_keepAll;
        bool relocated = false;
        if (!skip && !keep) {
            const FindFolderAnswer answer = ctx.services.m_missingItems.AskMissingItem(path, isFile);
            if (answer.relocated) {
                // The new path replaces the old one for later rounds too: if it does not exist,
                // the next question shows the path the user just gave.
                path = answer.path;
                relocated = true;
            } else {
                m_skipAll = answer.skipAll;
                m_keepAll = answer.keepAll;
                skip = m_skipAll || answer.skipIt;
                keep = m_keepAll || answer.keepIt;
            }
        }
        if (skip) {
            MarkModified(ctx);
            return readScratch();
        }
        if (keep) {
            // Uses the original parent and name, not path, so a keep answer given after a failed
            // relocation still restores the item where it was stored.
            FolderNode* item = isFile ? tree.InsertFileItem(parent, FolderInsertPos::AtLast(), name)
                                      : tree.InsertFolderItem(parent, FolderInsertPos::AtLast(), name);
            return readInto(item);
        }
        if (relocated && exists(path)) {
            // The settings now belong to another item than the archive says, so the document
            // differs from its file.
            MarkModified(ctx);
            if (!isFile)
                return readInto(tree.FindItemByPath(LookupPath(path), true));
            const QString folderPath = StripFileName(path);
            const QString fileName = LastComponent(path);
            // A file's settings need its folder in the tree. For "D:\Work\a.txt" the folder looked
            // up is "D:\Work" and the file inserted is "a.txt"; without the folder the settings
            // are dropped.
            FolderNode* folder = folderPath.isEmpty() ? nullptr : tree.FindItemByPath(LookupPath(folderPath), true);
            if (!folder)
                return readScratch();
            const std::optional<FolderInsertPos> pos = tree.FindFileInsertPos(folder, fileName);
            if (!pos)
                return readScratch(); // the folder lists that file already
            FolderNode* item = tree.InsertFileItem(folder, *pos, fileName);
            // The folder may have been shown without children until now, so it is marked as having
            // some once the file is in.
            if (item)
                tree.SetItemHasChildren(folder, 1);
            return readInto(item);
        }
        // Still missing: ask again.
    }
}

// ---- filters

void LegacyImporter::ReadFilterList(ArchiveReader& ar, FilterList& filters)
{
    try {
        // An empty name ends the list, so a stored filter has a name. All texts of a row come
        // before its data record.
        for (QString name = ar.ReadString(); !name.isEmpty(); name = ar.ReadString()) {
            FilterTexts texts;
            texts[FC_Name] = name;
            for (int c = FC_ApplyToFiles; c <= FC_Comment; ++c)
                texts[c] = ar.ReadString();
            auto data = std::make_unique<FilterItemData>();
            LoadLegacyFilter(ar, *data);
            filters.AppendRow(std::move(data), texts);
        }
        filters.RefreshAllRows(0);
    } catch (...) {
        // No partly read list is kept: either every row was read or the list is empty.
        filters.DeleteAllRows();
        throw;
    }
}

// ---- the whole archive

void LegacyImporter::Serialize(ArchiveReader& ar, LegacyImportTargets& targets, LegacyImportServices& services)
{
    m_markedModified = false;
    m_skipAll = false;
    m_frameBlock1.clear();
    m_frameBlock2.clear();
    m_opaqueTreeBytes.clear();

    // The targets are changed while reading goes on. An error in the filter list, for instance,
    // leaves the imported users and tree in place, since only the part being read is undone by its
    // own handler.
    targets.m_users.ResetUserList();
    ReadQvaHeader(ar, m_header, services.m_winNT);
    ReadUserList(ar, targets.m_users);
    if (Version() >= QVA_VERSION_EXTENDED)
        m_frameBlock1 = ar.ReadReserved();
    ReadFolderTree(ar, targets, services);
    if (Version() >= QVA_VERSION_EXTENDED) {
        targets.m_filters.DeleteAllRows();
        ReadFilterList(ar, targets.m_filters);
        m_frameBlock2 = ar.ReadReserved();
    } else {
        // Older archives hold no filters, so the built-in ones are used instead of an empty list.
        targets.m_filters.ResetToBuiltIn();
    }
    // Runs after the whole tree is read, when the locks from all folder records are in place.
    targets.m_tree.PromoteLegacyLocks(nullptr);
    // Skipped and relocated items asked for the document to count as
    // modified; the tree reset cleared the host's flag, so tell it again.
    if (m_markedModified && services.m_host)
        services.m_host->SetMarkModifiedOnLoad(true);
}

bool ImportLegacyBytes(const QByteArray& bytes, LegacyImporter& importer, LegacyImportTargets& targets,
                       LegacyImportServices& services, QString* error)
{
    // Repeated here although ImportLegacyDocument checks the file size, as this function can be
    // called with bytes from elsewhere. A size equal to the limit is accepted.
    if (bytes.size() > QVA_MAX_FILE_SIZE) {
        if (error)
            *error = QStringLiteral("The settings archive is larger than %1 bytes.").arg(QVA_MAX_FILE_SIZE);
        return false;
    }
    try {
        ArchiveReader ar(bytes);
        importer.Serialize(ar, targets, services);
    } catch (const CArchiveException& e) {
        if (error)
            *error = e.m_message.isEmpty() ? QStringLiteral("The settings archive is malformed.") : e.m_message;
        return false;
    }
    if (error)
        error->clear();
    return true;
}

bool ImportLegacyDocument(const QString& path, LegacyImporter& importer, LegacyImportTargets& targets,
                          LegacyImportServices& services, QString* error)
{
    // The size first: an archive too big to be one is never read.
    const std::optional<WinFindData> info = services.m_fs.GetFindData(path);
    // When no find data is available the size is unknown, and the failure is left to ReadFile
    // below. ReadFile gets the same limit, since the file can grow between the two calls.
    if (info && qint64(info->nFileSize) > QVA_MAX_FILE_SIZE) {
        if (error)
            *error = QStringLiteral("The settings archive is larger than %1 bytes.").arg(QVA_MAX_FILE_SIZE);
        return false;
    }
    const std::optional<QByteArray> bytes = services.m_fs.ReadFile(path, QVA_MAX_FILE_SIZE);
    if (!bytes) {
        // A link, a pipe or another account's file in its place is named as such.
        const QString why = services.m_fs.FileProblem(path);
        if (error)
            *error = why.isEmpty() ? QStringLiteral("The settings archive %1 cannot be read.").arg(path)
                                   : QStringLiteral("The settings archive %1 cannot be read: %2.").arg(path, why);
        return false;
    }
    return ImportLegacyBytes(*bytes, importer, targets, services, error);
}
