/*
 * Shows the ordered filter list as a table and turns clicks, keys and menu choices into changes of
 * it. Input on the list control is told to the view, the view opens a menu or posts a command, and
 * the command's handler changes the FilterList and brings the row and the host up to date. The
 * selected row is not stored but asked of the selection model each time. While a name is edited,
 * m_editingLabel holds back accelerators and double clicks. The model must exist before the list
 * shows it, and the list must be deleted before the model.
 */
#include "views/AdminViewFilters.h"

#include "controls/FrameWnd.h"
#include "controls/IconMenu.h"
#include "controls/WaitCursor.h"
#include "model/AttrCommands.h"
#include "model/AttrItemData.h"
#include "platform/CmdTarget.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "views/AttrMenu.h"
#include "views/FilterListModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace {

constexpr int kListId = 1;
constexpr int TEXT_ASK_RESET = 40477;
constexpr int TEXT_ASK_DELETE = 40478;

// The name editor: at most as long as the loader keeps a name.
class FilterNameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base picks the editor by the type of the value, so it need not be a line edit; for
        // another kind the cast gives null and no length is set.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(FilterListModel::kMaxNameLength);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        // Typing replaces the whole name.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
    }
    // The decoration's place in a cell of column 0.
    QRect DecorationRect(QStyleOptionViewItem option, const QModelIndex& index, const QWidget* widget) const
    {
        // Fills the option with the cell's text, icon and flags, from which the style works out
        // the place. The option is taken by value, so the caller's copy stays as it was.
        initStyleOption(&option, index);
        const QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, widget);
    }
    QRect TextRect(QStyleOptionViewItem option, const QModelIndex& index, const QWidget* widget) const
    {
        initStyleOption(&option, index);
        const QStyle* style = widget ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
    }
};

// The report list: one selected row, full-row selection, names edited in
// place; right clicks, double clicks, the menu key and the editor's life
// are told to the view.
class FilterListCtrl final : public QTreeView {
public:
    FilterListCtrl(CAdminViewFilters& view, QWidget* parent) : QTreeView(parent), m_view(view)
    {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        // A click on the row already selected starts the name editor. Double clicks are left out
        // of the triggers because they open the properties instead.
        setEditTriggers(QAbstractItemView::SelectedClicked);
        // Room for two pictures of 16 pixels side by side. HitTest halves the decoration's width
        // to tell the state image from the icon, so both must change together.
        setIconSize(QSize(32, 16));
        // A view does not own the delegate it is given, so the parent passed here is what deletes
        // it. Delegate() casts back to this class and relies on no other delegate being set.
        setItemDelegate(new FilterNameDelegate(this));
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The selection stays visible while another window has the focus.
        QPalette pal = palette();
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        setPalette(pal);
    }

    // What a viewport point is on, and its row (-1 for none).
    unsigned HitTest(const QPoint& pos, int* row) const
    {
        const QModelIndex index = indexAt(pos);
        *row = index.isValid() ? index.row() : -1;
        if (!index.isValid())
            return CAdminViewFilters::kHitNowhere;
        if (index.column() != FilterListModel::ColName)
            return CAdminViewFilters::kHitOnLabel;
        const QRect deco = DecorationRect(index);
        // With the decoration at x 4 and 32 wide, x below 20 is the state image, 20 to 35 the
        // icon, and 36 onwards the label. The + 1 below is needed because QRect::right() is the
        // last pixel inside, 35 here.
        if (pos.x() < deco.left() + deco.width() / 2)
            return CAdminViewFilters::kHitOnStateIcon;
        if (pos.x() < deco.right() + 1)
            return CAdminViewFilters::kHitOnIcon;
        return CAdminViewFilters::kHitOnLabel;
    }
    QRect DecorationRect(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        // Supplies the view's font, icon size and direction. The rectangle has to be set by hand,
        // and it makes the result come out in viewport coordinates, the ones HitTest compares
        // with.
        initViewItemOption(&option);
        option.rect = visualRect(index);
        return Delegate()->DecorationRect(option, index, this);
    }
    QRect LabelRect(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        return Delegate()->TextRect(option, index, this);
    }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // The state is tested below rather than this result: a click on the selected row returns
        // true while the editor still waits out the double-click time. The second test keeps a
        // call made during editing from reporting the start twice.
        const bool result = QTreeView::edit(index, trigger, event);
        if (state() == EditingState && !m_view.IsEditingLabel())
            m_view.OnBeginLabelEdit();
        return result;
    }
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        QTreeView::closeEditor(editor, hint);
        // An end is told only after a start was told, so the host's edit accelerators are switched
        // on and off in pairs.
        if (m_view.IsEditingLabel())
            m_view.OnEndLabelEdit();
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        // The base class sees neither the press nor the release of the right button, so the view
        // alone decides what a right click selects. The position is relative to the viewport, as
        // OnRightClick expects.
        if (e->button() == Qt::RightButton) {
            m_view.OnRightClick(e->position().toPoint());
            e->accept();
            return;
        }
        QTreeView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::RightButton) {
            e->accept();
            return;
        }
        QTreeView::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTreeView::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton)
            m_view.OnDoubleClick();
    }
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        // A mouse's menu came with its right click already.
        if (e->reason() != QContextMenuEvent::Mouse)
            m_view.OnContextMenu(e->globalPos(), false);
        e->accept();
    }

private:
    const FilterNameDelegate* Delegate() const { return static_cast<const FilterNameDelegate*>(itemDelegate()); }
    CAdminViewFilters& m_view;
};

} // namespace

// ---------------------------------------------------------------- host defaults

void FiltersViewHost::BuildAttrMenu(const FilterItemData* data, IconMenu& menu)
{
    ::BuildAttrMenu(data, 0, &menu, AttrHalf::Access);
}

// ---------------------------------------------------------------- view

CAdminViewFilters::CAdminViewFilters(FilterList& filters, FiltersViewHost& host, FiltersViewState& state,
                                     QWidget* parent)
    : CView(parent), m_filters(filters), m_host(host), m_state(state), m_clipFormat(QStringLiteral("QV_FiltersData"))
{
    setObjectName(QStringLiteral("FiltersView"));
    m_model = std::make_unique<FilterListModel>(m_filters);
    // Undone in the destructor. The filters outlive this view and would otherwise keep a pointer
    // to it.
    m_filters.AddObserver(this);
    auto* list = new FilterListCtrl(*this, this);
    list->setObjectName(QString::number(kListId));
    list->setModel(m_model.get());
    m_list = list;
    setFocusProxy(m_list);
    // Has to follow setModel, which gives the list a new selection model; a connection made
    // earlier would hang on the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CAdminViewFilters::OnSelectionChanged);
    // A typed name goes from the editor to the model without passing a command handler, so this
    // signal is what marks the document modified.
    connect(m_model.get(), &FilterListModel::RowRenamed, this, [this](int) { m_host.SetModified(true); });

    // New, Reset and Unrestrict are always there, whatever another target
    // would say of them.
    const auto always = [](CCmdUI& ui) { ui.Enable(true); };
    AddUpdate(ID_FILTER_NEW, always);
    AddCommand(ID_FILTER_NEW, [this] { EditFilter(true); });
    AddUpdate(ID_FILTER_RENAME, [this](CCmdUI& ui) { ui.Enable(GetSelectedRow() >= 0); });
    AddCommand(ID_FILTER_RENAME, [this] { RenameSelected(); });
    AddUpdate(ID_FILTER_DELETE, [this](CCmdUI& ui) { ui.Enable(GetSelectedRow() >= 0); });
    AddCommand(ID_FILTER_DELETE, [this] { DeleteSelected(false); });
    AddUpdate(ID_FILTER_PROPERTIES, [this](CCmdUI& ui) { ui.Enable(GetSelectedRow() >= 0); });
    AddCommand(ID_FILTER_PROPERTIES, [this] { EditFilter(false); });
    AddUpdate(ID_FILTER_MOVE_UP, [this](CCmdUI& ui) { ui.Enable(CanMove(false)); });
    AddCommand(ID_FILTER_MOVE_UP, [this] { MoveSelected(false); });
    AddUpdate(ID_FILTER_MOVE_DOWN, [this](CCmdUI& ui) { ui.Enable(CanMove(true)); });
    AddCommand(ID_FILTER_MOVE_DOWN, [this] { MoveSelected(true); });
    AddUpdate(ID_FILTER_RESET, always);
    AddCommand(ID_FILTER_RESET, [this] { OnResetFilterList(); });
    AddUpdate(ID_RESTRICT_SELECTED, [this](CCmdUI& ui) { ui.Enable(GetSelectedRow() >= 0); });
    AddCommand(ID_RESTRICT_SELECTED, [this] { OnRestrictSelected(); });
    AddUpdate(ID_UNRESTRICT, always);
    AddCommand(ID_UNRESTRICT, [this] { OnUnrestrictSelected(); });
    // Filters have an access only.
    ForEachAttrCommand([this](int id, const AttrCommandArgs& c) {
        if (c.half != AttrHalf::Access)
            return;
        // With a row and a setter, the setter decides; with a row but no setter, the command is
        // unchecked and disabled. The handlers hold their own copy of c because they run later
        // than this walk.
        AddUpdate(id, [this, c](CCmdUI& ui) {
            // Without a row the state stays as the framework set it.
            FilterItemData* data = GetRowItemData(GetSelectedRow());
            if (data && m_attrs) {
                m_attrs->UpdateAttrCmdUI(&ui, data, AttrHalf::Access, c.value);
            } else if (data) {
                ui.SetCheck(0);
                ui.Enable(false);
            }
        });
        AddCommand(id, [this, c] { SetAccessOfSelected(c.value, c.change); });
    });
    // These act on visibility, which a filter does not have, so they get an update handler that
    // keeps them off and no command handler here.
    for (int id : {ID_TOGGLE_VISIBLE, ID_TOGGLE_EMPTY, ID_TOGGLE_HIDDEN}) {
        AddUpdate(id, [](CCmdUI& ui) {
            ui.SetCheck(0);
            ui.Enable(false);
        });
    }
}

CAdminViewFilters::~CAdminViewFilters()
{
    // The list goes first, so that nothing it tells on its way out reaches
    // a host or a model that is going too.
    m_list->selectionModel()->disconnect(this);
    // Left to QWidget, the child list would be deleted after the members of this class, and
    // m_model would be gone while the list still showed it. The pointer is cleared because
    // resizeEvent and OnActivateView test it.
    delete m_list;
    m_list = nullptr;
    m_filters.RemoveObserver(this);
    m_model.reset();
    // The built-in records are made again when next needed.
    m_filters.FreeBuiltInList();
}

void CAdminViewFilters::OnInitialUpdate()
{
    // The set-up runs once per state object, not once per view. A view without a size takes the
    // folder view's, unless that is empty too. ResetToBuiltIn marks the document modified, so
    // SetModified(false) has to come after it.
    if (!m_state.m_setUpDone) {
        if (rect().isEmpty()) {
            const QSize size = m_host.GetFolderViewSize();
            if (!size.isEmpty())
                resize(size);
        }
        ResetToBuiltIn();
        m_state.m_setUpDone = true;
        m_host.SetModified(false);
    }
    CView::OnInitialUpdate();
}

void CAdminViewFilters::OnActivateView(bool activate)
{
    if (activate && m_list)
        m_list->setFocus();
}

void CAdminViewFilters::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    // No layout manages the list, so each resize has to stretch it over the whole view.
    if (m_list)
        m_list->setGeometry(QRect(QPoint(0, 0), e->size()));
}

bool CAdminViewFilters::TranslateViewAccelerator(QKeyEvent* key)
{
    // False means the key was not translated here, so while a name is edited its keys can reach
    // the editor. A view without a frame answers false as well.
    if (m_editingLabel)
        return false;
    CFrameWnd* frame = GetParentFrame();
    return frame && frame->TranslateAcceleratorTable(IDR_ACCEL_FILTERS, key);
}

// ---------------------------------------------------------------- rows

void CAdminViewFilters::ResetToBuiltIn()
{
    // The columns come first, so the rows arrive in columns that already have their widths.
    CreateColumns();
    m_filters.ResetToBuiltIn();
    m_host.SetModified(true);
}

void CAdminViewFilters::EndReset()
{
    // The reset took the selection with it.
    m_host.SetStatusText(QString());
}

void CAdminViewFilters::CreateColumns()
{
    // A later reset must not undo the widths the user has dragged since.
    if (m_columnsCreated)
        return;
    m_columnsCreated = true;
    QHeaderView* header = m_list->header();
    const QFontMetrics metrics(header->font());
    // A hidden list is laid out when it shows: the list need not hear of
    // each width now (it would lay out every row at the next turn of the
    // event loop).
    const QSignalBlocker quiet(m_list->isVisible() ? nullptr : header);
    for (int column = 0; column < kColumnCount; ++column) {
        int width = m_state.m_columnWidths[size_t(column)];
        if (width <= 0) {
            // No width saved yet: wide enough for the header, the name and
            // the comment wider still.
            const QString text = m_model->headerData(column, Qt::Horizontal).toString();
            // A header text 40 pixels wide gives max(40 + 24, 90) = 90, which is then raised to
            // 200 for the name and 260 for the comment. A text of 100 pixels gives 124.
            width = std::max(metrics.horizontalAdvance(text) + 24, 90);
            if (column == FilterListModel::ColName)
                width = std::max(width, 200);
            else if (column == FilterListModel::ColComment)
                width = std::max(width, 260);
        }
        header->resizeSection(column, width);
    }
}

void CAdminViewFilters::SaveColumnWidths()
{
    // Call this while the list exists, since the sizes are read from its header. It fills the same
    // array that CreateColumns reads, where a width of 0 or less stands for none saved.
    for (int column = 0; column < kColumnCount; ++column)
        m_state.m_columnWidths[size_t(column)] = m_list->header()->sectionSize(column);
}

int CAdminViewFilters::GetSelectedRow() const
{
    const QItemSelectionModel* selection = m_list->selectionModel();
    // The current index can outlast the selection, because clearSelection leaves it in place. It
    // therefore counts only if its row is selected too; otherwise the first selected row is taken.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CAdminViewFilters::SelectRow(int index)
{
    QItemSelectionModel* selection = m_list->selectionModel();
    if (index < 0 || index >= GetRowCount()) {
        selection->clearSelection();
        return;
    }
    const QModelIndex cell = m_model->index(index, 0);
    // A hidden list is laid out when it shows, and scrolls to its current
    // row then: marking the row now need not lay out every row (the full-row
    // focus asks for the row's rectangle).
    const bool hidden = !m_list->isVisible();
    if (hidden)
        m_list->setAllColumnsShowFocus(false);
    // Makes the row current and selected in one step. If this changes the selection,
    // OnSelectionChanged runs inside the call and shows the row's comment.
    selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (hidden)
        m_list->setAllColumnsShowFocus(true);
    else
        m_list->scrollTo(cell);
}

void CAdminViewFilters::SetRowStateImage(int index, uint8_t access)
{
    if (index == -1)
        index = GetRowCount();
    // Changes the access alone: the visibility is read from the same record and written back.
    m_filters.ChangeRowData(index,
                            [access](FilterItemData& d) { d.SetEffectiveAttr(0, access, d.GetEffectiveVisibility()); });
}

void CAdminViewFilters::OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // A move from one row to another brings both parts in one call, so the bar goes straight from
    // one comment to the next without the idle prompt in between.
    if (!deselected.isEmpty() && selected.isEmpty())
        m_host.SetStatusText(QString());
    if (!selected.isEmpty()) {
        // Rows are selected whole and one at a time, so the first index is enough to tell the row.
        const FilterTexts* texts = m_filters.GetRowTexts(selected.indexes().first().row());
        const QString comment = texts ? (*texts)[FC_Comment] : QString();
        // An empty comment empties the bar; only a lost selection brings
        // the idle prompt back.
        m_host.SetStatusText(comment.isNull() ? QStringLiteral("") : comment);
    }
}

// ---------------------------------------------------------------- commands

void CAdminViewFilters::Post(int command)
{
    PostCommand(this, command);
}

void CAdminViewFilters::EditFilter(bool isNew)
{
    // Without a selected row even Properties turns into New, and the filter goes to the end: with
    // 5 rows, index is 5. New with row 2 selected passes index 2 to PutRow.
    int index = GetSelectedRow();
    if (index < 0) {
        index = GetRowCount();
        isNew = true;
    }
    FilterTexts texts;
    uint8_t access = 0;
    if (!isNew) {
        FilterItemData* data = nullptr;
        if (!GetRow(index, data, texts))
            return;
        // Read before the row is written and handed to SetRowStateImage afterwards, so that
        // editing the texts carries the current user's access over. A new filter keeps the 0.
        access = data->GetUserAttrOrDefault(m_filters.GetCurrentUser()).m_access;
    }
    // Cancel leaves here, before any row is touched.
    if (!m_host.EditFilterProperties(texts, isNew))
        return;
    std::unique_ptr<FilterItemData> data;
    if (isNew) {
        data = std::make_unique<FilterItemData>();
        data->SetUserAttr(0, 0, 0);
    }
    // The returned index replaces the old one, as the steps below need the row the filter was
    // really put in.
    index = PutRow(isNew, index, std::move(data), texts);
    SetRowStateImage(index, access);
    // The row is selected first because the rename command works on the selected row.
    if (isNew) {
        SelectRow(index);
        Post(ID_FILTER_RENAME);
    }
    m_host.SetModified(true);
}

void CAdminViewFilters::DeleteSelected(bool quiet)
{
    const int index = GetSelectedRow();
    if (index < 0)
        return;
    if (!quiet && Msg(this, MB_YESNO | MB_ICONQUESTION, TEXT_ASK_DELETE) != IDYES)
        return;
    m_filters.DeleteRow(index);
    // Selects the row that moved into the gap, or the new last one: of 5 rows, deleting row 2
    // selects 2 again, and deleting row 4 selects 3. Once the only row is deleted there is nothing
    // to select.
    if (const int count = GetRowCount(); count > 0)
        SelectRow(index >= count ? index - 1 : index);
    m_host.SetModified(true);
}

void CAdminViewFilters::RenameSelected()
{
    const int index = GetSelectedRow();
    if (index < 0)
        return;
    const QModelIndex cell = m_model->index(index, FilterListModel::ColName);
    m_list->setFocus();
    m_list->scrollTo(cell);
    // Opens the editor whatever the edit triggers are. The call ends in the list control's own
    // edit override, which reports the start through OnBeginLabelEdit.
    m_list->edit(cell);
}

void CAdminViewFilters::OnBeginLabelEdit()
{
    // Until OnEndLabelEdit clears this, the view translates no accelerators and ignores double
    // clicks.
    m_editingLabel = true;
    m_host.UseEditAccelerators(true);
}

void CAdminViewFilters::OnEndLabelEdit()
{
    // A name that was typed reached the model before this (and marked the
    // document modified there).
    m_editingLabel = false;
    m_host.UseEditAccelerators(false);
}

void CAdminViewFilters::MoveSelected(bool down)
{
    const int index = GetSelectedRow();
    // The row moves with its own item data, so every user's values go with it.
    const int to = m_filters.MoveRow(index, down);
    // A negative result means nothing moved, so the selection and the modified state stay as they
    // were.
    if (to < 0)
        return;
    RefreshRow(to, m_filters.GetCurrentUser());
    // The selection follows the filter, so repeated moves carry the same one along.
    SelectRow(to);
    m_host.SetModified(true);
}

void CAdminViewFilters::OnResetFilterList()
{
    if (Msg(this, MB_YESNO | MB_ICONEXCLAMATION, TEXT_ASK_RESET) != IDYES)
        return;
    // Made after the question, so that no busy cursor stands over the message box. It lasts to the
    // end of the function and covers the whole reset.
    CSWaitCursor wait;
    ResetToBuiltIn();
}

void CAdminViewFilters::SetAccessOfSelected(uint8_t value, AttrChange change)
{
    const int index = GetSelectedRow();
    // With no row selected the index is -1, and the code counts on a null answer for it.
    FilterItemData* data = GetRowItemData(index);
    if (!data)
        return;
    // A filter row has no tree item.
    if (m_attrs)
        m_attrs->SetAttr(nullptr, m_filters.GetCurrentUser(), data, {AttrHalf::Access, value, change});
    RefreshRow(index, m_filters.GetCurrentUser());
}

void CAdminViewFilters::OnRestrictSelected()
{
    // An id of 0 means there was no row or the menu was closed without a choice; nothing is posted
    // then.
    if (const int id = TrackAccessMenu(QCursor::pos()))
        Post(id);
}

void CAdminViewFilters::OnUnrestrictSelected()
{
    if (Msg(m_host.GetMainWnd(), MB_OKCANCEL | MB_ICONEXCLAMATION, IDL_UNRESTRICT_QUESTION) != IDOK)
        return;
    // The update handler enables this command even without a row, hence the check. The row is read
    // after the answer, so it is the one selected at that moment.
    const int index = GetSelectedRow();
    if (index < 0)
        return;
    m_filters.ChangeRowData(index, [](FilterItemData& d) { d.ClearAll(); });
    m_host.SetModified(true);
    RefreshRow(index, m_filters.GetCurrentUser());
}

// ---------------------------------------------------------------- mouse and menus

void CAdminViewFilters::OnRightClick(const QPoint& viewportPos)
{
    int row = -1;
    // Kept for OnContextMenu, which runs later and picks the menu by the part that was hit.
    m_hitFlags = static_cast<FilterListCtrl*>(m_list)->HitTest(viewportPos, &row);
    if (row >= 0)
        SelectRow(row);
    else
        m_list->selectionModel()->clearSelection(); // as a click beside the rows does
    const QPoint global = m_list->viewport()->mapToGlobal(viewportPos);
    // Queued, so that the mouse press is finished before the menu opens. With the view as context,
    // the call is dropped if the view is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, global] { OnContextMenu(global, true); }, Qt::QueuedConnection);
}

void CAdminViewFilters::OnContextMenu(const QPoint& globalPos, bool fromMouse)
{
    // Lets the command states catch up with the selection that a right click has just made.
    m_host.RunIdleUpdate();
    m_list->setFocus();
    int id = 0;
    const int index = GetSelectedRow();
    if (index < 0) {
        CSMenu menu;
        menu.CreatePopup();
        menu.AppendItem(ID_FILTER_NEW, GetLangString(IDL_MENU_FILTER_NEW));
        id = menu.Track(globalPos, this);
    } else if (fromMouse && !(m_hitFlags & kHitOnLabel)) {
        // The click was on the state image or the icon. One beside the rows cannot come here, as
        // it cleared the selection and gets the menu with New alone.
        id = TrackAccessMenu(globalPos);
    } else {
        // Reached by a click on the label or by the menu key. The key has no hit flags of its own,
        // so fromMouse is tested before they are.
        id = TrackFullMenu(fromMouse ? globalPos : LabelMenuPoint());
    }
    // Unrestrict goes by way of the main frame, the other choices to this view's own handlers.
    if (id == ID_UNRESTRICT)
        m_host.PostToFrame(id);
    else if (id != 0)
        Post(id);
    m_hitFlags = 0;
}

int CAdminViewFilters::TrackAccessMenu(const QPoint& globalPos)
{
    FilterItemData* data = GetRowItemData(GetSelectedRow());
    if (!data)
        return 0;
    IconMenu menu;
    m_host.BuildAttrMenu(data, menu);
    return menu.Track(globalPos, this);
}

int CAdminViewFilters::TrackFullMenu(const QPoint& globalPos)
{
    const FilterItemData* data = GetRowItemData(GetSelectedRow());
    // Declared before menu and so destroyed after it: the submenu lasts as long as the menu it is
    // attached to.
    IconMenu access;
    m_host.BuildAttrMenu(data, access);
    IconMenu menu;
    menu.CreatePopup();
    menu.AppendItem(ID_FILTER_PROPERTIES, GetLangString(IDL_CONTEXT_PROPERTIES));
    menu.SetDefaultByID(ID_FILTER_PROPERTIES);
    menu.AppendSubMenu(access, GetLangString(IDL_ACCESS_MENU));
    menu.AppendSeparator();
    menu.AppendItem(ID_FILTER_MOVE_UP, GetLangString(IDL_CONTEXT_MOVE_UP), CanMove(false) ? 0 : MF_GRAYED);
    menu.AppendItem(ID_FILTER_MOVE_DOWN, GetLangString(IDL_CONTEXT_MOVE_DOWN), CanMove(true) ? 0 : MF_GRAYED);
    menu.AppendSeparator();
    menu.AppendItem(ID_FILTER_NEW, GetLangString(IDL_MENU_FILTER_NEW));
    menu.AppendItem(ID_FILTER_RENAME, GetLangString(IDL_MENU_FILTER_RENAME));
    menu.AppendItem(ID_FILTER_DELETE, GetLangString(IDL_MENU_FILTER_DELETE));
    // Offered when the row holds something to clear. This test also covers a row without data.
    if (data && !data->IsEmpty())
        menu.AppendItem(ID_UNRESTRICT, GetLangString(IDL_CONTEXT_UNRESTRICT));
    return menu.Track(globalPos, this);
}

QPoint CAdminViewFilters::LabelMenuPoint() const
{
    // Needs a selected row, which OnContextMenu has made sure of; -1 would give an invalid index.
    // A label at top 20 and 16 high puts the menu at y 37 of the viewport.
    const QModelIndex cell = m_model->index(GetSelectedRow(), FilterListModel::ColName);
    const QRect label = static_cast<FilterListCtrl*>(m_list)->LabelRect(cell);
    // One pixel below the label's bottom edge.
    return m_list->viewport()->mapToGlobal(QPoint(label.left(), label.top() + label.height() + 1));
}

void CAdminViewFilters::OnDoubleClick()
{
    // The properties dialog must not open over a name that is still being edited.
    if (!m_editingLabel)
        Post(ID_FILTER_PROPERTIES);
}
