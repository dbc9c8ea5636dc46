#pragma once
// The folder tree as a Qt item model: one column, the root as the only
// top-level row, each index's internal pointer the FolderNode itself. Nothing
// is copied per node. The tree's change reports become Qt's signals; a
// recompute of a subtree is the item's dataChanged and one subtreeChanged:
// a view repaints what it shows of the subtree, so no row below needs a
// range of its own (a view looks each range's rows up one by one).
//
// data(), hasChildren() and flags() read the node only: no path is built and
// the disk is never asked. Children are read from the disk on demand through
// canFetchMore()/fetchMore() (FolderTree::ExpandItem).
#include "model/FolderTree.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QPixmap>

#include <array>

class FolderTreeModel final : public QAbstractItemModel, private FolderTreeObserver {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderTreeModel)
public:
    enum Role {
        // The normal image-list index (FolderTree::GetItemIconIndex).
        IconIndexRole = Qt::UserRole + 1,
        // The state image: 0 for the root, else the effective access, plus 3
        // with passwords.
        StateImageRole,
        // The FolderNode* itself.
        NodeRole,
    };

    // The root's text.
    static QString RootText() { return QStringLiteral(" Quorvanta "); }

    explicit FolderTreeModel(FolderTree& tree, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    FolderTree& Tree() const { return m_tree; }
    static FolderNode* NodeOf(const QModelIndex& index) { return static_cast<FolderNode*>(index.internalPointer()); }
    QModelIndex IndexOf(FolderNode* node) const;
    // A fetch is reading children from the disk.
    bool IsFetching() const { return m_fetching != nullptr; }

    // The picture of a row: the state image beside the icon, 32x16, made once
    // per pair.
    QPixmap Decoration(int stateImage, int iconIndex) const;

Q_SIGNALS:
    // Every row below index (at any depth) may show new data.
    void subtreeChanged(const QModelIndex& index);

private:
    // FolderTreeObserver
    void BeginReset() override;
    void EndReset() override;
    void BeginInsertItems(FolderNode* parent, int first, int last) override;
    void EndInsertItems() override;
    void BeginRemoveItems(FolderNode* parent, int first, int last) override;
    void EndRemoveItems() override;
    void BeginReorderChildren(FolderNode* parent) override;
    void EndReorderChildren(FolderNode* parent) override;
    void ItemChanged(FolderNode* item) override;
    void SubtreeChanged(FolderNode* item) override;

    bool IsHidden(const FolderNode* node) const { return m_fetching && node && node->Parent() == m_fetching; }

    FolderTree& m_tree;
    QFont m_boldFont;
    // Decorations by state image (0-6) and icon index (0-15).
    mutable std::array<QPixmap, 7 * 16> m_decorations;
    // The node whose children a fetch is reading: they are reported in one
    // insert when the fetch ends, not one by one.
    FolderNode* m_fetching = nullptr;
    int m_suppressedInserts = 0;
    // Change reports under way; a fetch asked for meanwhile is deferred.
    int m_announcing = 0;
    // Persistent indexes of a re-sorted parent's children, with their nodes.
    QModelIndexList m_reorderFrom;
    std::vector<FolderNode*> m_reorderNodes;
};
