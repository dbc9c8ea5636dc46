#include "controls/CheckListCtrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int kStateRole = Qt::UserRole + 1;
constexpr int kStateSlot = CCheckListCtrl::kStateImageSize + 4;

// Draws the state image in a slot before the text, as a list view does
// once it has a state image list.
class StateDelegate final : public QStyledItemDelegate {
public:
    explicit StateDelegate(CCheckListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const CImageList* images = m_list->GetStateImageList();
        if (!images) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int state = index.data(kStateRole).toInt();
        if (state > 0 && state <= images->GetImageCount()) {
            const QRect slot = m_list->StateIconRect(index.row());
            painter->drawPixmap(slot.topLeft(), images->Image(state - 1));
        }
        QStyleOptionViewItem rest(option);
        rest.rect.setLeft(option.rect.left() + kStateSlot);
        QStyledItemDelegate::paint(painter, rest, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (m_list->GetStateImageList())
            size = QSize(size.width() + kStateSlot, std::max(size.height(), CCheckListCtrl::kStateImageSize + 2));
        return size;
    }

private:
    CCheckListCtrl* m_list;
};
} // namespace

CCheckListCtrl::CCheckListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new StateDelegate(this));
}

CCheckListCtrl::~CCheckListCtrl() = default;

void CCheckListCtrl::Init(int bitmapId, const QColor& maskColour, bool colour32)
{
    if (bitmapId == 0)
        return;
    m_stateImages = std::make_unique<CImageList>();
    LoadBitmapImageList(m_stateImages.get(), bitmapId, colour32 ? QColor(255, 0, 255) : maskColour, kStateImageSize,
                        kStateImageSize);
    setColumnWidth(0, viewport()->rect().right() + 100);
    viewport()->update();
}

int CCheckListCtrl::AddItem(const QString& text)
{
    auto* item = new QTreeWidgetItem(this, QStringList{text});
    item->setData(0, kStateRole, 0);
    return indexOfTopLevelItem(item);
}

QString CCheckListCtrl::GetItemText(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(0) : QString();
}

int CCheckListCtrl::GetStateIndex(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kStateRole).toInt() : 0;
}

void CCheckListCtrl::SetStateIndex(int row, int index)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setData(0, kStateRole, index);
}

int CCheckListCtrl::GetCheck(int row) const
{
    switch (GetStateIndex(row)) {
    case 2:
    case 3:
    case 4:
        return Partial;
    case 5:
        return Checked;
    default:
        return Unchecked;
    }
}

void CCheckListCtrl::SetCheck(int row, int state)
{
    int index = 0;
    switch (state) {
    case Unchecked:
        index = 1;
        break;
    case Checked:
        index = 5;
        break;
    case Partial:
        switch (QueryPartialState(row)) {
        case 0:
            index = 2;
            break;
        case 1:
            index = 4;
            break;
        case 2:
            index = 3;
            break;
        default:
            index = 0;
            break;
        }
        break;
    default:
        break;
    }
    SetStateIndex(row, index);
}

int CCheckListCtrl::SetAllChecks(int state)
{
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row)
        SetCheck(row, state);
    return count;
}

void CCheckListCtrl::ToggleCheck(int row)
{
    switch (GetCheck(row)) {
    case Unchecked:
        SetCheck(row, Checked);
        break;
    case Checked:
        SetCheck(row, Partial);
        break;
    default:
        SetCheck(row, Unchecked);
        break;
    }
}

int CCheckListCtrl::QueryPartialState(int row)
{
    CHECKLIST_NOTIFY info;
    info.hwndFrom = this;
    info.idFrom = GetDlgItemId(this);
    info.item = row;
    Q_EMIT QueryPartialStateRequested(&info);
    return info.result;
}

QRect CCheckListCtrl::StateIconRect(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item || !m_stateImages)
        return {};
    const QRect rowRect = visualItemRect(item);
    return QRect(rowRect.left() + 2, rowRect.top() + (rowRect.height() - kStateImageSize) / 2, kStateImageSize,
                 kStateImageSize);
}

bool CCheckListCtrl::ToggleAt(const QPoint& pos)
{
    QTreeWidgetItem* item = itemAt(pos);
    if (!item)
        return false;
    const int row = indexOfTopLevelItem(item);
    if (!StateIconRect(row).contains(pos))
        return false;
    setCurrentItem(item);
    setFocus(Qt::MouseFocusReason);
    ToggleCheck(row);
    viewport()->update();
    return true;
}

void CCheckListCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ToggleAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CCheckListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && ToggleAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CCheckListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (QTreeWidgetItem* item = currentItem()) {
            ToggleCheck(indexOfTopLevelItem(item));
            viewport()->update();
        }
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
