#pragma once
// The filter list as a Qt table model: one row per filter, the eight texts
// as columns in the order of the filters view (Name, then the lists and the
// comment). Column 0 shows the row's state image (the displayed access) and
// the filter icon; its name is edited in place. The rows are the
// FilterList's own; the list's change reports become Qt's signals.
#include "model/FilterList.h"

#include <QAbstractTableModel>
#include <QPixmap>

#include <array>

class FilterListModel final : public QAbstractTableModel, private FilterListObserver {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterListModel)
public:
    // The view's columns, left to right: the filter's texts in their own
    // order.
    enum Column {
        ColName = FC_Name,
        ColApplyToFiles = FC_ApplyToFiles,
        ColExcludeFiles = FC_ExcludeFiles,
        ColApplyToFolders = FC_ApplyToFolders,
        ColExcludeFolders = FC_ExcludeFolders,
        ColApplyToPrograms = FC_ApplyToPrograms,
        ColExcludePrograms = FC_ExcludePrograms,
        ColComment = FC_Comment,
        ColCount = FC_Count
    };
    enum Role {
        // The displayed access (0 none, 1 full, 2 read-only, 3 no access).
        AccessRole = Qt::UserRole + 1,
        // The row's FilterItemData*.
        ItemDataRole,
    };
    // The longest name the loader keeps.
    static constexpr int kMaxNameLength = 259;

    explicit FilterListModel(FilterList& filters, QObject* parent = nullptr);
    ~FilterListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A name of column 0; an empty name is refused (the filter would not
    // survive a save), a longer one is cut to kMaxNameLength.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    FilterList& Filters() const { return m_filters; }
    // The language text of a column's header.
    static int HeaderTextId(int column);
    // The picture of column 0: the state image of access beside the icon.
    QPixmap Decoration(int access) const;

Q_SIGNALS:
    // A name typed in place was taken.
    void RowRenamed(int row);

private:
    // FilterListObserver
    void BeginReset() override;
    void EndReset() override;
    void BeginInsertRows(int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(int first, int last) override;
    void EndRemoveRows() override;
    void BeginMoveRow(int from, int to) override;
    void EndMoveRow() override;
    void RowsChanged(int first, int last) override;

    FilterList& m_filters;
    // Decorations by displayed access, made once.
    mutable std::array<QPixmap, 4> m_decorations;
};
