/*
 * Changes nodes through FolderTree and the disk through WinFs, and hands back a result or a node
 * for the caller to show. A rename reaches the disk before the item, while adding and removing
 * file items changes the tree alone.
 */
#include "model/FolderTreeCommands.h"

#include "model/FolderTree.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"
#include "platform/WinPathParts.h"

#include <algorithm>

namespace {
// The longest path the driver and the rule files take.
constexpr int kMaxPathLength = MAX_PATH - 1;

// Returns whether node or anything below it carries settings, but keeps node only when a child's
// subtree does. With settings on B alone in root > A > B, the slots end as root, A, null: B has
// nothing to expand for.
bool CompactWalk(FolderNode* node, std::vector<FolderNode*>& out)
{
    // The slot is taken before the children add theirs, which puts parents first; an index stays
    // good when out reallocates.
    const size_t slot = out.size();
    out.push_back(nullptr);
    bool childHas = false;
    for (FolderNode* c : node->Children())
        childHas |= CompactWalk(c, out);
    out[slot] = childHas ? node : nullptr;
    return childHas || FolderTree::CarriesSettings(node->Data());
}
} // namespace

RenameResult RenameItemOnDisk(FolderTree& tree, WinFs& fs, FolderNode* item, const QString& newName,
                              const std::function<bool()>& confirm)
{
    if (!WinPathParts::IsCreatableName(newName))
        return RenameResult::InvalidName;
    const QString oldPath = tree.GetItemPath(item);
    if (!item || oldPath.isEmpty())
        return RenameResult::Failed;
    // Case counts here, so "Docs" to "docs" goes on to the disk.
    if (LastComponent(oldPath) == newName) {
        tree.ChangeItemData(item, [&](FolderItemData& d) { d.SetName(newName); });
        return RenameResult::SameName;
    }
    // Built in full: a cut path would rename the object to a name the item
    // does not show.
    const QString newPath = MakePath(StripFileName(oldPath), newName);
    if (newPath.size() > kMaxPathLength)
        return RenameResult::Failed;
    // Asked last, once the name and length have passed, and the subtree is searched only when
    // there is a question to ask.
    if (confirm && tree.SubtreeHasSettings(item) && !confirm())
        return RenameResult::Declined;
    // Never over another entry; the same entry with another case is fine.
    if (!fs.RenameFile(oldPath, newPath, false))
        return RenameResult::Failed;
    tree.ChangeItemData(item, [&](FolderItemData& d) { d.SetName(newName); });
    return RenameResult::Renamed;
}

AddFilesResult AddFileItems(FolderTree& tree, const QStringList& buffer)
{
    AddFilesResult result;
    if (buffer.isEmpty() || buffer.first().isEmpty())
        return result;
    QString folder;
    QStringList names;
    // What exists decides the form: "C:\Data", "a.txt" gives that folder and one name, while
    // "C:\Data\a.txt" alone is split into the same two.
    if (tree.FileSystem().FolderExists(buffer.first())) {
        folder = buffer.first();
        names = buffer.mid(1);
    } else {
        folder = StripFileName(buffer.first());
        names = {LastComponent(buffer.first())};
    }
    folder = StripBackSlash(folder);
    FolderNode* folderItem = tree.FindItemByPath(folder, true);
    if (!folderItem)
        return result;
    result.ok = true;
    result.folder = folderItem;
    // Filled first, so that the position search below can find names the folder already holds.
    tree.PopulateItemOnce(folderItem);
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        // Kept cut, such a name would protect another file.
        if (!WinPathParts::IsValidName(name) || MakePath(folder, name).size() > kMaxPathLength) {
            ++result.skippedTooLong;
            continue;
        }
        const std::optional<FolderInsertPos> pos = tree.FindFileInsertPos(folderItem, name);
        if (!pos)
            continue;
        if (FolderNode* inserted = tree.InsertFileItem(folderItem, *pos, name)) {
            tree.RecomputeFromParent(inserted, tree.GetCurrentUser());
            result.lastInserted = inserted;
            ++result.inserted;
        }
    }
    if (result.inserted > 0)
        tree.SetItemHasChildren(folderItem, 1);
    return result;
}

FolderNode* ItemAfterRemoval(const FolderNode* item)
{
    if (!item)
        return nullptr;
    if (FolderNode* next = item->NextSibling())
        return next;
    FolderNode* parent = item->Parent();
    // No next sibling means the last row: of rows 0 to 2, removing 2 selects 1.
    if (parent && item->Row() > 0)
        return parent->Child(item->Row() - 1);
    return parent;
}

FolderNode* RemoveFileItem(FolderTree& tree, FolderNode* item)
{
    if (!item)
        return nullptr;
    // Chosen while the item is still linked to its siblings, before DeleteItem ends that.
    FolderNode* select = ItemAfterRemoval(item);
    FolderNode* parent = item->Parent();
    if (!tree.DeleteItem(item))
        return nullptr;
    // The parent is chosen only when no sibling is left.
    if (select == parent)
        tree.SetItemHasChildren(parent, 0);
    return select;
}

bool IsNetworkLocation(const FolderNode* item)
{
    return item && item->Data().GetKind() == FOLDER_KIND_NETWORK;
}

std::vector<FolderNode*> CompactExpansions(const FolderTree& tree, FolderNode* item)
{
    std::vector<FolderNode*> out;
    if (!item)
        item = tree.GetRootItem();
    if (!item)
        return out;
    CompactWalk(item, out);
    std::erase(out, nullptr);
    return out;
}

OpenTarget OpenTargetOf(const FolderTree& tree, const FolderNode* item)
{
    OpenTarget target;
    target.path = tree.GetItemPath(item);
    if (target.path.isEmpty())
        return target;
    // True for an existing file too, since only folders pass the test.
    target.select = !tree.FileSystem().FolderExists(target.path);
    return target;
}
