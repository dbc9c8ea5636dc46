#pragma once
// The folder tree as data: a root that stands for the computer, the drives and
// network locations below it, then folders and individually added files. Each
// node owns its FolderItemData. The tree is filled lazily from the file system
// (a level is read when it is first expanded or when a path below it is looked
// up with creation), computes the inherited (effective) pairs for one user and
// offers the walks the views, the document and the rule-file build need.
//
// Nodes keep their address for their whole life and know their row, so a Qt
// item model can use them as internal pointers. Changes are reported to
// observers with begin/end pairs for inserts, removals and reorders.
#include "model/FolderItemData.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

class FolderNode;
class TrustedLists;
class UserList;
struct UserRecord;
class WinFs;
struct WinFindData;

// Where an insert puts the new item among its siblings (the tree control's
// TVI_FIRST, TVI_LAST, TVI_SORT, or after a given sibling).
struct FolderInsertPos {
    enum Kind : uint8_t { First, Last, Sort, After };
    Kind m_kind = Last;
    FolderNode* m_after = nullptr;

    static FolderInsertPos AtFirst() { return {First, nullptr}; }
    static FolderInsertPos AtLast() { return {Last, nullptr}; }
    static FolderInsertPos Sorted() { return {Sort, nullptr}; }
    static FolderInsertPos AfterItem(FolderNode* sibling) { return {After, sibling}; }
    friend bool operator==(const FolderInsertPos&, const FolderInsertPos&) = default;
};

// Owned children of a node in sibling order. Kept to 12 bytes (its node keeps
// its row in the rest): every node has one, and a tree may hold millions of
// nodes.
class FolderChildren {
public:
    FolderChildren() = default;
    FolderChildren(const FolderChildren&) = delete;
    FolderChildren& operator=(const FolderChildren&) = delete;
    ~FolderChildren() { Clear(); }

    int Size() const { return int(m_size); }
    bool Empty() const { return m_size == 0; }
    FolderNode* At(int i) const { return m_items[i]; }
    FolderNode* const* begin() const { return m_items; }
    FolderNode* const* end() const { return m_items + m_size; }

private:
    friend class FolderTree;
    void Insert(int pos, std::unique_ptr<FolderNode> node);
    std::unique_ptr<FolderNode> Take(int pos);
    void Clear();
    void ShrinkToFit();
    // Takes the nodes, in their order, as the children of parent, which has
    // none.
    void Adopt(std::vector<std::unique_ptr<FolderNode>>& nodes, FolderNode* parent);
    void Renumber(int from);
    // The room the array has for size items: a size rounded up to a step of
    // growth (2, 3, 4, 6, 8, 12, 16, ...), so that it need not be stored.
    // The array may be larger after items were taken out, never smaller.
    static uint32_t CapacityFor(uint32_t size);
    void Resize(uint32_t capacity);
    FolderNode** m_items = nullptr;
    uint32_t m_size = 0;
};

// The room of one tree's nodes: slabs of many nodes each, handed out one
// node at a time, with a list of the nodes given back for re-use. A tree
// makes and frees millions of nodes in a load; the slabs go with the tree.
// A node finds its pool through its slab, whose start its address gives.
class FolderNodePool {
public:
    FolderNodePool() = default;
    ~FolderNodePool();
    FolderNodePool(const FolderNodePool&) = delete;
    FolderNodePool& operator=(const FolderNodePool&) = delete;

    inline void* Allocate();
    // Gives a node's room back to the pool it came from.
    static void Release(void* slot);
    // Hands the slabs back to the heap once no node lives in them.
    void ReleaseSlabsIfEmpty();

private:
    struct Slab;
    void FreeSlabs();
    // Allocate once the newest slab is full.
    void* AllocateInNewSlab();
    Slab* m_blocks = nullptr; // the first slab of each run of slabs
    size_t m_live = 0;
    void* m_free = nullptr; // each free slot holds the next one
    char* m_next = nullptr; // the untouched rest of the newest slab
    char* m_end = nullptr;
    char* m_spare = nullptr; // the newest run's slabs not yet begun
    char* m_spareEnd = nullptr;
    size_t m_runSlabs = 1; // slabs in the next run: the runs grow
};

class FolderNode {
public:
    FolderNode(const FolderNode&) = delete;
    FolderNode& operator=(const FolderNode&) = delete;
    // Nodes live in their tree's pool.
    static void* operator new(size_t, FolderNodePool& pool) { return pool.Allocate(); }
    static void operator delete(void* slot, FolderNodePool&) { FolderNodePool::Release(slot); }
    static void operator delete(void* slot) { FolderNodePool::Release(slot); }

    // Read-only: every change goes through a FolderTree call, which tells
    // the observers.
    const FolderItemData& Data() const { return m_data; }
    FolderNode* Parent() const { return m_parent; }
    // Index among the parent's children (0 for the root).
    int Row() const { return int(m_row); }
    int ChildCount() const { return m_children.Size(); }
    FolderNode* Child(int row) const { return row >= 0 && row < ChildCount() ? m_children.At(row) : nullptr; }
    const FolderChildren& Children() const { return m_children; }
    FolderNode* NextSibling() const { return m_parent ? m_parent->Child(Row() + 1) : nullptr; }
    // The children flag (the tree control's cChildren): 1 when the item shows
    // an expand button before it is filled.
    int HasChildrenFlag() const { return (m_flags & kHasChildren) ? 1 : 0; }
    // Filled from the disk once (the tree control's TVIS_EXPANDEDONCE).
    bool IsExpandedOnce() const { return m_flags & kExpandedOnce; }
    // The children are in the order of their names (every one placed by a
    // sorted insert, or where the order has it anyway).
    bool ChildrenSorted() const { return !(m_flags & kChildrenUnsorted); }

private:
    friend class FolderTree;
    friend class FolderChildren;
    friend class FolderTreeTestAccess; // set-up of tests only
    explicit FolderNode(QString&& name) : m_data(std::move(name)) {}

    static constexpr uint8_t kHasChildren = 1;
    static constexpr uint8_t kExpandedOnce = 2;
    // Siblings were placed by something other than a sorted insert, so a
    // sorted insert must scan them in order instead of searching.
    static constexpr uint8_t kChildrenUnsorted = 4;
    // Its sub-folders are being read; a second fill of it waits its turn.
    static constexpr uint8_t kFilling = 8;

public:
    // Most children one node can have: the row shares its word with the
    // flags.
    static constexpr int kMaxChildren = (1 << 28) - 1;

private:
    FolderItemData m_data;
    FolderNode* m_parent = nullptr;
    // The row and the flags lie in the end of the children's 16 bytes.
    [[no_unique_address]] FolderChildren m_children;
    uint32_t m_row : 28 = 0;
    uint32_t m_flags : 4 = 0;
};

inline void* FolderNodePool::Allocate()
{
    void* slot = m_free;
    if (slot) {
        m_free = *static_cast<void**>(slot);
    } else if (m_end - m_next >= std::ptrdiff_t(sizeof(FolderNode))) {
        slot = m_next;
        m_next += sizeof(FolderNode);
        // A slab's room is mostly cold: the nodes a few ahead are asked for,
        // to be written, before their turn comes.
        __builtin_prefetch(m_next + 4 * sizeof(FolderNode), 1);
    } else {
        return AllocateInNewSlab();
    }
    ++m_live;
    return slot;
}

// Asks for the memory that reading these items touches, so that the loads
// overlap instead of each waiting in turn: PrefetchNodes the nodes only,
// PrefetchItems their names and per-user entries too (in rounds over the
// whole run). Walks that read a level's items one after another call them
// for a few items ahead.
void PrefetchNodes(FolderNode* const* first, FolderNode* const* last);
void PrefetchItems(FolderNode* const* first, FolderNode* const* last);

// Told about every change of the tree's shape and data.
class FolderTreeObserver {
public:
    virtual ~FolderTreeObserver() = default;
    // Everything is replaced (the tree is emptied or reset).
    virtual void BeginReset() {}
    virtual void EndReset() {}
    // Rows first..last of parent (null: top level, the root) appear.
    virtual void BeginInsertItems(FolderNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void EndInsertItems() {}
    virtual void BeginRemoveItems(FolderNode* /*parent*/, int /*first*/, int /*last*/) {}
    virtual void EndRemoveItems() {}
    // The children of parent change order (nodes keep their address).
    virtual void BeginReorderChildren(FolderNode* /*parent*/) {}
    virtual void EndReorderChildren(FolderNode* /*parent*/) {}
    // One item's data or children flag changed.
    virtual void ItemChanged(FolderNode* /*item*/) {}
    // The item and every item below it changed (effective pairs recomputed).
    virtual void SubtreeChanged(FolderNode* /*item*/) {}
    // The stored settings are read into the tree again: item null for the
    // whole tree (Refresh all, which resets it in between), else the branch
    // of item. A view keeps what it shows across the pair: its selection,
    // the rows of its list.
    virtual void BeginRefresh(FolderNode* /*item*/) {}
    virtual void EndRefresh(FolderNode* /*item*/) {}
};

// What the tree needs of the application around it.
class FolderTreeHost {
public:
    virtual ~FolderTreeHost() = default;
    // The status bar; an empty text puts the idle prompt back.
    virtual void SetStatusText(const QString& /*text*/) {}
    virtual void SetMarkModifiedOnLoad(bool /*on*/) {}
    // The product's home folder and the working folder (Windows paths).
    virtual QString GetHomeDir() const { return {}; }
    virtual QString GetWorkingFolder() const { return {}; }
    // Lets the waiting window messages through while the disk is read, so
    // that the windows stay alive during a long fill.
    virtual void LetWaitingMessagesThrough() {}
    // The wait cursor, shown while the effective values are computed.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// Shows a host's wait cursor for a scope; a null host shows none.
template <typename Host> class ScopedWaitCursor {
public:
    explicit ScopedWaitCursor(Host* host) : m_host(host)
    {
        if (m_host)
            m_host->BeginWaitCursor();
    }
    explicit ScopedWaitCursor(Host& host) : ScopedWaitCursor(&host) {}
    ~ScopedWaitCursor()
    {
        if (m_host)
            m_host->EndWaitCursor();
    }
    ScopedWaitCursor(const ScopedWaitCursor&) = delete;
    ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

private:
    Host* m_host;
};

// Normal image-list indexes of the items.
enum FolderIcon : int {
    ICON_FOLDER_VISIBLE = 0,
    ICON_FOLDER_EMPTY = 1,
    ICON_FOLDER_HIDDEN = 2,
    ICON_FILE_VISIBLE = 3,
    ICON_FILE_HIDDEN = 4,
    ICON_NOT_SHOWN = 5,
    ICON_FIXED_VISIBLE = 6,
    ICON_CDROM_VISIBLE = 7,
    ICON_PASSWORDS = 8,
    ICON_ROOT = 9,
    ICON_REMOVABLE_VISIBLE = 10,
    ICON_REMOTE_VISIBLE = 11,
    ICON_FIXED_HIDDEN = 12,
    ICON_CDROM_HIDDEN = 13,
    ICON_REMOVABLE_HIDDEN = 14,
    ICON_REMOTE_HIDDEN = 15,
};

using FolderPwExportList = std::vector<std::unique_ptr<FOLDER_PW_ITEM_WITH_PATH>>;

// One row of the locked-folders or the restricted list.
struct FolderListRow {
    FolderNode* m_item = nullptr;
    QString m_path;
    uint8_t m_access = 0; // the item's effective pair
    uint8_t m_visibility = 0;
};

class FolderTree {
public:
    // fs, host and users must outlive the tree; host may be null. The current
    // user is the user list's (0 without one).
    explicit FolderTree(const WinFs& fs, FolderTreeHost* host = nullptr, const UserList* users = nullptr);
    ~FolderTree();
    FolderTree(const FolderTree&) = delete;
    FolderTree& operator=(const FolderTree&) = delete;

    void AddObserver(FolderTreeObserver* observer);
    void RemoveObserver(FolderTreeObserver* observer);

    // --- items
    FolderNode* GetRootItem() const { return m_root.get(); }
    // The root's first child.
    FolderNode* GetFirstTopItem() const { return m_root ? m_root->Child(0) : nullptr; }
    static const FolderItemData* GetItemData(const FolderNode* item) { return item ? &item->m_data : nullptr; }
    uint16_t GetCurrentUser() const;
    const WinFs& FileSystem() const { return m_fs; }
    FolderTreeHost* Host() const { return m_host; }
    // The user whose effective pairs the items hold (the last whole-tree
    // computation); expanding an item computes its subtree for this user.
    uint16_t ComputedUser() const { return m_computedUser; }

    // --- changing an item's data (each tells the observers)
    void SetUserAttr(FolderNode* item, uint16_t user, uint8_t access, uint8_t visibility);
    // Runs edit on the item's data, then reports the item changed.
    template <typename F> void ChangeItemData(FolderNode* item, F&& edit)
    {
        if (!item)
            return;
        edit(item->m_data);
        NotifyItemChanged(item);
    }

    // --- population
    // Empties the tree, then the root, the drives, the first level of every
    // fixed drive and the system-folder presets; resets the trusted programs
    // (trusted may be null), the mark-modified-on-load flag and the status.
    // Refused (false) while the tree is being filled.
    bool ResetTree(TrustedLists* trusted);

    // While a configuration is read into the tree, its fills let no waiting
    // message through: a command run then (a save, a build) would see a
    // half-read configuration. Fills of a browsing user still do. Nor do its
    // expansions show a wait cursor or tell the observers of the values they
    // compute: the reader tells them once it is done (EndStoredRead).
    class QuietFills {
    public:
        explicit QuietFills(FolderTree& tree) : m_tree(tree) { ++m_tree.m_quietDepth; }
        ~QuietFills() { --m_tree.m_quietDepth; }
        QuietFills(const QuietFills&) = delete;
        QuietFills& operator=(const QuietFills&) = delete;

    private:
        FolderTree& m_tree;
    };
    // The read of the stored items keeps the effective pairs as it goes
    // rather than computing the whole tree again at its end.
    // BeginStoredRead computes the tree as it stands for user; from then on
    // each expansion computes what its fill added, and ComputeStoredItem
    // computes an item whose stored values were just applied, with what lies
    // below it, from its parent. EndStoredRead computes the whole tree again
    // only when something came in that no expansion computed (an insert of
    // one item, a fill outside an expansion) or the user is another, and tells
    // the observers either way.
    void BeginStoredRead(uint16_t user);
    void ComputeStoredItem(FolderNode* item);
    void EndStoredRead(uint16_t user);
    // Removes every item. Refused while the tree is being filled.
    bool DeleteAllItems();
    // Inserts under the root every drive of a listed type not yet there.
    void FillDrives();
    // Fills the item's sub-folders from the disk; with a wanted name only that
    // one, whose new item is returned (null when none was inserted).
    FolderNode* FillChildren(FolderNode* item, const QString& wanted = QString());
    // What expanding an item does: the first expansion of an item that has no
    // child yet fills it and computes its subtree for the current user.
    void ExpandItem(FolderNode* item);
    // The same for an item the disk does not hold as such (one kept while
    // missing): it counts as filled and is never listed, so that a link where
    // it stands shows nothing of its target.
    void ExpandItemWithoutFill(FolderNode* item);
    // The same for an item whose path (as BuildItemPath gives it) the caller
    // knows: a walk down the tree passes each level's path on (ChildItemPath)
    // instead of building it from the root again at every level.
    void ExpandItem(FolderNode* item, const QString& itemPath);
    // Expands an item that was never expanded.
    void PopulateItemOnce(FolderNode* item);
    // Adds the network location under the root unless it is there; the root's
    // children are then sorted with CompareTreeItemNames. A name that is not
    // a well-formed "\\\\server\\share" (IsNetworkRootName) adds nothing.
    void AddNetworkRoot(const QString& uncName);
    FolderNode* InsertFolderItem(FolderNode* parent, FolderInsertPos pos, const QString& name);
    FolderNode* InsertFileItem(FolderNode* parent, FolderInsertPos pos, const QString& name);
    // Where a file item goes so that the parent's file items stay in name
    // order; nullopt when a file item of that name is there already.
    std::optional<FolderInsertPos> FindFileInsertPos(FolderNode* parent, const QString& name) const;
    FolderNode* FindChildByName(FolderNode* parent, const QString& component) const;
    void SetItemHasChildren(FolderNode* item, int cChildren);
    // Removes an item with everything below it. Refused (false) for null and
    // while the tree is being filled.
    bool DeleteItem(FolderNode* item);
    // Sibling order of the root's children: names that begin with a letter
    // first, then by UTF-16 code units, case-sensitively.
    static int CompareTreeItemNames(const FolderItemData* a, const FolderItemData* b);
    // The order of a sorted insert: the sign PathCompare gives (full case
    // folding), found without it while both names are ASCII. Inline: the
    // fill and the read of a configuration compare every name they meet.
    static inline int CompareSiblingNames(QStringView a, QStringView b);

    // --- paths (at most 260 characters)
    QString GetItemPathComponent(const FolderNode* item) const;
    // The same as a view, without a copy where the component is the item's
    // stored name (a folder's or a file's); scratch holds it otherwise.
    QStringView ItemPathComponent(const FolderNode* item, QString& scratch) const
    {
        if (item && item->m_parent && item->m_data.GetKind() == 0)
            return item->m_data.GetName();
        scratch = GetItemPathComponent(item);
        return scratch;
    }
    QString BuildItemPath(const FolderNode* item) const;
    QString GetItemPath(const FolderNode* item) const { return BuildItemPath(item); }
    QString BuildItemFullPath(const FolderNode* item) const;
    // BuildItemPath and BuildItemFullPath of a child, from its parent's.
    static QString ChildItemPath(const QString& parentPath, const FolderNode* child);
    QString ChildFullPath(const QString& parentFullPath, const FolderNode* child) const;
    // The item of a full path; with create, the levels that exist on disk are
    // inserted on the way. A root names its drive or network location with
    // or without its separator. Null for an empty path, a folder path ending
    // with a separator, and a UNC path whose prefix is no well-formed network
    // location (then nothing is inserted).
    FolderNode* FindItemByPath(const QString& path, bool create);

    // --- effective pairs and display
    // Computes the effective pairs of the item and everything below it for
    // user; null means the root with the inherited pair 1,1.
    void ComputeEffectiveAttributes(FolderNode* item, uint16_t user, uint8_t inheritedAccess,
                                    uint8_t inheritedVisibility);
    // Recomputes the item with its parent's effective pair (the whole tree for
    // null or the root).
    void RecomputeFromParent(FolderNode* item, uint16_t user);
    static int GetItemIconIndex(const FolderItemData& data);
    // 0 for the root, else the effective access plus 3 with passwords.
    static int GetItemStateImage(const FolderNode* item);
    // Items with values of their own show in bold.
    static bool IsItemBold(const FolderNode* item) { return item && !item->m_data.IsEmpty(); }

    // --- walks
    bool DescendantsDefaultOrHidden(const FolderNode* item) const;
    bool NoAncestorHidden(const FolderNode* item) const;
    // The item or something below it carries what the configuration keeps.
    bool SubtreeHasSettings(const FolderNode* item) const;
    // The item itself carries what the configuration keeps.
    static bool CarriesSettings(const FolderItemData& d);
    // The item itself or its nearest ancestor with passwords.
    FolderNode* FindLockedAncestor(FolderNode* item) const;
    bool HasRestrictedDescendants(const FolderNode* item) const;
    // The quiet forms of the checks before restricting and locking: they show
    // nothing, ask nothing and change nothing.
    bool CanRestrict(FolderNode* item) const;
    bool CanLock(FolderNode* item) const;

    // The rows of the locked-folders list (lockedList) or of the restricted
    // list for user (kCurrentUser: the current user), in tree order, a folder before
    // what lies below it. The presets of the home and working folders are not
    // rows. The pairs are computed on the walk for user, so any user's rows
    // can be asked for and the cached pairs are neither read nor changed.
    std::vector<FolderListRow> CollectListRows(bool lockedList, uint16_t user) const;
    // ComputeEffectiveAttributes for the whole tree and user, giving in the
    // same walk the rows CollectListRows(lockedList, user) gives afterwards.
    std::vector<FolderListRow> ComputeEffectiveAttributesWithRows(uint16_t user, bool lockedList);

    // --- per-user operations (null: from the root)
    void ReplaceUserId(FolderNode* item, uint16_t oldId, uint16_t newId);
    // Every item's per-user entries renumbered through the map, items with
    // passwords included; nothing is recomputed.
    void RemapUserIds(const UserIdMap& map);
    // Number of items whose pair for user was cleared; items with passwords
    // keep theirs.
    int RemoveUserAttributes(FolderNode* item, uint16_t user, bool recurse);
    void CopyUserAttributes(FolderNode* item, uint16_t fromUser, uint16_t toUser);

    // --- presets
    void ApplySystemPresets();
    bool SetPresetByPath(const QString& path, uint8_t access, uint8_t visibility);

    // --- passwords (null start: the root; the start item is not examined)
    void ExportPasswordSets(FolderPwExportList& out, FolderNode* start = nullptr) const;
    void PromoteLegacyLocks(FolderNode* start = nullptr);
    // users[id] := the record of every user with an entry somewhere in the
    // subtree (start included); users is sized to the user count when shorter.
    void CollectUsersWithAttributes(const UserList& userList, std::vector<const UserRecord*>& users,
                                    FolderNode* start = nullptr) const;

    // Reports a change of one item's data to the observers.
    void NotifyItemChanged(FolderNode* item);
    // Frames a reload of the stored settings (see FolderTreeObserver).
    void BeginRefresh(FolderNode* item);
    void EndRefresh(FolderNode* item);

private:
    std::unique_ptr<FolderNode> NewNode(QString name) const;
    // CompareSiblingNames for names beyond ASCII, out of line.
    [[gnu::noinline]] static int CompareNamesBeyondAscii(QStringView a, QStringView b);
    // Inserts a node; null when the position is not valid for the parent.
    FolderNode* InsertNode(FolderNode* parent, FolderInsertPos pos, std::unique_ptr<FolderNode> node);
    int SortedInsertRow(const FolderNode* parent, const QString& name) const;
    void SortRootChildren();
    static void PromoteChildren(FolderNode* item);
    static void ComputeSubtree(FolderNode* item, uint16_t user, uint8_t inheritedAccess, uint8_t inheritedVisibility);
    // FillChildren and ExpandItem for the item at path (BuildItemPath's);
    // ExpandItemAt builds it when null.
    FolderNode* FillChildrenAt(FolderNode* item, const QString& path, const QString& wanted);
    void ExpandItemAt(FolderNode* item, const QString* itemPath);
    // The effective pairs of an item just expanded and of what lies below it.
    void ComputeExpanded(FolderNode* item);
    void EnumSubfolderCallback(FolderNode* parent, const QString& folderPath, WinFindData& entry, const QString& wanted,
                               FolderNode*& wantedItem, bool& found);
    // The item of a listed sub-folder, not yet in the tree.
    std::unique_ptr<FolderNode> MakeListedNode(const QString& folderPath, WinFindData& entry);
    // Puts the sub-folders a fill listed under an item that had none, in the
    // order their sorted inserts one after another would give, with one
    // notice for them all.
    void InsertListedLevel(FolderNode* item, std::vector<std::unique_ptr<FolderNode>>& listed);
    bool IsFilling() const { return m_fillDepth > 0; }
    void LetWaitingMessagesThrough() const;

    template <typename F> void Notify(F&& f)
    {
        if (m_resetDepth == 0)
            for (FolderTreeObserver* o : m_observers)
                f(o);
    }

    const WinFs& m_fs;
    FolderTreeHost* m_host;
    const UserList* m_users;
    mutable FolderNodePool m_pool; // outlives every node
    std::unique_ptr<FolderNode> m_root;
    std::vector<FolderTreeObserver*> m_observers;
    int m_fillDepth = 0;  // fills under way: nothing may delete items then
    int m_resetDepth = 0; // inside a reset: one BeginReset/EndReset pair
    int m_quietDepth = 0; // a configuration is being read: see QuietFills
    // An item came in that no expansion computed (see BeginStoredRead).
    bool m_addedUncomputed = false;
    bool m_fillingDrives = false;
    uint16_t m_computedUser = 0;
    // A subtree was computed for another user than m_computedUser since the
    // last whole-tree computation.
    bool m_cacheMixed = false;
};

inline int FolderTree::CompareSiblingNames(QStringView a, QStringView b)
{
    // Case folding leaves ASCII as it is but for A-Z, which become a-z; any
    // other unit up to the one that decides, whatever it folds to, leaves the
    // decision to PathCompare. Siblings share long runs of equal units: those
    // are passed four at a time.
    constexpr uint64_t kAboveAscii = 0xFF80FF80FF80FF80ull;
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    uint64_t passed = 0;
    qsizetype i = 0;
    for (;;) {
        for (uint64_t wx, wy; i + 4 <= n; i += 4) {
            std::memcpy(&wx, x + i, sizeof wx);
            std::memcpy(&wy, y + i, sizeof wy);
            if (wx != wy)
                break;
            passed |= wx;
        }
        for (; i < n && x[i] == y[i]; ++i)
            passed |= x[i];
        if (passed & kAboveAscii)
            return CompareNamesBeyondAscii(a, b);
        if (i == n)
            break;
        char16_t cx = x[i];
        char16_t cy = y[i];
        if ((cx | cy) >= 0x80)
            return CompareNamesBeyondAscii(a, b);
        if (cx >= u'A' && cx <= u'Z')
            cx = char16_t(cx + (u'a' - u'A'));
        if (cy >= u'A' && cy <= u'Z')
            cy = char16_t(cy + (u'a' - u'A'));
        if (cx != cy)
            return cx < cy ? -1 : 1;
        ++i;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}
