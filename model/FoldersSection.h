#pragma once
// The "Folders" section of the configuration tree: every folder-tree item
// that carries settings, nested as the tree is, with its name, item flags,
// attribute text and password set. The reader matches stored items onto the
// items the tree already holds, inserts what the tree does not list, and asks
// about stored items that no longer exist. The branch refresh (command 34506)
// writes one branch into a scratch tree, refills it from the disk and reads
// it back.
#include "model/DocHosts.h"
#include "model/MissingItemService.h"
#include "model/QVTree.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class AppOpts;
class FolderNode;
class FolderTree;
class TrustedLists;
class WinFs;
struct KPWD;

// --- element helpers

// An "Item" with "Name", "Flags" and "Attr".
XmlTreeItem* AddFolderItem(XmlTree& tree, const QString& name, uint32_t flags, const QString& attr);
// "Name" (cut at 259 characters; name may be null), "Flags" and "Attr"
// (attr may be null); returns the length of "Attr".
int ReadFolderItem(const XmlTreeItem& item, QString* name, uint32_t* flags, QString* attr);
// A "Password" with "Legacy".
XmlTreeItem* AddLegacyPassword(XmlTree& tree, uint32_t value);
// True when "Legacy" is non-zero; value gets it.
bool ReadLegacyPassword(const XmlTreeItem& item, uint32_t* value);
// A "Password" with "Flags" and, when hash is not empty, "Hash".
XmlTreeItem* AddPasswordItem(XmlTree& tree, uint32_t flags, const QString& hash);
// False when "Flags" is 0 or "Hash" has neither 0 nor 64 characters.
bool ReadPasswordItem(const XmlTreeItem& item, uint32_t* flags, QString* hash);
// The bytes as "Data" children of the password element.
void WritePasswordData(XmlTreeItem& item, const uint8_t* bytes, size_t length);
// True when the element's children give exactly length bytes.
bool ReadPasswordData(const XmlTreeItem& item, uint8_t* out, size_t length);
// The element's name is exactly "Password".
bool IsPasswordNode(const XmlTreeItem& item);

// Line 1 of the progress window while stored items are matched.
inline const QString kConnectingText = QStringLiteral("Connecting...");

class FoldersSection {
public:
    // key: the main frame's working copy of the master-password block; its
    // bytes 32 to 63 encipher the password texts. missingItems may be null:
    // every missing item is then kept, so that nothing stored is lost. The
    // hosts may be left out and trusted may be null.
    FoldersSection(FolderTree& tree, const KPWD& key, const WinFs& fs, AppOpts& options,
                   MissingItemService* missingItems = nullptr, DocHosts hosts = {}, TrustedLists* trusted = nullptr);

    // Told when the branch refresh changes the document.
    void SetModifiedCallback(std::function<void(bool)> callback) { m_setModified = std::move(callback); }

    // Adds the section to the root's subtree and writes the tree into it.
    void SaveFolders(QVTree& tree);
    // The same section for the text form written straight from the folder
    // tree: the section's element is added empty, and WriteFolders writes
    // its children (WriteTreeToBuffer with that element streamed).
    XmlTreeItem* AddEmptyFoldersSection(QVTree& tree);
    void WriteFolders(XmlTextWriter& out);
    // Reads the section (it may be missing) into the tree. Raises
    // CArchiveException (badIndex) on malformed data; what was applied
    // before stays.
    void LoadFolders(QVTree& tree);
    // The root item writes its children into level; any other item writes
    // itself with its subtree, when it carries settings.
    void SaveFolderNodes(XmlTree& level, FolderNode* item);
    void LoadFolderNodes(const XmlTree& elements, FolderNode* parent);

    // Command 34506 for item (not the root): rewrites its branch from the
    // disk and puts the stored settings back. Marks the document modified.
    void OnRefreshBranch(FolderNode* item);
    // Deletes the item's children and fills them again from the disk.
    void ResetBranchChildren(FolderNode* item);

    // How often a level's name table was made from scratch since this
    // section was created (a large level once per load, whatever is missing).
    int IndexBuilds() const { return m_indexBuilds; }

private:
    struct Answers {
        bool keepAll = false;
        bool skipAll = false;
        bool alwaysKeepAll = false;
        bool alwaysSkipAll = false;
    };
    class ChildIndex;
    class ItemFields;
    struct Level;
    class TreeOut;
    class TextOut;

    void StartAnswers();
    void StoreAlwaysAnswers();
    struct SaveState;
    template <class Out> void SaveNodeTo(Out& out, FolderNode* item, SaveState& state);
    template <class Out> void SaveChildrenTo(Out& out, FolderNode* item, SaveState& state);
    template <class Out> void WriteItem(Out& out, FolderNode* item, QString& attr);
    void WritePasswords(XmlTree& level, const FolderNode* item);
    void ReadPassword(const XmlTreeItem& element, FolderNode* parent, uint32_t& counter);
    // missing is set when the item is kept though the disk does not hold it.
    FolderNode* ReadItem(const XmlTreeItem& element, Level& level, bool& missing);
    // A level's parent's paths: as the tree's fill lists it (BuildItemPath)
    // and as the missing-item question shows it (BuildItemFullPath). Only a
    // level with a missing item needs the full path: it is made when first
    // asked for (FullPathOf), from the level above or, with none, from item.
    struct LevelPaths {
        QString fill;
        mutable std::optional<QString> full;
        const LevelPaths* above = nullptr;
        const FolderNode* item = nullptr;
    };
    const QString& FullPathOf(const LevelPaths& paths) const;
    void LoadLevel(const XmlTree& elements, FolderNode* parent, const LevelPaths& paths, bool parentMissing,
                   ItemFields& fields);
    FolderNode* MissingItem(Level& level, const QString& name, uint32_t flags, QStringView attr, bool isFile,
                            bool& missing);
    FolderNode* Relocate(const QString& path, uint32_t flags, QStringView attr, bool isFile);
    void ApplyStored(FolderNode* item, uint32_t flags, QStringView attr);
    // The full path of the level's item of that name.
    QString ItemPath(Level& level, const QString& name) const;
    // The entry is on the disk and no link (nor other reparse point): a link's
    // target is never an item, as the tree's fill shows none. Only the last
    // component is looked at; a level's parent was found the same way.
    bool PathExists(const QString& path, bool isFile) const;
    // The same for a path given whole: no component of it is a link.
    bool PathExistsWhole(const QString& path, bool isFile) const;
    void MarkModifiedOnLoad();
    void SetProgressLine(int line, const QString& text);

    FolderTree& m_tree;
    const KPWD& m_key;
    const WinFs& m_fs;
    AppOpts& m_options;
    MissingItemService* m_missingItems;
    DocHosts m_hosts;
    TrustedLists* m_trusted;
    std::function<void(bool)> m_setModified;
    Answers m_answers;
    int m_indexBuilds = 0;
};
