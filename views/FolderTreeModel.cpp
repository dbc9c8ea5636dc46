/*
 * Shows a FolderTree to Qt views, with indexes that point directly at the tree's nodes, and turns
 * the tree's reports into model signals. When a view asks for a node's children, fetchMore lets
 * the tree fill them in while the model still claims there are none, then reports them in a single
 * insert. Two pieces of shared state steer this: m_fetching names the node being filled and hides
 * its children, and m_announcing counts signals being delivered, during which new fetches are put
 * off. As indexes hold raw node pointers, a node must not go away without a remove or reset
 * report.
 */
#include "views/FolderTreeModel.h"

#include "controls/WindowHelpers.h"
#include "views/StateIcons.h"

#include <QPainter>
#include <QPersistentModelIndex>
#include <QTimer>

namespace {
// Counts the change reports under way.
struct Announcing {
    // A count and not a flag, because reports can nest; the destructor lowers it again on every
    // way out of the scope.
    explicit Announcing(int& depth) : m_depth(depth) { ++m_depth; }
    ~Announcing() { --m_depth; }
    Announcing(const Announcing&) = delete;
    Announcing& operator=(const Announcing&) = delete;
    int& m_depth;
};

// The roles a subtree recompute announces. The text roles are absent, so listeners need not read
// names again.
const QList<int> kDisplayRoles = {Qt::DecorationRole, Qt::FontRole, FolderTreeModel::IconIndexRole,
                                  FolderTreeModel::StateImageRole};
} // namespace

FolderTreeModel::FolderTreeModel(FolderTree& tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree)
{
    m_boldFont.setBold(true);
    m_tree.AddObserver(this);
}

FolderTreeModel::~FolderTreeModel()
{
    m_tree.RemoveObserver(this);
}

// Gives an invalid index for a hidden node too. Qt reads an invalid index as the top level, so a
// caller must not take it for a place in the tree.
QModelIndex FolderTreeModel::IndexOf(FolderNode* node) const
{
    if (!node || IsHidden(node))
        return {};
    return createIndex(node->Row(), 0, node);
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid()) {
        FolderNode* root = m_tree.GetRootItem();
        return row == 0 && root ? createIndex(0, 0, root) : QModelIndex();
    }
    // Has to agree with rowCount, which reports no rows for this node during the fetch.
    FolderNode* p = NodeOf(parent);
    if (p == m_fetching)
        return {};
    FolderNode* child = p->Child(row);
    return child ? createIndex(row, 0, child) : QModelIndex();
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    FolderNode* p = NodeOf(child)->Parent();
    return p ? createIndex(p->Row(), 0, p) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_tree.GetRootItem() ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    const FolderNode* p = NodeOf(parent);
    return p == m_fetching ? 0 : p->ChildCount();
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_tree.GetRootItem() != nullptr;
    if (parent.column() != 0)
        return false;
    const FolderNode* p = NodeOf(parent);
    // The flag stands in for children not yet read, so a view can offer to expand the node before
    // any disk access.
    return p->ChildCount() > 0 || p->HasChildrenFlag();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return false;
    const FolderNode* p = NodeOf(parent);
    // The last test keeps a node that was expanded and has no children from being read again at
    // each request.
    return p->ChildCount() == 0 && p->HasChildrenFlag() && !p->IsExpandedOnce();
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    if (m_announcing > 0) {
        // Asked while a change is being reported (a listener walking the
        // model): the fetch runs once the report is over, so that no insert
        // is reported inside another change.
        QTimer::singleShot(0, this, [this, p = QPersistentModelIndex(parent)] {
            // The row may have been removed before the timer fires; the persistent index is then
            // invalid. The repeated call checks canFetchMore again, as the children may have been
            // read meanwhile.
            if (p.isValid())
                fetchMore(p);
        });
        return;
    }
    FolderNode* node = NodeOf(parent);
    if (m_fetching) {
        // Reached from within another fetch: report this one as it comes.
        m_tree.ExpandItem(node);
        return;
    }
    // The fill inserts its children one by one; the view hears of them at
    // once, so that it lays the level out once.
    m_fetching = node;
    // Inserts the tree reports for this node during the call are swallowed by BeginInsertItems and
    // only counted.
    m_tree.ExpandItem(node);
    const int n = node->ChildCount();
    // Held to the end of the method, so that a listener asking for more rows during the signals
    // below is deferred.
    Announcing announcing(m_announcing);
    if (n > 0) {
        beginInsertRows(parent, 0, n - 1);
        // Must lie between the two calls. With 3 children read, rowCount is still 0 when the
        // insert begins, as Qt expects, and 3 when it ends and views read the new rows.
        m_fetching = nullptr;
        endInsertRows();
    }
    // Still set if the fill found no children. ItemChanged ignored this node during the fetch, so
    // the signal below makes up for it.
    m_fetching = nullptr;
    // The fill may have cleared the children flag and computed the item.
    Q_EMIT dataChanged(parent, parent);
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Editable for the rename command only: the view starts no edit itself.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QPixmap FolderTreeModel::Decoration(int stateImage, int iconIndex) const
{
    if (stateImage < 0 || stateImage >= 7 || iconIndex < 0 || iconIndex >= 16)
        return {};
    // One row of 16 icons per state image: state 2 with icon 5 is slot 37. The checks above keep
    // the slot inside the 112.
    QPixmap& pm = m_decorations[size_t(stateImage * 16 + iconIndex)];
    if (pm.isNull()) {
        const CImageList& states = FolderTreeStateList();
        const CImageList& icons = FolderTreeNormalList();
        QPixmap made(32, 16);
        made.fill(Qt::transparent);
        QPainter painter(&made);
        // State 0 draws nothing, leaving the left half transparent; the icon stays at x = 16, so
        // rows line up.
        if (stateImage > 0 && stateImage < states.GetImageCount())
            painter.drawPixmap(0, 0, states.Image(stateImage));
        if (iconIndex < icons.GetImageCount())
            painter.drawPixmap(16, 0, icons.Image(iconIndex));
        painter.end();
        pm = made;
    }
    return pm;
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    FolderNode* node = NodeOf(index);
    const FolderItemData& d = node->Data();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A node with an empty name is shown with the root's text.
        return d.GetName().isEmpty() ? RootText() : d.GetName();
    case Qt::DecorationRole:
        return Decoration(FolderTree::GetItemStateImage(node), FolderTree::GetItemIconIndex(d));
    case Qt::FontRole:
        return FolderTree::IsItemBold(node) ? QVariant(m_boldFont) : QVariant();
    case IconIndexRole:
        return FolderTree::GetItemIconIndex(d);
    case StateImageRole:
        return FolderTree::GetItemStateImage(node);
    case NodeRole:
        return QVariant::fromValue(static_cast<void*>(node));
    default:
        return {};
    }
}

// --- the tree's reports

void FolderTreeModel::BeginReset()
{
    beginResetModel();
}

void FolderTreeModel::EndReset()
{
    // A reset ends the hiding before views read the tree anew; otherwise they would miss the
    // children of the node being fetched.
    m_fetching = nullptr;
    Announcing announcing(m_announcing);
    endResetModel();
}

void FolderTreeModel::BeginInsertItems(FolderNode* parent, int first, int last)
{
    if (parent && parent == m_fetching) {
        // EndInsertItems is not told the parent, so this count is how it knows that its begin was
        // swallowed. Each begin needs its matching end.
        ++m_suppressedInserts;
        return;
    }
    beginInsertRows(IndexOf(parent), first, last);
}

void FolderTreeModel::EndInsertItems()
{
    if (m_suppressedInserts > 0) {
        --m_suppressedInserts;
        return;
    }
    Announcing announcing(m_announcing);
    endInsertRows();
}

void FolderTreeModel::BeginRemoveItems(FolderNode* parent, int first, int last)
{
    beginRemoveRows(IndexOf(parent), first, last);
}

void FolderTreeModel::EndRemoveItems()
{
    Announcing announcing(m_announcing);
    endRemoveRows();
}

void FolderTreeModel::BeginReorderChildren(FolderNode* parent)
{
    const QModelIndex p = IndexOf(parent);
    // Sent before the list is gathered, because listeners may create persistent indexes in answer
    // to it, and those have to be moved as well.
    Q_EMIT layoutAboutToBeChanged({QPersistentModelIndex(p)}, QAbstractItemModel::VerticalSortHint);
    m_reorderFrom.clear();
    m_reorderNodes.clear();
    for (const QModelIndex& idx : persistentIndexList())
        if (idx.isValid() && NodeOf(idx)->Parent() == parent) {
            // The index keeps the old row while the node pointer survives the sort, so the pair
            // links the old place to the new one.
            m_reorderFrom.append(idx);
            m_reorderNodes.push_back(NodeOf(idx));
        }
}

void FolderTreeModel::EndReorderChildren(FolderNode* parent)
{
    QModelIndexList to;
    to.reserve(m_reorderFrom.size());
    // Row() now gives the sorted place: a node moved from row 0 to row 2 turns its old index (0)
    // into (2) with the same pointer. Both lists must keep the same order, as Qt pairs them by
    // position.
    for (FolderNode* node : m_reorderNodes)
        to.append(createIndex(node->Row(), 0, node));
    changePersistentIndexList(m_reorderFrom, to);
    m_reorderFrom.clear();
    m_reorderNodes.clear();
    Announcing announcing(m_announcing);
    Q_EMIT layoutChanged({QPersistentModelIndex(IndexOf(parent))}, QAbstractItemModel::VerticalSortHint);
}

void FolderTreeModel::ItemChanged(FolderNode* item)
{
    if (item == m_fetching || IsHidden(item))
        return; // reported when the fetch ends
    const QModelIndex idx = IndexOf(item);
    Announcing announcing(m_announcing);
    if (idx.isValid())
        Q_EMIT dataChanged(idx, idx);
}

void FolderTreeModel::SubtreeChanged(FolderNode* item)
{
    if (item == m_fetching || IsHidden(item))
        return;
    const QModelIndex idx = IndexOf(item);
    if (!idx.isValid())
        return;
    Announcing announcing(m_announcing);
    Q_EMIT dataChanged(idx, idx, kDisplayRoles);
    // Without loaded children there is no row below to repaint.
    if (item->ChildCount() > 0)
        Q_EMIT subtreeChanged(idx);
}
