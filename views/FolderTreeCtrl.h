#pragma once
// The folder tree view's tree control: a QTreeView that lets its view put
// off the layout, so that a pass of many expansions lays out once.
#include <QStyledItemDelegate>
#include <QTreeView>

class CAdminViewFolders;

class FolderTreeCtrl final : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Expansions made after this only record themselves; the next layout
    // places them all.
    void DeferLayout() { scheduleDelayedItemsLayout(); }
    void LayoutNow() { executeDelayedItemsLayout(); }
};

// Edits an item's label only while the view's rename runs; a committed text
// goes to the view's rename, never into the model.
class FolderLabelDelegate final : public QStyledItemDelegate {
public:
    FolderLabelDelegate(CAdminViewFolders& view, QObject* parent) : QStyledItemDelegate(parent), m_view(view) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    CAdminViewFolders& m_view;
};
