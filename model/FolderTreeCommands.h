#pragma once
// What the folder tree's commands do to the tree and the disk, apart from the
// window that shows it: renaming an item on disk, adding and removing single
// file items, network locations, and which items the compact view expands.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class FolderNode;
class FolderTree;
class WinFs;

// --- renaming

enum class RenameResult {
    Renamed,     // renamed on disk, the item shows the new name
    SameName,    // exactly the old name: the disk is not touched
    InvalidName, // not a name Windows would give a new entry (language text 50037)
    Failed,      // the disk refused, the name is taken or the path too long (40127)
    Declined,    // the question before renaming was answered No
};

// Renames the item's folder or file on disk and the item with it. A name
// that another entry holds is refused, never replaced; a change of case goes
// through. confirm is asked only for a real rename of an item whose subtree
// carries settings (the caller passes none while the protection is off):
// the rule files keep naming the old path until the changes are applied.
RenameResult RenameItemOnDisk(FolderTree& tree, WinFs& fs, FolderNode* item, const QString& newName,
                              const std::function<bool()>& confirm = {});

// --- added files

struct AddFilesResult {
    bool ok = false;              // false: the folder has no item (string 7043)
    FolderNode* folder = nullptr; // the folder's item, filled once
    FolderNode* lastInserted = nullptr;
    int inserted = 0;
    // Names left out: not a valid name, or a full path past 259 characters
    // (kept cut, it would name another file).
    int skippedTooLong = 0;
};

// Adds file items from a browser's answer: a folder followed by file names,
// or one full file path. Names already listed are skipped. Each new item is
// computed for the current user; the folder is marked as having children
// when something was inserted.
AddFilesResult AddFileItems(FolderTree& tree, const QStringList& buffer);

// The item to select after a file item is removed: its next sibling, else its
// previous one, else its parent.
FolderNode* ItemAfterRemoval(const FolderNode* item);
// Removes a file item; the parent's children flag is cleared when the file
// was its only child. Returns the item to select, null when nothing was
// removed.
FolderNode* RemoveFileItem(FolderTree& tree, FolderNode* item);

// --- network locations

// An item of the network kind: a location added under the root
// ("\\server\share") or a mapped network drive (which a reset brings back).
bool IsNetworkLocation(const FolderNode* item);

// --- compact view

// The items that the compact view shows expanded, in tree order: those with
// a child whose subtree carries settings, starting at item (the root for
// null). One walk over the loaded items.
std::vector<FolderNode*> CompactExpansions(const FolderTree& tree, FolderNode* item = nullptr);

// --- opening

struct OpenTarget {
    QString path;
    bool select = false; // show the folder that holds it, with it selected
};
// What opening the item shows: an existing folder itself; a file or a folder
// that is gone within its folder. Empty path for the root.
OpenTarget OpenTargetOf(const FolderTree& tree, const FolderNode* item);
