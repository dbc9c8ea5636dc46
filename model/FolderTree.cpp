/*
 * Builds and keeps the tree of drives, folders and files, and works out the access and visibility
 * of its items for a user. Folders are read from the disk level by level, on expansion or when a
 * path lookup may create items; nodes come from a slab pool and sit in compact child arrays.
 * Effective pairs flow from parent to child and are cached in the nodes; m_computedUser and
 * m_cacheMixed tell whose pairs these are. Observers get a begin and an end call around structural
 * changes. Deletions and resets are refused during a fill, which holds plain pointers to items.
 */
#include "FolderTree.h"

#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

// Every node is this small (the data 64 bytes, the links 24), and takes no
// more in its pool.
static_assert(sizeof(void*) != 8 || sizeof(FolderNode) == 88);

namespace {

// Paths handed out fit a MAX_PATH buffer with its terminator.
constexpr int kPathMax = MAX_PATH - 1;

QString RemoveOneTrailingSep(QString path)
{
    if (!path.isEmpty() && IsSep(path.back()))
        path.chop(1);
    return path;
}

// A fill of a large folder lets the waiting messages through after every so
// many entries as well as before it starts.
constexpr int kEntriesBetweenPumps = 256;
// Room taken at once for the sub-folders a fill gathers; more grow it.
constexpr size_t kListedRoom = 64;

// Empty passed down as hidden: what lies below an empty folder is not shown.
uint8_t PassedDownVisibility(uint8_t visibility)
{
    return visibility == 2 ? 3 : visibility;
}

// The effective pair of an item for user, from what its parent passes down:
// the user's own values, each 0 taken from the Default pair, then from the
// inherited pair, lowered to the caps.
AttrPair EffectivePairOf(const FolderItemData& d, uint16_t user, uint8_t inheritedAccess, uint8_t inheritedVisibility)
{
    // Own access 0 below a parent passing 2 gives 2, and a cap of 1 lowers that to 1. The caps
    // come last, so they bound inherited values as well as own ones.
    const AttrPair own = d.GetUserAttrOrDefault(user);
    const AttrPair caps = d.GetCaps();
    return {std::min(own.m_access ? own.m_access : inheritedAccess, caps.m_access),
            std::min(own.m_visibility ? own.m_visibility : inheritedVisibility, caps.m_visibility)};
}

// EffectivePairOf, kept as the item's effective pair for user.
AttrPair ComputeItemPair(FolderItemData& d, uint16_t user, uint8_t inheritedAccess, uint8_t inheritedVisibility)
{
    const AttrPair e = EffectivePairOf(d, user, inheritedAccess, inheritedVisibility);
    d.SetEffectiveAttr(user, e.m_access, e.m_visibility);
    return e;
}

// One name more of an item path (BuildItemPath): nothing once the path is
// full; the caller cuts the path at kPathMax at the end.
void AppendPathName(QString& out, const QString& name)
{
    // Testing before the append lets the path run over by at most one separator and one name,
    // which is the room BuildPathOf reserves. No separator is added after a backslash, so "C:\"
    // and "Dir" give "C:\Dir".
    if (out.size() >= kPathMax)
        return;
    if (!out.isEmpty() && out.back() != u'\\')
        out += u'\\';
    out += name;
}

// The same for a full path (BuildItemFullPath), whose components always
// have a separator between them.
void AppendFullPathComponent(QString& out, QStringView component)
{
    if (out.size() >= kPathMax)
        return;
    if (!out.isEmpty())
        out += u'\\';
    out += component;
}

// parent, then piece added by append, cut to the longest path.
template <typename Piece, typename Append> QString JoinedPath(const QString& parent, const Piece& piece, Append append)
{
    QString out;
    out.reserve(parent.size() + 1 + piece.size());
    out += parent;
    append(out, piece);
    out.truncate(kPathMax);
    return out;
}

// The path of item from the names of its ancestors (the root excluded),
// written into one buffer sized up front; chain is scratch space.
QString BuildPathOf(const FolderNode* item, std::vector<const FolderNode*>& chain)
{
    chain.clear();
    qsizetype size = 0;
    // The walk stops at the root, the one item of the tree without a parent, so the root's path is
    // empty. FillChildrenAt recognises the root by that empty path.
    for (const FolderNode* n = item; n && n->Parent(); n = n->Parent()) {
        chain.push_back(n);
        size += n->Data().GetName().size() + 1;
    }
    QString out;
    out.reserve(std::min<qsizetype>(size, kPathMax + FOLDER_NAME_MAX + 1));
    for (auto it = chain.rbegin(); it != chain.rend() && out.size() < kPathMax; ++it)
        AppendPathName(out, (*it)->Data().GetName());
    out.truncate(kPathMax);
    return out;
}

} // namespace

// --- FolderNodePool

// A slab begins with this header; its size and alignment are one, so that a
// node's address rounded down is its slab's. Slabs are taken from the heap
// in runs (one aligned block each), fewer as the tree grows.
struct FolderNodePool::Slab {
    // With 88-byte nodes and a 16-byte header a slab holds 744 nodes: 744 * 88 + 16 makes 65488 of
    // 65536 bytes.
    static constexpr size_t kSize = 64 * 1024;
    static constexpr size_t kMostInRun = 16;
    FolderNodePool* pool;
    Slab* nextRun; // in a run's first slab only
};

namespace {
constexpr size_t kSlotSize = sizeof(FolderNode);
// The two pointers stand for the header of Slab, rounded up to the node alignment: 16 bytes stay
// 16 at alignment 8. A field added to Slab must be counted here, or the first node would overwrite
// it.
constexpr size_t kFirstSlot = (sizeof(void*) * 2 + alignof(FolderNode) - 1) / alignof(FolderNode) * alignof(FolderNode);
} // namespace

FolderNodePool::~FolderNodePool()
{
    FreeSlabs();
}

void FolderNodePool::FreeSlabs()
{
    // The chain links runs, not slabs, so one free gives back up to 16 slabs; the link is read
    // before its block goes. No node destructor runs here, so the nodes must be destroyed
    // beforehand.
    while (m_blocks) {
        Slab* next = m_blocks->nextRun;
        std::free(m_blocks);
        m_blocks = next;
    }
    m_free = nullptr;
    m_next = m_end = m_spare = m_spareEnd = nullptr;
    m_runSlabs = 1;
}

void FolderNodePool::ReleaseSlabsIfEmpty()
{
    if (m_live == 0)
        FreeSlabs();
}

void* FolderNodePool::AllocateInNewSlab()
{
    // Runs grow from 1 slab to 2, 4, 8 and then 16, so a small tree takes 64 KiB and a large one
    // makes few heap calls. aligned_alloc needs a size that is a multiple of the alignment, which
    // whole slabs give.
    if (m_spare == m_spareEnd) {
        const size_t bytes = m_runSlabs * Slab::kSize;
        void* room = std::aligned_alloc(Slab::kSize, bytes);
        if (!room)
            throw std::bad_alloc();
        auto* first = static_cast<Slab*>(room);
        first->nextRun = m_blocks;
        m_blocks = first;
        m_spare = static_cast<char*>(room);
        m_spareEnd = m_spare + bytes;
        m_runSlabs = std::min(m_runSlabs * 2, Slab::kMostInRun);
    }
    auto* slab = reinterpret_cast<Slab*>(m_spare);
    slab->pool = this;
    m_next = m_spare + kFirstSlot;
    m_end = m_spare + Slab::kSize;
    m_spare += Slab::kSize;
    void* slot = m_next;
    m_next += kSlotSize;
    ++m_live;
    return slot;
}

void FolderNodePool::Release(void* slot)
{
    if (!slot)
        return;
    // Clearing the low 16 bits finds the slab: a slot at 0x250058 lies in the slab at 0x250000.
    // This works because runs are aligned to the slab size and consist of whole slabs.
    auto* slab = reinterpret_cast<Slab*>(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(Slab::kSize - 1));
    FolderNodePool* pool = slab->pool;
    *static_cast<void**>(slot) = pool->m_free;
    // The free slot's own first bytes now hold the link to the next free slot, so the free list
    // needs no memory of its own. The object in the slot must have been destroyed before.
    pool->m_free = slot;
    --pool->m_live;
}

// --- FolderChildren

uint32_t FolderChildren::CapacityFor(uint32_t size)
{
    // Capacities run 2, 3, 4, 6, 8, 12, 16: 5 entries get 6 places and 7 get 8. The capacity is
    // not stored but derived from the size, so the block must have at least CapacityFor(m_size)
    // places at all times.
    if (size <= 2)
        return size == 0 ? 0 : 2;
    const uint32_t p = std::bit_floor(size);
    return size == p ? p : size <= p + p / 2 ? p + p / 2 : 2 * p;
}

void FolderChildren::Resize(uint32_t capacity)
{
    // When realloc fails, the old block is untouched and m_items still points to it, so the list
    // stays usable after the exception.
    auto* items = static_cast<FolderNode**>(std::realloc(m_items, capacity * sizeof(FolderNode*)));
    if (!items)
        throw std::bad_alloc();
    m_items = items;
}

void FolderChildren::Insert(int pos, std::unique_ptr<FolderNode> node)
{
    // A size equal to its own capacity means that the block may be full: at 4 entries it is
    // resized to 6. After removals the block can be larger than computed, and the call then just
    // brings it to the computed size.
    if (m_size == CapacityFor(m_size))
        Resize(CapacityFor(m_size + 1));
    if (uint32_t(pos) < m_size) // a fill mostly appends
        std::memmove(m_items + pos + 1, m_items + pos, (m_size - uint32_t(pos)) * sizeof(FolderNode*));
    m_items[pos] = node.release();
    ++m_size;
    // An appended node moves no sibling, so its row alone is set; otherwise the rows from pos on
    // are renumbered to keep m_row equal to the index.
    if (uint32_t(pos) + 1 == m_size)
        m_items[pos]->m_row = uint32_t(pos);
    else
        Renumber(pos);
}

std::unique_ptr<FolderNode> FolderChildren::Take(int pos)
{
    // pos must be a valid index. The caller receives ownership of a node without a parent, and the
    // siblings behind it move up one row.
    std::unique_ptr<FolderNode> node(m_items[pos]);
    std::memmove(m_items + pos, m_items + pos + 1, (m_size - uint32_t(pos) - 1) * sizeof(FolderNode*));
    --m_size;
    Renumber(pos);
    node->m_parent = nullptr;
    return node;
}

void FolderChildren::Clear()
{
    for (uint32_t i = 0; i < m_size; ++i)
        delete m_items[i];
    std::free(m_items);
    m_items = nullptr;
    m_size = 0;
}

void FolderChildren::Adopt(std::vector<std::unique_ptr<FolderNode>>& nodes, FolderNode* parent)
{
    // The list must be empty and nodes must not be: entries are written from m_size on, but the
    // block is sized for the new nodes alone. InsertListedLevel checks both before it calls.
    Resize(CapacityFor(uint32_t(nodes.size())));
    for (std::unique_ptr<FolderNode>& node : nodes) {
        node->m_parent = parent;
        node->m_row = m_size;
        m_items[m_size++] = node.release();
    }
    nodes.clear();
}

void FolderChildren::ShrinkToFit()
{
    if (m_size == 0) {
        std::free(m_items);
        m_items = nullptr;
        return;
    }
    // A failed shrink is ignored, because the old block stays valid and is just larger than
    // needed.
    if (auto* items = static_cast<FolderNode**>(std::realloc(m_items, CapacityFor(m_size) * sizeof(FolderNode*))))
        m_items = items;
}

void FolderChildren::Renumber(int from)
{
    for (uint32_t i = uint32_t(from); i < m_size; ++i)
        m_items[i]->m_row = i;
}

// --- FolderTree: construction and observers

FolderTree::FolderTree(const WinFs& fs, FolderTreeHost* host, const UserList* users)
    : m_fs(fs), m_host(host), m_users(users)
{
}

FolderTree::~FolderTree() = default;

void FolderTree::AddObserver(FolderTreeObserver* observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void FolderTree::RemoveObserver(FolderTreeObserver* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

uint16_t FolderTree::GetCurrentUser() const
{
    return m_users ? m_users->GetCurrentUser() : 0;
}

void FolderTree::SetUserAttr(FolderNode* item, uint16_t user, uint8_t access, uint8_t visibility)
{
    ChangeItemData(item, [&](FolderItemData& d) { d.SetUserAttr(user, access, visibility); });
}

void FolderTree::NotifyItemChanged(FolderNode* item)
{
    if (item)
        Notify([item](FolderTreeObserver* o) { o->ItemChanged(item); });
}

void FolderTree::BeginRefresh(FolderNode* item)
{
    Notify([item](FolderTreeObserver* o) { o->BeginRefresh(item); });
}

void FolderTree::EndRefresh(FolderNode* item)
{
    Notify([item](FolderTreeObserver* o) { o->EndRefresh(item); });
}

// --- inserting and removing

std::unique_ptr<FolderNode> FolderTree::NewNode(QString name) const
{
    return std::unique_ptr<FolderNode>(new (m_pool) FolderNode(std::move(name)));
}

int FolderTree::CompareNamesBeyondAscii(QStringView a, QStringView b)
{
    return PathCompare(a.toString(), b.toString());
}

int FolderTree::SortedInsertRow(const FolderNode* parent, const QString& name) const
{
    const FolderChildren& children = parent->m_children;
    // The tree control's sorted insert goes before the first sibling whose
    // name sorts after the new one (case-insensitive). While the siblings are
    // in that order a binary search gives the same place.
    auto after = [&name](const FolderNode* sibling) {
        return CompareSiblingNames(name, sibling->m_data.GetName()) < 0;
    };
    if (!(parent->m_flags & FolderNode::kChildrenUnsorted)) {
        // A fill lists the names mostly in this order already: then the new
        // item goes last, which one comparison tells.
        if (children.Empty() || !after(children.At(children.Size() - 1)))
            return children.Size();
        // Siblings that do not sort after the name form the front part, so equal names stay before
        // the new one: "b" among "A", "B", "C" gets row 2.
        auto it = std::partition_point(children.begin(), children.end(),
                                       [&](const FolderNode* sibling) { return !after(sibling); });
        return int(it - children.begin());
    }
    auto it = std::find_if(children.begin(), children.end(), after);
    return int(it - children.begin());
}

FolderNode* FolderTree::InsertNode(FolderNode* parent, FolderInsertPos pos, std::unique_ptr<FolderNode> node)
{
    // A refusal, here for a second root and below for a full parent or a foreign sibling, returns
    // null before observers are told; the node passed in is destroyed with the parameter.
    if (!parent) {
        if (m_root)
            return nullptr; // one root only
        Notify([](FolderTreeObserver* o) { o->BeginInsertItems(nullptr, 0, 0); });
        m_root = std::move(node);
        m_root->m_row = 0;
        Notify([](FolderTreeObserver* o) { o->EndInsertItems(); });
        return m_root.get();
    }
    if (parent->ChildCount() >= FolderNode::kMaxChildren)
        return nullptr;
    int row = 0;
    switch (pos.m_kind) {
    case FolderInsertPos::First:
        row = 0;
        break;
    case FolderInsertPos::Last:
        row = parent->ChildCount();
        break;
    case FolderInsertPos::Sort:
        row = SortedInsertRow(parent, node->m_data.GetName());
        break;
    case FolderInsertPos::After:
        if (!pos.m_after || pos.m_after->m_parent != parent)
            return nullptr;
        row = pos.m_after->Row() + 1;
        break;
    }
    if (pos.m_kind != FolderInsertPos::Sort) {
        // Keep the sorted state while the new item happens to fit the order.
        const QString& name = node->m_data.GetName();
        // Both neighbours are compared, and equal names count as fitting. Leaving the flag clear
        // on a misfit would send SortedInsertRow into a binary search over unsorted siblings and
        // give wrong rows.
        const FolderNode* before = parent->Child(row - 1);
        const FolderNode* next = parent->Child(row);
        if ((before && CompareSiblingNames(before->m_data.GetName(), name) > 0) ||
            (next && CompareSiblingNames(name, next->m_data.GetName()) > 0))
            parent->m_flags |= FolderNode::kChildrenUnsorted;
    }
    node->m_parent = parent;
    // Marks that an item now exists whose effective pair was not derived from its parent;
    // EndStoredRead then recomputes the whole tree.
    m_addedUncomputed = true;
    FolderNode* raw = node.get();
    Notify([parent, row](FolderTreeObserver* o) { o->BeginInsertItems(parent, row, row); });
    parent->m_children.Insert(row, std::move(node));
    Notify([](FolderTreeObserver* o) { o->EndInsertItems(); });
    return raw;
}

FolderNode* FolderTree::InsertFolderItem(FolderNode* parent, FolderInsertPos pos, const QString& name)
{
    if (!parent)
        return nullptr;
    auto node = NewNode(name);
    // A new folder is taken to have children until a fill finds none and FillChildrenAt clears the
    // flag.
    node->m_flags |= FolderNode::kHasChildren;
    FolderNode* item = InsertNode(parent, pos, std::move(node));
    if (item)
        SetItemHasChildren(parent, 1);
    return item;
}

FolderNode* FolderTree::InsertFileItem(FolderNode* parent, FolderInsertPos pos, const QString& name)
{
    if (!parent)
        return nullptr;
    auto node = NewNode(name);
    node->m_data.SetClassBits(FOLDER_CLASS_FILE);
    FolderNode* item = InsertNode(parent, pos, std::move(node));
    if (item)
        SetItemHasChildren(parent, 1);
    return item;
}

std::optional<FolderInsertPos> FolderTree::FindFileInsertPos(FolderNode* parent, const QString& name) const
{
    if (!parent)
        return std::nullopt;
    const FolderChildren& children = parent->m_children;
    for (int i = 0; i < children.Size(); ++i) {
        const FolderNode* c = children.At(i);
        // Folders are skipped in the comparison but count for the position: with children "Docs",
        // "a.txt", "c.txt", the file "b.txt" goes after "a.txt" and "0.txt" goes after "Docs".
        if (!c->m_data.IsFile())
            continue;
        // No position means that a file of this name is already there. The loop returns at the
        // first file that sorts later, so a duplicate is found as long as the files stand in name
        // order.
        if (PathEquals(c->m_data.GetName(), name))
            return std::nullopt;
        if (PathCompare(c->m_data.GetName(), name) > 0)
            return i == 0 ? FolderInsertPos::AtFirst() : FolderInsertPos::AfterItem(children.At(i - 1));
    }
    return FolderInsertPos::AtLast();
}

void FolderTree::SetItemHasChildren(FolderNode* item, int cChildren)
{
    if (!item || item->HasChildrenFlag() == (cChildren ? 1 : 0))
        return;
    if (cChildren)
        item->m_flags |= FolderNode::kHasChildren;
    else
        item->m_flags &= uint8_t(~FolderNode::kHasChildren);
    NotifyItemChanged(item);
}

bool FolderTree::DeleteAllItems()
{
    if (IsFilling())
        return false;
    for (FolderTreeObserver* o : m_observers)
        o->BeginReset();
    m_root.reset();
    // The root has to go first: the slots of its subtree must be released before the pool can
    // count itself empty and give its slabs back.
    m_pool.ReleaseSlabsIfEmpty();
    for (FolderTreeObserver* o : m_observers)
        o->EndReset();
    return true;
}

bool FolderTree::DeleteItem(FolderNode* item)
{
    // A fill holds on to the item it fills; nothing reached from it (an
    // observer, say) may pull items out from under it.
    if (!item || IsFilling())
        return false;
    FolderNode* parent = item->m_parent;
    // An item without a parent is deleted only when it is this tree's root, which empties the
    // tree; a detached node gives false.
    if (!parent)
        return item == m_root.get() && DeleteAllItems();
    const int row = item->Row();
    Notify([parent, row](FolderTreeObserver* o) { o->BeginRemoveItems(parent, row, row); });
    // The subtree is destroyed between the two calls, so pointers to it are already dangling in
    // EndRemoveItems; observers must drop them at the begin call.
    parent->m_children.Take(row).reset();
    Notify([](FolderTreeObserver* o) { o->EndRemoveItems(); });
    return true;
}

int FolderTree::CompareTreeItemNames(const FolderItemData* a, const FolderItemData* b)
{
    if (!a || !b)
        return 0;
    const QString& n1 = a->GetName();
    const QString& n2 = b->GetName();
    const bool alpha1 = !n1.isEmpty() && IsAlphaChar(n1[0]);
    const bool alpha2 = !n2.isEmpty() && IsAlphaChar(n2[0]);
    // Names starting with a letter come first, so "D:" precedes "\\srv\share". After that code
    // units are compared, case-sensitive: "Z" comes before "a", and "ab" before "abc".
    if (alpha1 != alpha2)
        return alpha1 ? -1 : 1;
    const qsizetype n = std::min(n1.size(), n2.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c1 = n1[i].unicode();
        const char16_t c2 = n2[i].unicode();
        if (c1 != c2)
            return c1 < c2 ? -1 : 1;
    }
    if (n1.size() == n2.size())
        return 0;
    return n1.size() < n2.size() ? -1 : 1; // the shorter name ends first
}

void FolderTree::SortRootChildren()
{
    FolderNode* root = m_root.get();
    if (!root)
        return;
    Notify([root](FolderTreeObserver* o) { o->BeginReorderChildren(root); });
    FolderChildren& children = root->m_children;
    std::stable_sort(
        children.m_items, children.m_items + children.m_size,
        [](const FolderNode* x, const FolderNode* y) { return CompareTreeItemNames(&x->m_data, &y->m_data) < 0; });
    children.Renumber(0);
    // This order is not the one SortedInsertRow expects, so the flag sends later sorted inserts
    // below the root to its linear scan.
    root->m_flags |= FolderNode::kChildrenUnsorted;
    Notify([root](FolderTreeObserver* o) { o->EndReorderChildren(root); });
}

void FolderTree::AddNetworkRoot(const QString& uncName)
{
    FolderNode* root = m_root.get();
    // A name the Folders section could not read back would make the saved
    // configuration unloadable.
    if (!root || !IsNetworkRootName(uncName) || FindChildByName(root, uncName))
        return;
    auto node = NewNode(uncName);
    node->m_data.SetKind(FOLDER_KIND_NETWORK);
    node->m_flags |= FolderNode::kHasChildren;
    // The item goes in last and the sort then puts it among the network locations, behind drives
    // such as "C:".
    if (InsertNode(root, FolderInsertPos::AtLast(), std::move(node)))
        SortRootChildren();
}

// --- filling from the disk

bool FolderTree::ResetTree(TrustedLists* trusted)
{
    if (IsFilling())
        return false;
    for (FolderTreeObserver* o : m_observers)
        o->BeginReset();
    // While this depth is above 0, fills do not pump messages, and FillDrives does not look for
    // subfolders on fixed drives because the expansion below does.
    ++m_resetDepth;
    m_root.reset();
    m_pool.ReleaseSlabsIfEmpty();

    auto root = NewNode(QString());
    root->m_data.SetClassBits(FOLDER_CLASS_ROOT);
    root->m_data.SetEffectiveAttr(0, 1, 1);
    root->m_flags |= FolderNode::kHasChildren;
    FolderNode* rootItem = InsertNode(nullptr, FolderInsertPos::Sorted(), std::move(root));

    // Expanding the root fills the drives; every fixed drive gets its first
    // level of folders.
    ExpandItem(rootItem);
    for (int i = 0; i < rootItem->ChildCount(); ++i) {
        FolderNode* drive = rootItem->Child(i);
        if (drive->m_data.GetKind() == DRIVE_FIXED)
            ExpandItem(drive);
    }
    ApplySystemPresets();

    // Lowered before EndReset, so a fill that an observer starts from that call is treated as an
    // ordinary one.
    --m_resetDepth;
    for (FolderTreeObserver* o : m_observers)
        o->EndReset();

    if (trusted)
        trusted->ResetTrustedProgramsToDefaults(m_fs);
    if (m_host) {
        m_host->SetMarkModifiedOnLoad(false);
        m_host->SetStatusText(QString());
    }
    return true;
}

void FolderTree::FillDrives()
{
    FolderNode* root = m_root.get();
    // Messages let through in the loop could ask for the drives again; the flag turns such a
    // nested call away.
    if (m_fillingDrives || !root)
        return;
    m_fillingDrives = true;
    ++m_fillDepth;
    for (const QString& rootPath : m_fs.GetLogicalDrives()) {
        LetWaitingMessagesThrough();
        if (!IsDrivePath(rootPath))
            continue;
        const int type = m_fs.GetDriveType(GetDrive(rootPath[0]));
        if (type != DRIVE_FIXED && type != DRIVE_REMOTE && type != DRIVE_REMOVABLE && type != DRIVE_CDROM &&
            type != DRIVE_RAMDISK)
            continue;
        const QString name = RemoveOneTrailingSep(rootPath);
        // Drives already present are kept with their subtrees, so a repeated call adds the missing
        // ones. The lookup must not create items, since that would lead back into filling.
        if (FindItemByPath(name, false))
            continue;
        auto node = NewNode(name);
        // The accepted drive types, 2 to 6, fit the three kind bits. DRIVE_REMOTE is 4, so a
        // mapped drive has the same kind as a network location.
        node->m_data.SetKind(uint32_t(type));
        // A reset fills every fixed drive's first level next, which tells
        // whether it has any: the drive's root is not read twice.
        const bool filledNext = m_resetDepth > 0 && type == DRIVE_FIXED;
        if (filledNext || m_fs.IsFolderHasSubfolders(AppendBackSlash(name)))
            node->m_flags |= FolderNode::kHasChildren;
        InsertNode(root, FolderInsertPos::Sorted(), std::move(node));
    }
    root->m_children.ShrinkToFit();
    --m_fillDepth;
    m_fillingDrives = false;
}

std::unique_ptr<FolderNode> FolderTree::MakeListedNode(const QString& folderPath, WinFindData& entry)
{
    // The listing may know already; asking the file system lists the folder.
    const bool hasSubfolders = entry.hasSubfolders >= 0
                                   ? entry.hasSubfolders != 0
                                   : m_fs.IsFolderHasSubfolders(MakePath(folderPath, entry.cFileName));
    // The item takes the listed name: the entry is not needed again.
    auto node = NewNode(std::move(entry.cFileName));
    // A system folder gets the preset 1,1; as long as that is unchanged, CarriesSettings does not
    // count it.
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM)
        node->m_data.SetPresetAttr(1, 1);
    if (hasSubfolders)
        node->m_flags |= FolderNode::kHasChildren;
    return node;
}

void FolderTree::InsertListedLevel(FolderNode* item, std::vector<std::unique_ptr<FolderNode>>& listed)
{
    if (listed.empty())
        return;
    if (item->ChildCount() > 0) {
        // Something came in while the folder was listed: each goes in as
        // its own sorted insert.
        for (std::unique_ptr<FolderNode>& node : listed)
            InsertNode(item, FolderInsertPos::Sorted(), std::move(node));
        listed.clear();
        return;
    }
    // A sorted insert goes after the siblings that sort with it: the order
    // of a stable sort. A listing mostly comes in that order already.
    auto before = [](const std::unique_ptr<FolderNode>& a, const std::unique_ptr<FolderNode>& b) {
        return CompareSiblingNames(a->m_data.GetName(), b->m_data.GetName()) < 0;
    };
    if (!std::is_sorted(listed.begin(), listed.end(), before))
        std::stable_sort(listed.begin(), listed.end(), before);
    const int last = int(listed.size()) - 1;
    Notify([item, last](FolderTreeObserver* o) { o->BeginInsertItems(item, 0, last); });
    // Unlike InsertNode, this leaves m_addedUncomputed alone: FillChildren has set it already, and
    // ExpandItemAt computes the new level right after the fill. Adopt may be used because item has
    // no children and listed is not empty.
    item->m_children.Adopt(listed, item);
    Notify([](FolderTreeObserver* o) { o->EndInsertItems(); });
}

void FolderTree::EnumSubfolderCallback(FolderNode* parent, const QString& folderPath, WinFindData& entry,
                                       const QString& wanted, FolderNode*& wantedItem, bool& found)
{
    FolderNode* item = InsertNode(parent, FolderInsertPos::Sorted(), MakeListedNode(folderPath, entry));
    if (!wanted.isEmpty()) {
        // Set even if the insert was refused, because the disk does have the folder; the caller
        // then sets the children flag although it returns no item.
        found = true;
        wantedItem = item;
    }
}

FolderNode* FolderTree::FillChildren(FolderNode* item, const QString& wanted)
{
    if (!item)
        return nullptr;
    // Nothing on this path computes the pairs of the added items, so a stored read in progress
    // must end with a full recompute.
    m_addedUncomputed = true;
    return FillChildrenAt(item, BuildItemPath(item), wanted);
}

FolderNode* FolderTree::FillChildrenAt(FolderNode* item, const QString& path, const QString& wanted)
{
    if (path.isEmpty()) {
        // The root: its children are the drives, and no wanted item comes
        // back. Its children flag follows what it holds.
        FillDrives();
        if (m_root)
            SetItemHasChildren(m_root.get(), m_root->ChildCount() > 0 ? 1 : 0);
        return nullptr;
    }
    if (item->m_flags & FolderNode::kFilling)
        return nullptr; // reached again from within its own fill
    item->m_flags |= FolderNode::kFilling;
    ++m_fillDepth;
    bool noSubfolder = true;
    bool found = false;
    FolderNode* wantedItem = nullptr;
    LetWaitingMessagesThrough();
    int entries = 0;
    // A folder filled whole gets its level in one piece once it is listed.
    const bool wholeLevel = wanted.isEmpty() && item->ChildCount() == 0;
    std::vector<std::unique_ptr<FolderNode>> listed;
    if (wholeLevel)
        listed.reserve(kListedRoom);
    m_fs.ForEachSubfolder(path, [&](const QString& folderPath, WinFindData& entry) {
        if (++entries % kEntriesBetweenPumps == 0)
            LetWaitingMessagesThrough();
        // Junctions and other reparse points never become items.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return true;
        noSubfolder = false;
        if (wholeLevel) {
            if (listed.size() < size_t(FolderNode::kMaxChildren))
                listed.push_back(MakeListedNode(folderPath, entry));
            return true;
        }
        // Returning false ends the listing: a wanted name stops at its first match, while a full
        // fill of an item that has children already goes on to the end.
        if (wanted.isEmpty() || PathEquals(entry.cFileName, wanted)) {
            EnumSubfolderCallback(item, folderPath, entry, wanted, wantedItem, found);
            return wanted.isEmpty();
        }
        return true;
    });
    // Still under kFilling and the raised depth, so an observer reacting to the insert cannot
    // delete the item or fill it again.
    InsertListedLevel(item, listed);
    item->m_children.ShrinkToFit();
    --m_fillDepth;
    item->m_flags &= uint8_t(~FolderNode::kFilling);
    // A listing without usable entries clears the children flag, and a wanted folder that was met
    // sets it. A wanted name that is missing among other folders leaves the flag as it was.
    if (noSubfolder)
        SetItemHasChildren(item, 0);
    else if (found)
        SetItemHasChildren(item, 1);
    return wantedItem;
}

void FolderTree::LetWaitingMessagesThrough() const
{
    // Never inside a reset: the views hold no valid picture of the tree
    // until it ends. A deletion that a message asks for is refused while a
    // fill runs, and a fill of the same item or of the drives returns at once.
    if (m_host && m_resetDepth == 0 && m_quietDepth == 0)
        m_host->LetWaitingMessagesThrough();
}

void FolderTree::ExpandItem(FolderNode* item)
{
    ExpandItemAt(item, nullptr);
}

void FolderTree::ExpandItem(FolderNode* item, const QString& itemPath)
{
    ExpandItemAt(item, &itemPath);
}

void FolderTree::ExpandItemAt(FolderNode* item, const QString* itemPath)
{
    if (!item)
        return;
    // Set before the fill, so that PopulateItemOnce, reached from a message in the meantime, does
    // not start another one. It also does not try a folder again that could not be read.
    item->m_flags |= FolderNode::kExpandedOnce;
    if (item->ChildCount() > 0)
        return;
    FillChildrenAt(item, itemPath ? *itemPath : BuildItemPath(item), QString());
    ComputeExpanded(item);
}

void FolderTree::ComputeExpanded(FolderNode* item)
{
    // The item's own cached pair serves as the inherited one. This leaves the item as it is, since
    // an own value wins again and a 0 takes the value it had: own access 0 with effective 2 gives
    // 2 again. The children just filled get their pairs from it.
    const FolderItemData& d = item->m_data;
    const uint8_t access = d.GetEffectiveAccess();
    const uint8_t visibility = PassedDownVisibility(d.GetEffectiveVisibility());
    // In quiet mode the pairs are computed without a wait cursor and without telling the
    // observers.
    if (m_quietDepth > 0)
        ComputeSubtree(item, m_computedUser, access, visibility);
    else
        ComputeEffectiveAttributes(item, m_computedUser, access, visibility);
}

void FolderTree::BeginStoredRead(uint16_t user)
{
    // Start state of a stored read: the whole tree computed for one user. From here
    // ComputeStoredItem redoes one changed branch at a time, and EndStoredRead needs a full pass
    // only when that was not enough.
    ComputeEffectiveAttributes(nullptr, user, 1, 1);
    m_addedUncomputed = false;
}

void FolderTree::ComputeStoredItem(FolderNode* item)
{
    if (!item)
        return;
    // A change at the root affects the whole tree, so the work is put off: the flag makes
    // EndStoredRead recompute once.
    if (!item->m_parent) {
        m_addedUncomputed = true;
        return;
    }
    const FolderItemData& p = item->m_parent->m_data;
    // Relies on the parent's cached pair for m_computedUser. If an ancestor changes later, its own
    // call recomputes this branch again, so the order in which items are read does not matter.
    ComputeSubtree(item, m_computedUser, p.GetEffectiveAccess(), PassedDownVisibility(p.GetEffectiveVisibility()));
}

void FolderTree::EndStoredRead(uint16_t user)
{
    // Three things spoil the branch-wise result: items added without computing, pairs of a second
    // user in part of the tree, or a user other than the one begun with. Otherwise the pairs stand
    // and the observers are merely told.
    if (m_addedUncomputed || m_cacheMixed || user != m_computedUser)
        ComputeEffectiveAttributes(nullptr, user, 1, 1);
    else if (m_root)
        Notify([this](FolderTreeObserver* o) { o->SubtreeChanged(m_root.get()); });
    m_addedUncomputed = false;
}

void FolderTree::ExpandItemWithoutFill(FolderNode* item)
{
    if (!item)
        return;
    // Only marked and computed: its path is not needed, which spares a walk
    // up to the root for every missing item of a deep branch.
    item->m_flags |= FolderNode::kExpandedOnce;
    if (item->ChildCount() > 0)
        return;
    ComputeExpanded(item);
    SetItemHasChildren(item, 0);
}

void FolderTree::PopulateItemOnce(FolderNode* item)
{
    if (item && !item->IsExpandedOnce())
        ExpandItem(item);
}

// --- paths

QString FolderTree::BuildItemPath(const FolderNode* item) const
{
    std::vector<const FolderNode*> chain;
    return BuildPathOf(item, chain);
}

QString FolderTree::GetItemPathComponent(const FolderNode* item) const
{
    if (!item || !item->m_parent)
        return QString();
    if (item->m_data.GetKind() != 0)
        return RemoveOneTrailingSep(BuildItemPath(item));
    return item->m_data.GetName().left(kPathMax);
}

// A stored name is never longer than a path component may be.
static_assert(FOLDER_NAME_MAX <= kPathMax);

QString FolderTree::BuildItemFullPath(const FolderNode* item) const
{
    std::vector<const FolderNode*> chain;
    for (const FolderNode* n = item; n && n->m_parent; n = n->m_parent)
        chain.push_back(n);
    QString out;
    for (auto it = chain.rbegin(); it != chain.rend() && out.size() < kPathMax; ++it)
        AppendFullPathComponent(out, GetItemPathComponent(*it));
    return out.left(kPathMax);
}

QString FolderTree::ChildItemPath(const QString& parentPath, const FolderNode* child)
{
    // Gives what BuildItemPath would give for the child, provided parentPath is the parent's own
    // item path, without walking up to the root again.
    return JoinedPath(parentPath, child->m_data.GetName(), AppendPathName);
}

QString FolderTree::ChildFullPath(const QString& parentFullPath, const FolderNode* child) const
{
    QString scratch;
    return JoinedPath(parentFullPath, ItemPathComponent(child, scratch), AppendFullPathComponent);
}

FolderNode* FolderTree::FindChildByName(FolderNode* parent, const QString& component) const
{
    if (!parent)
        return nullptr;
    for (FolderNode* c : parent->m_children) {
        const FolderItemData& d = c->m_data;
        // Names of plain items are compared directly; a path component is built for drives and
        // network locations alone, whose stored name may end in a separator. The first match wins.
        const bool equal =
            d.GetKind() == 0 ? PathEquals(d.GetName(), component) : PathEquals(GetItemPathComponent(c), component);
        if (equal)
            return c;
    }
    return nullptr;
}

FolderNode* FolderTree::FindItemByPath(const QString& fullPath, bool create)
{
    FolderNode* root = m_root.get();
    if (!root)
        return nullptr;
    QString path = fullPath.left(kPathMax);
    // "C:\" and "\\srv\share\" name the same item as "C:" and "\\srv\share".
    if (IsRootFolder(path) && IsSep(path.back()))
        path.chop(1);
    const qsizetype n = path.size();
    FolderNode* current = root;
    qsizetype pos = 0;
    // One round per component: "C:\Dir\Sub" looks up "C:", "Dir" and "Sub" in turn, each below the
    // item found before.
    for (;;) {
        qsizetype end = pos;
        const bool uncPrefix = pos == 0 && IsNetworkPath(path);
        if (uncPrefix) {
            // \\server\share is one component; a prefix without a server or
            // a share, or a device prefix, names no network location.
            const QString uncRoot = UncRoot(path);
            if (!IsNetworkRootName(uncRoot))
                return nullptr;
            // For "\\srv\share\Dir" the first component ends at 11 and the next one starts at 12.
            end = uncRoot.size();
        } else {
            while (end < n && !IsSep(path[end]))
                ++end;
        }
        const QString component = path.mid(pos, end - pos);
        if (component.isEmpty())
            return nullptr; // empty path, trailing or doubled separator
        // In "C:\Dir\" the component "Dir" ends at 6 of 7, so it is not the last one; the next
        // round meets an empty component and returns null.
        const bool last = end >= n;
        if (create) {
            if (uncPrefix)
                AddNetworkRoot(component);
            // The first visit fills the whole level. A folder created on the disk since then is
            // missing from it, and the FillChildren call further down lists the level again for
            // that one name.
            PopulateItemOnce(current);
        }
        FolderNode* child = FindChildByName(current, component);
        if (!child) {
            if (!create)
                return nullptr;
            child = FillChildren(current, component);
            // Filling the root inserts a drive that was missing but hands no
            // item back; look again so the first lookup already finds it.
            if (!child && current == root)
                child = FindChildByName(current, component);
            if (!child)
                return nullptr;
        }
        if (last)
            return child;
        current = child;
        pos = end + 1;
    }
}

// --- effective pairs and display

void FolderTree::ComputeSubtree(FolderNode* item, uint16_t user, uint8_t inheritedAccess, uint8_t inheritedVisibility)
{
    const AttrPair e = ComputeItemPair(item->m_data, user, inheritedAccess, inheritedVisibility);
    // Below an empty folder the children get 3: an item with 2,2 keeps its pair, while a child
    // without own values gets 2,3 unless its caps are lower.
    const uint8_t down = PassedDownVisibility(e.m_visibility);
    for (FolderNode* c : item->m_children) {
        // Most items have no children: those are computed here, without a
        // call that would walk none.
        if (c->ChildCount() > 0)
            ComputeSubtree(c, user, e.m_access, down);
        else
            ComputeItemPair(c->m_data, user, e.m_access, down);
    }
}

void FolderTree::ComputeEffectiveAttributes(FolderNode* item, uint16_t user, uint8_t inheritedAccess,
                                            uint8_t inheritedVisibility)
{
    // No item means the whole tree with 1,1 passed to the root; the caller's inherited values are
    // ignored, so callers may pass 0,0.
    if (!item) {
        item = m_root.get();
        if (!item)
            return;
        inheritedAccess = 1;
        inheritedVisibility = 1;
    }
    // A pass from the root makes the cache hold one user throughout. A branch computed for another
    // user mixes it, and CollectListRows then stops reading cached pairs until the next full pass.
    if (item == m_root.get()) {
        m_computedUser = user;
        m_cacheMixed = false;
    } else if (user != m_computedUser) {
        m_cacheMixed = true;
    }
    ScopedWaitCursor<FolderTreeHost> wait(m_host);
    ComputeSubtree(item, user, inheritedAccess, inheritedVisibility);
    Notify([item](FolderTreeObserver* o) { o->SubtreeChanged(item); });
}

void FolderTree::RecomputeFromParent(FolderNode* item, uint16_t user)
{
    if (item && item->m_parent) {
        // The parent's cached pair is taken as it is, so it must have been computed for the same
        // user.
        const FolderItemData& p = item->m_parent->m_data;
        ComputeEffectiveAttributes(item, user, p.GetEffectiveAccess(),
                                   PassedDownVisibility(p.GetEffectiveVisibility()));
    } else {
        ComputeEffectiveAttributes(nullptr, user, 0, 0);
    }
}

int FolderTree::GetItemIconIndex(const FolderItemData& data)
{
    const bool visible = data.GetEffectiveVisibility() == 1;
    // Passwords win over the drive kind and the class. For drives and files visibility 2 shows the
    // hidden icon; a folder has an icon of its own for it.
    if (data.HasPasswords())
        return ICON_PASSWORDS;
    switch (data.GetKind()) {
    case 0:
        break;
    case DRIVE_CDROM:
        return visible ? ICON_CDROM_VISIBLE : ICON_CDROM_HIDDEN;
    case DRIVE_REMOVABLE:
        return visible ? ICON_REMOVABLE_VISIBLE : ICON_REMOVABLE_HIDDEN;
    case FOLDER_KIND_NETWORK:
        return visible ? ICON_REMOTE_VISIBLE : ICON_REMOTE_HIDDEN;
    default:
        return visible ? ICON_FIXED_VISIBLE : ICON_FIXED_HIDDEN;
    }
    if (data.GetClassBits() == FOLDER_CLASS_ROOT)
        return ICON_ROOT;
    if (data.GetClassBits() == FOLDER_CLASS_FILE)
        return visible ? ICON_FILE_VISIBLE : ICON_FILE_HIDDEN;
    if (visible)
        return ICON_FOLDER_VISIBLE;
    return data.GetEffectiveVisibility() == 2 ? ICON_FOLDER_EMPTY : ICON_FOLDER_HIDDEN;
}

int FolderTree::GetItemStateImage(const FolderNode* item)
{
    if (!item || !item->m_parent)
        return 0;
    // Access 2 gives image 2, or 5 when the item has passwords; the root gets 0.
    return item->m_data.GetEffectiveAccess() + (item->m_data.HasPasswords() ? 3 : 0);
}

// --- walks

bool FolderTree::DescendantsDefaultOrHidden(const FolderNode* item) const
{
    if (!item)
        return true;
    for (const FolderNode* c : item->m_children) {
        if (!DescendantsDefaultOrHidden(c))
            return false;
        // Own values are tolerated only where they leave the descendant hidden (3). The starting
        // item itself is not looked at, and null passes.
        if (!c->m_data.IsEmpty() && c->m_data.GetEffectiveVisibility() < 3)
            return false;
    }
    return true;
}

bool FolderTree::NoAncestorHidden(const FolderNode* item) const
{
    for (const FolderNode* p = item ? item->m_parent : nullptr; p; p = p->m_parent)
        if (p->m_data.GetEffectiveVisibility() == 3)
            return false;
    return true;
}

void PrefetchNodes(FolderNode* const* first, FolderNode* const* last)
{
    // A node's fields span its first two cache lines.
    for (FolderNode* const* p = first; p != last; ++p) {
        __builtin_prefetch(*p);
        __builtin_prefetch(reinterpret_cast<const char*>(*p) + 64);
    }
}

void PrefetchItems(FolderNode* const* first, FolderNode* const* last)
{
    // The passes build on each other: first the nodes, then the names and user lists they point
    // to, then the user entries. Prefetches are mere hints, but the later loops do read the nodes,
    // so the pointers must be valid.
    PrefetchNodes(first, last);
    for (FolderNode* const* p = first; p != last; ++p) {
        const FolderItemData& d = (*p)->Data();
        __builtin_prefetch(d.GetName().constData());
        if (const auto* users = d.UserEntriesIfAny())
            __builtin_prefetch(users);
    }
    for (FolderNode* const* p = first; p != last; ++p)
        if (const auto* users = (*p)->Data().UserEntriesIfAny())
            __builtin_prefetch(users->data());
}

bool FolderTree::CarriesSettings(const FolderItemData& d)
{
    if (d.HasUserEntries())
        return true;
    // Own values that are an untouched preset are no setting, since resets and fills put presets
    // in place by themselves.
    if (!d.IsEmpty() && (!d.HasPresetAttr() || d.PresetAttrChanged()))
        return true;
    // A file item counts by being there, because fills add folders only. Kind 4 counts as well,
    // and that takes in mapped remote drives.
    return d.GetClassBits() == FOLDER_CLASS_FILE || !d.GetReserved().isEmpty() || d.HasPasswords() ||
           d.FolderReservedHasData() || d.GetKind() == FOLDER_KIND_NETWORK;
}

namespace {

bool IsRestrictedOrLocked(const FolderItemData& d)
{
    // Without own values an item is not counted, even if it inherits 3,3 from above.
    return d.HasPasswords() || (!d.IsEmpty() && (d.GetEffectiveAccess() != 1 || d.GetEffectiveVisibility() != 1));
}
} // namespace

bool FolderTree::SubtreeHasSettings(const FolderNode* item) const
{
    if (!item)
        return false;
    if (CarriesSettings(item->m_data))
        return true;
    for (const FolderNode* c : item->m_children)
        if (SubtreeHasSettings(c))
            return true;
    return false;
}

FolderNode* FolderTree::FindLockedAncestor(FolderNode* item) const
{
    // The search starts at the item itself and returns the nearest locked one, so a caller that
    // means ancestors alone must compare the result with the item, as CanLock does.
    for (FolderNode* n = item; n; n = n->m_parent)
        if (n->m_data.HasPasswords())
            return n;
    return nullptr;
}

bool FolderTree::HasRestrictedDescendants(const FolderNode* item) const
{
    if (!item)
        return false;
    for (const FolderNode* c : item->m_children) {
        if (IsRestrictedOrLocked(c->m_data))
            return true;
        if (HasRestrictedDescendants(c))
            return true;
    }
    return false;
}

bool FolderTree::CanRestrict(FolderNode* item) const
{
    if (!item || !item->m_parent)
        return false;
    // An item below a locked folder, or a locked folder itself, is not
    // restricted without the administrator's say.
    return FindLockedAncestor(item) == nullptr;
}

bool FolderTree::CanLock(FolderNode* item) const
{
    if (!item || !item->m_parent)
        return false;
    FolderNode* locked = FindLockedAncestor(item);
    if (locked && locked != item)
        return false;
    const FolderItemData& d = item->m_data;
    // An item that is locked itself passes here, so its passwords can be changed whatever its own
    // values are. For others, own values block the lock unless they are an untouched preset.
    if (!locked && !d.IsEmpty() && (!d.HasPresetAttr() || d.PresetAttrChanged()))
        return false;
    return !HasRestrictedDescendants(item);
}

namespace {
// The walk of a list refresh from the root. Pairs gives an item's effective
// pair from what its parent passes down: read from the tree's cache, or
// computed on the way (and stored, in the recompute that gathers rows).
template <typename Pairs> struct ListRowWalk {
    bool lockedList;
    Pairs pairs;
    QString home;
    QString working;
    std::vector<FolderListRow>& rows;
    std::vector<const FolderNode*> chain; // scratch of the row paths

    // item's effective pair is a, v.
    void Visit(const FolderNode* item, uint8_t a, uint8_t v)
    {
        const uint8_t vDown = PassedDownVisibility(v);
        for (FolderNode* c : item->Children()) {
            // Called for each child before any filter, because the recompute variant stores the
            // pair in this call; skipping plain items would leave them with old values.
            const AttrPair ce = pairs(c, a, vDown);
            const FolderItemData& cd = c->Data();
            const bool passwords = cd.HasPasswords();
            if (passwords || !cd.IsEmpty())
                Consider(c, cd, ce, a, vDown, passwords);
            if (c->ChildCount() > 0)
                Visit(c, ce.m_access, ce.m_visibility);
        }
    }

    // A candidate c with effective pair ce below a parent passing a, vDown.
    void Consider(FolderNode* c, const FolderItemData& cd, AttrPair ce, uint8_t a, uint8_t vDown, bool passwords)
    {
        const uint8_t ca = ce.m_access;
        const uint8_t cv = ce.m_visibility;
        const bool plain = !passwords && !cd.HasUserEntries();
        // The locked list takes items with passwords, the other list those without. In the latter,
        // an item without user entries gets no row if its pair equals the one passed down and both
        // values are below 2: 1,1 under 1,1 is left out, while 2,1 under 2,1 is considered
        // further.
        if (lockedList != passwords || (ca == a && cv == vDown && ca < 2 && cv < 2 && plain))
            return;
        QString path = BuildPathOf(c, chain);
        // The presets of the product's own folders are no restriction.
        if (ca == 2 && cv <= 1 && plain && (PathEquals(path, home) || PathEquals(path, working)))
            return;
        rows.push_back({c, std::move(path), ca, cv});
    }
};

template <typename Pairs>
void WalkListRows(const FolderTree& tree, FolderNode* root, bool lockedList, Pairs pairs,
                  std::vector<FolderListRow>& rows)
{
    ListRowWalk<Pairs> walk{lockedList, pairs, {}, {}, rows, {}};
    if (const FolderTreeHost* host = tree.Host()) {
        walk.home = host->GetHomeDir();
        walk.working = host->GetWorkingFolder();
    }
    // The root's pair is computed too, and stored by the recompute variant, but the root gets no
    // row: Visit considers children alone.
    const AttrPair rootPair = walk.pairs(root, 1, 1);
    walk.Visit(root, rootPair.m_access, rootPair.m_visibility);
}
} // namespace

std::vector<FolderListRow> FolderTree::CollectListRows(bool lockedList, uint16_t user) const
{
    std::vector<FolderListRow> rows;
    if (!m_root)
        return rows;
    if (user == kCurrentUser)
        user = GetCurrentUser();
    // The cache serves when it holds this user throughout. Otherwise the pairs are computed on the
    // way down and not stored, so the call leaves the tree and its cache as they were.
    if (user == m_computedUser && !m_cacheMixed) {
        // The tree holds this user's pairs already.
        auto cached = [](const FolderNode* n, uint8_t, uint8_t) {
            return AttrPair{n->Data().GetEffectiveAccess(), n->Data().GetEffectiveVisibility()};
        };
        WalkListRows(*this, m_root.get(), lockedList, cached, rows);
    } else {
        auto computed = [user](const FolderNode* n, uint8_t a, uint8_t v) {
            return EffectivePairOf(n->Data(), user, a, v);
        };
        WalkListRows(*this, m_root.get(), lockedList, computed, rows);
    }
    return rows;
}

std::vector<FolderListRow> FolderTree::ComputeEffectiveAttributesWithRows(uint16_t user, bool lockedList)
{
    std::vector<FolderListRow> rows;
    if (!m_root)
        return rows;
    ScopedWaitCursor<FolderTreeHost> wait(m_host);
    auto computeAndStore = [user](FolderNode* n, uint8_t a, uint8_t v) {
        return ComputeItemPair(n->m_data, user, a, v);
    };
    // One walk computes, stores and gathers, and ends in the same state as a full
    // ComputeEffectiveAttributes for user. The id is taken as given: kCurrentUser is not resolved
    // here.
    WalkListRows(*this, m_root.get(), lockedList, computeAndStore, rows);
    m_computedUser = user;
    m_cacheMixed = false;
    Notify([this](FolderTreeObserver* o) { o->SubtreeChanged(m_root.get()); });
    return rows;
}

// --- per-user operations

namespace {
template <typename F> void ForEachInSubtree(FolderNode* item, F& f)
{
    f(item);
    for (FolderNode* c : item->Children())
        ForEachInSubtree(c, f);
}
} // namespace

void FolderTree::ReplaceUserId(FolderNode* item, uint16_t oldId, uint16_t newId)
{
    if (!item)
        item = m_root.get();
    if (!item)
        return;
    auto f = [&](FolderNode* n) { n->m_data.ReplaceUserId(oldId, newId); };
    ForEachInSubtree(item, f);
}

void FolderTree::RemapUserIds(const UserIdMap& map)
{
    if (!m_root)
        return;
    auto f = [&](FolderNode* n) { n->m_data.RemapUserIds(map); };
    ForEachInSubtree(m_root.get(), f);
    Notify([this](FolderTreeObserver* o) { o->SubtreeChanged(m_root.get()); });
}

int FolderTree::RemoveUserAttributes(FolderNode* item, uint16_t user, bool recurse)
{
    if (!item)
        item = m_root.get();
    if (!item)
        return 0;
    int changed = 0;
    auto f = [&](FolderNode* n) {
        FolderItemData& d = n->m_data;
        const AttrPair own = d.GetUserAttr(user);
        // Items with passwords keep the user's pair and are not counted. No recompute is started
        // here, so the caller has to start one when the cached effective pairs must follow.
        if ((own.m_access != 0 || own.m_visibility != 0) && !d.HasPasswords()) {
            d.ClearUser(user);
            ++changed;
        }
    };
    if (recurse)
        ForEachInSubtree(item, f);
    else
        f(item);
    if (changed)
        Notify([item](FolderTreeObserver* o) { o->SubtreeChanged(item); });
    return changed;
}

void FolderTree::CopyUserAttributes(FolderNode* item, uint16_t fromUser, uint16_t toUser)
{
    // Remembered before item is replaced by the root, because just a whole-tree copy to the
    // current user ends in a recompute; other copies are merely announced.
    const bool wholeTree = item == nullptr;
    if (!item)
        item = m_root.get();
    if (!item)
        return;
    auto f = [&](FolderNode* n) {
        FolderItemData& d = n->m_data;
        const AttrPair from = d.GetUserAttr(fromUser);
        // The pair is replaced, not merged: 2,0 copied over 0,3 gives 2,0. Equal pairs are not
        // written.
        if (from != d.GetUserAttr(toUser))
            d.SetUserAttr(toUser, from.m_access, from.m_visibility);
    };
    ForEachInSubtree(item, f);
    if (wholeTree && toUser == GetCurrentUser())
        ComputeEffectiveAttributes(nullptr, toUser, 0, 0);
    else
        Notify([item](FolderTreeObserver* o) { o->SubtreeChanged(item); });
}

// --- presets

void FolderTree::ApplySystemPresets()
{
    struct Preset {
        QString path;
        uint8_t access;
        uint8_t visibility;
    };
    const QString profile = m_fs.GetSpecialFolderPath(CSIDL_PROFILE);
    // For a profile "C:\Users\Name" this is "C:\Users", the folder that holds the profiles.
    const QString profileParent = profile.isEmpty() ? QString() : RemoveOneTrailingSep(StripFileName(profile));
    const Preset presets[] = {
        {m_fs.GetWindowsDirectory(), 1, 1},
        {m_fs.GetSystemDirectory(), 1, 1},
        {m_host ? m_host->GetHomeDir() : QString(), 2, 1},
        {m_host ? m_host->GetWorkingFolder() : QString(), 2, 1},
        {m_fs.GetSpecialFolderPath(CSIDL_COMMON_APPDATA), 1, 1},
        {m_fs.GetSpecialFolderPath(CSIDL_APPDATA), 1, 1},
        {m_fs.GetSpecialFolderPath(CSIDL_PROGRAM_FILES), 1, 1},
        {m_fs.GetSpecialFolderPath(CSIDL_PROGRAM_FILESX86), 1, 1},
        {m_fs.GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY), 1, 1},
        {profile, 1, 1},
        {profileParent, 1, 1},
    };
    for (const Preset& p : presets)
        if (!p.path.isEmpty())
            SetPresetByPath(p.path, p.access, p.visibility);
}

bool FolderTree::SetPresetByPath(const QString& path, uint8_t access, uint8_t visibility)
{
    // The lookup creates the items down to the folder, so a preset can lie in a level that was not
    // expanded yet. False means that the path led to no item.
    FolderNode* item = FindItemByPath(path, true);
    if (!item)
        return false;
    item->m_data.SetPresetAttr(access, visibility);
    NotifyItemChanged(item);
    return true;
}

// --- passwords

namespace {
void ExportChildren(const FolderTree& tree, const FolderNode* item, FolderPwExportList& out)
{
    // Works on the children, so the item the export starts from gets no record itself.
    for (const FolderNode* c : item->Children()) {
        const FolderItemData& d = c->Data();
        if (d.HasPasswords() || d.GetLegacyLock() != 0) {
            auto record = std::make_unique<FOLDER_PW_ITEM_WITH_PATH>();
            // An item with just a legacy lock leaves m_pwList as constructed. The copy is separate
            // from the item's set and is wiped with its record.
            if (const FolderPwList* set = d.GetPwList())
                record->m_pwList = *set;
            record->m_legacyLock = d.GetLegacyLock();
            record->m_path = tree.GetItemPath(c);
            out.push_back(std::move(record));
        }
        ExportChildren(tree, c, out);
    }
}

void CollectUsers(const FolderNode* item, const UserList& userList, std::vector<const UserRecord*>& users, size_t count)
{
    // The vector is indexed by user id: an entry for id 1 fills users[1], and id 3 in a list of 3
    // users is skipped. Slots of users without entries are left as they were.
    for (const AttrUserEntry& e : item->Data().GetUserEntries())
        if (e.m_userId < count)
            users[e.m_userId] = userList.FindUser(e.m_userId);
    for (const FolderNode* c : item->Children())
        CollectUsers(c, userList, users, count);
}
} // namespace

void FolderTree::ExportPasswordSets(FolderPwExportList& out, FolderNode* start) const
{
    if (!start)
        start = m_root.get();
    if (start)
        ExportChildren(*this, start, out);
}

void FolderTree::PromoteChildren(FolderNode* item)
{
    for (FolderNode* c : item->Children()) {
        FolderItemData& d = c->m_data;
        const FolderPwList* set = d.GetPwList();
        // The item gets one entry, which makes HasPasswords true, while the legacy value stays. A
        // second run finds that entry and changes nothing. As in the export, the starting item
        // itself is left out.
        if (d.GetLegacyLock() != 0 && (!set || set->GetCount() == 0))
            d.EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER, FolderPwHash{}, QStringView());
        PromoteChildren(c);
    }
}

void FolderTree::PromoteLegacyLocks(FolderNode* start)
{
    if (!start)
        start = m_root.get();
    if (!start)
        return;
    PromoteChildren(start);
    Notify([start](FolderTreeObserver* o) { o->SubtreeChanged(start); });
}

void FolderTree::CollectUsersWithAttributes(const UserList& userList, std::vector<const UserRecord*>& users,
                                            FolderNode* start) const
{
    if (!start)
        start = m_root.get();
    if (!start)
        return;
    // A negative count becomes 0, because the cast to size_t would make it huge. The vector is
    // grown but not cut, so marks from an earlier call remain.
    const size_t count = size_t(std::max(userList.GetUserCount(), 0));
    if (users.size() < count)
        users.resize(count, nullptr);
    CollectUsers(start, userList, users, count);
}
