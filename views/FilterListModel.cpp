/*
 * Presents a FilterList to Qt views without keeping rows of its own: reads go straight to the
 * list, and a typed name goes back into it through PutRow. In the other direction the list calls
 * the observer methods at the end, which pass its changes on as Qt's model signals. The begin and
 * end reports must enclose the change they describe, because views read the row count between
 * them. The only state held here is a small cache of pictures for the name column.
 */
#include "views/FilterListModel.h"

#include "controls/WindowHelpers.h"
#include "model/AttrItemData.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "views/StateIcons.h"

#include <QPainter>

namespace {
constexpr int kFilterIcon = 280;

const CImageList& FilterIcon()
{
    // Shared by all models and loaded at the first call; the load is tried again as long as the
    // list has no handle.
    static CImageList list;
    if (!list.HasHandle())
        LoadIconImageList(&list, {kFilterIcon}, 1, 16, 16);
    return list;
}
// A row shows each text on one line: the lists may hold line breaks.
QString OneLine(const QString& text)
{
    if (!text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString line = text;
    // The pair goes first so that it becomes one space: "a\r\nb" gives "a b". Replacing the single
    // characters first would give two spaces.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    return line;
}
} // namespace

// The model keeps a reference and its destructor calls the list again, so the list must outlive
// the model.
FilterListModel::FilterListModel(FilterList& filters, QObject* parent) : QAbstractTableModel(parent), m_filters(filters)
{
    m_filters.AddObserver(this);
}

FilterListModel::~FilterListModel()
{
    m_filters.RemoveObserver(this);
}

int FilterListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no rows below them.
    return parent.isValid() ? 0 : m_filters.GetRowCount();
}

int FilterListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant FilterListModel::data(const QModelIndex& index, int role) const
{
    // Rejects foreign, stale or out-of-range indexes, so that the column can be used below to
    // index the row's texts.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        if (const FilterTexts* texts = m_filters.GetRowTexts(row))
            return OneLine((*texts)[size_t(index.column())]);
        return {};
    case Qt::EditRole:
        // The editor gets the stored text, line breaks included; only the display form is
        // flattened to one line.
        if (const FilterTexts* texts = m_filters.GetRowTexts(row))
            return (*texts)[size_t(index.column())];
        return {};
    case Qt::DecorationRole:
        if (index.column() != ColName)
            return {};
        if (const FilterItemData* d = m_filters.GetRowItemData(row))
            return Decoration(d->GetEffectiveAccess());
        return {};
    case AccessRole:
        if (const FilterItemData* d = m_filters.GetRowItemData(row))
            return int(d->GetEffectiveAccess());
        return {};
    case ItemDataRole:
        // A row without item data yields a valid variant holding a null pointer, so callers must
        // test the pointer and not the variant.
        return QVariant::fromValue(static_cast<void*>(m_filters.GetRowItemData(row)));
    default:
        return {};
    }
}

QVariant FilterListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColCount)
        return {};
    if (role == Qt::DisplayRole)
        return GetLangString(HeaderTextId(section));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FilterListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == ColName)
        f |= Qt::ItemIsEditable;
    return f;
}

bool FilterListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || index.column() != ColName ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // The cut comes before the checks: a typed name of 300 characters is stored as its first 259.
    const QString name = value.toString().left(kMaxNameLength);
    // A row without a name is dropped by the next load, with its lists and
    // every user's values: such a name is not taken.
    if (name.isEmpty())
        return false;
    const FilterTexts* old = m_filters.GetRowTexts(index.row());
    if (!old)
        return false;
    // PutRow is given a whole set of texts, so the copy carries the other seven along unchanged.
    FilterTexts texts = *old;
    texts[FC_Name] = name;
    // No dataChanged is emitted here; in this class that signal comes only from RowsChanged, when
    // the list reports a change.
    m_filters.PutRow(false, index.row(), nullptr, texts);
    Q_EMIT RowRenamed(index.row());
    return true;
}

int FilterListModel::HeaderTextId(int column)
{
    static const int ids[ColCount] = {
        IDL_FILTER_NAME,           IDL_FILTER_FILES,    IDL_FILTER_EXCEPT_FILES,    IDL_FILTER_FOLDERS,
        IDL_FILTER_EXCEPT_FOLDERS, IDL_FILTER_PROGRAMS, IDL_FILTER_EXCEPT_PROGRAMS, IDL_FILTER_COMMENT};
    return column >= 0 && column < ColCount ? ids[column] : 0;
}

QPixmap FilterListModel::Decoration(int access) const
{
    // An access outside 0-3 shares the picture of access 0, which also keeps the index inside the
    // cache.
    if (access < 0 || access >= int(m_decorations.size()))
        access = 0;
    QPixmap& pm = m_decorations[size_t(access)];
    // A filled slot is never null, even if no icon could be drawn, because the transparent 32x16
    // pixmap is stored all the same. Each access is therefore painted once per model.
    if (pm.isNull()) {
        // A list view's state index n shows image n - 1: access 0 shows the
        // blank image.
        const CImageList& states = FolderTreeStateList(); // the shared state icons
        const CImageList& icon = FilterIcon();
        QPixmap made(32, 16);
        made.fill(Qt::transparent);
        QPainter painter(&made);
        if (access < states.GetImageCount())
            painter.drawPixmap(0, 0, states.Image(access));
        if (icon.GetImageCount() > 0)
            painter.drawPixmap(16, 0, icon.Image(0));
        // Painting must be finished before the pixmap is copied into the cache.
        painter.end();
        pm = made;
    }
    return pm;
}

// ---------------------------------------------------------------- observer

void FilterListModel::BeginReset()
{
    beginResetModel();
}

void FilterListModel::EndReset()
{
    endResetModel();
}

void FilterListModel::BeginInsertRows(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void FilterListModel::EndInsertRows()
{
    endInsertRows();
}

void FilterListModel::BeginRemoveRows(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void FilterListModel::EndRemoveRows()
{
    endRemoveRows();
}

// Here to is the row's final place. Moving row 1 to 3 passes 4 to Qt, since the row lands before
// the old row 4; moving row 3 to 1 passes 1. The two must differ, as Qt refuses a move onto
// itself.
void FilterListModel::BeginMoveRow(int from, int to)
{
    // Qt names the row before which the moved row lands.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
}

void FilterListModel::EndMoveRow()
{
    endMoveRows();
}

void FilterListModel::RowsChanged(int first, int last)
{
    // Drops an empty range and one that reaches past the end, for which index() would give no
    // valid corner: with 5 rows, a last of 5 is ignored.
    if (first > last || last >= rowCount())
        return;
    Q_EMIT dataChanged(index(first, 0), index(last, ColCount - 1));
}
