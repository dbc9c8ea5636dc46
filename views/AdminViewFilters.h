#pragma once
// The filters view (FiltersView): the ordered filter list in report form,
// one row per filter with its name, six lists and comment, the state image
// showing the access the filter gives the current user. Filters are made,
// edited, renamed, deleted, moved and reset here, and their access set for
// the current user. The rows are the settings' FilterList, shown through
// FilterListModel; the row operations that only move data are the list's,
// forwarded under their names.
#include "controls/ClipFormat.h"
#include "controls/View.h"
#include "model/AttrCommands.h"
#include "model/FilterList.h"

#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class CCmdUI;
class FilterListModel;
class IconMenu;
class QItemSelection;
class QTreeView;

// What the view asks of the main frame and the application around it. The
// defaults let everything go ahead and show nothing.
class FiltersViewHost {
public:
    virtual ~FiltersViewHost() = default;
    // Owner of the questions that belong to the main window.
    virtual const void* GetMainWnd() const { return nullptr; }
    // The client size of the folder tree view (a view without a size starts
    // at it).
    virtual QSize GetFolderViewSize() const { return {}; }
    virtual void SetModified(bool /*modified*/) {}
    // The status bar's text; a null text puts the idle prompt back.
    virtual void SetStatusText(const QString& /*text*/) {}
    // The main frame's edit accelerators while a name is edited.
    virtual void UseEditAccelerators(bool /*editing*/) {}
    // The application's idle update (command states) once.
    virtual void RunIdleUpdate() {}
    // Queues a command to the main window.
    virtual void PostToFrame(int /*command*/) {}
    // The filter-properties dialog, modal and without a parent. isNew: the
    // dialog keeps its own first texts. On OK texts get the dialog's texts
    // and the result is true.
    virtual bool EditFilterProperties(FilterTexts& /*texts*/, bool /*isNew*/) { return false; }
    // The access menu of a filter row for the current user.
    virtual void BuildAttrMenu(const FilterItemData* data, IconMenu& menu);
};

// What one filters view leaves to the next made by the same owner (the main
// frame, for the life of the program): whether the first initial update did
// the set-up, and the column widths the last close saved (0: none).
struct FiltersViewState {
    bool m_setUpDone = false;
    std::array<int, FC_Count> m_columnWidths{};
};

class CAdminViewFilters : public CView, private FilterListObserver {
    Q_OBJECT
public:
    // Hit-test flags of a right click: on the state image, the icon, the
    // label (any point right of the icon, in any column).
    static constexpr unsigned kHitNowhere = 0x1;
    static constexpr unsigned kHitOnIcon = 0x2;
    static constexpr unsigned kHitOnLabel = 0x4;
    static constexpr unsigned kHitOnStateIcon = 0x8;
    static constexpr int kColumnCount = FC_Count;

    // filters, host and state must outlive the view.
    CAdminViewFilters(FilterList& filters, FiltersViewHost& host, FiltersViewState& state, QWidget* parent = nullptr);
    ~CAdminViewFilters() override;

    // The first over its state fills the list with the built-in filters and
    // leaves the document not modified; later ones do nothing more.
    void OnInitialUpdate() override;
    void OnActivateView(bool activate) override;
    // Table 130 against the main window; nothing while a name is edited.
    bool TranslateViewAccelerator(QKeyEvent* key) override;

    // --- row operations
    int GetRowCount() const { return m_filters.GetRowCount(); }
    void DeleteAllRows() { m_filters.DeleteAllRows(); }
    int PutRow(bool insert, int index, std::unique_ptr<FilterItemData> data, const FilterTexts& texts)
    {
        return m_filters.PutRow(insert, index, std::move(data), texts);
    }
    bool GetRow(int index, FilterItemData*& data, FilterTexts& texts) const
    {
        return m_filters.GetRow(index, data, texts);
    }
    FilterItemData* GetRowItemData(int index) const { return m_filters.GetRowItemData(index); }
    void RefreshRow(int index, uint16_t user) { m_filters.RefreshRow(index, user); }
    void RefreshAllRows(uint16_t user) { m_filters.RefreshAllRows(user); }
    int RemoveUserAttributes(uint16_t user, bool refresh) { return m_filters.RemoveUserAttributes(user, refresh); }
    void CopyUserAttributes(uint16_t fromUser, uint16_t toUser) { m_filters.CopyUserAttributes(fromUser, toUser); }
    void ReplaceUserId(uint16_t oldId, uint16_t newId) { m_filters.ReplaceUserId(oldId, newId); }
    void CollectUsers(const UserList& users, std::vector<const UserRecord*>& out) const
    {
        m_filters.CollectUsers(users, out);
    }
    // The columns, then the built-in filters without values; the document
    // is modified.
    void ResetToBuiltIn();

    // --- the list
    // The selected row, -1 when none.
    int GetSelectedRow() const;
    // Makes index the one selected and current row (none for an index
    // outside the rows).
    void SelectRow(int index);
    // The row shows access (0 none, 1 full, 2 read-only, 3 no access);
    // index -1 stands for the row count.
    void SetRowStateImage(int index, uint8_t access);
    void SaveColumnWidths();
    bool CanMove(bool down) const { return m_filters.CanMove(GetSelectedRow(), down); }
    bool IsEditingLabel() const { return m_editingLabel; }
    unsigned HitFlags() const { return m_hitFlags; }
    const ClipFormat& ClipboardFormat() const { return m_clipFormat; }

    // --- commands
    // New (or Properties of the selected row) through the dialog.
    void EditFilter(bool isNew);
    void DeleteSelected(bool quiet);
    void MoveSelected(bool down);
    void SetAccessOfSelected(uint8_t value, AttrChange change);
    // The attribute setter the access commands end in (the main frame's);
    // without one they are unchecked, disabled and do nothing.
    void SetAttrs(AttrSetter* attrs) { m_attrs = attrs; }
    // In-place editing of the selected row's name.
    void RenameSelected();

    // --- mouse and menus
    // A right click at a point of the list's viewport.
    void OnRightClick(const QPoint& viewportPos);
    // The context menu at a screen point; fromMouse false: the keyboard's
    // menu key (the menu opens under the selected row's label).
    void OnContextMenu(const QPoint& globalPos, bool fromMouse);
    void OnDoubleClick();
    // Label editing, from the list.
    void OnBeginLabelEdit();
    void OnEndLabelEdit();

    QTreeView* ListCtrl() const { return m_list; }
    FilterListModel* Model() const { return m_model.get(); }
    FilterList& Filters() const { return m_filters; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // FilterListObserver: a new list selects no row.
    void EndReset() override;

    // The columns' widths: each the saved width, or a default for a width
    // of 0. Once per view.
    void CreateColumns();
    void OnSelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void OnResetFilterList();
    void OnRestrictSelected();
    void OnUnrestrictSelected();
    // The popup of the selected row's access values; the chosen command.
    int TrackAccessMenu(const QPoint& globalPos);
    int TrackFullMenu(const QPoint& globalPos);
    // The screen point under the selected row's label.
    QPoint LabelMenuPoint() const;
    void Post(int command);

    FilterList& m_filters;
    FiltersViewHost& m_host;
    FiltersViewState& m_state;
    AttrSetter* m_attrs = nullptr;
    ClipFormat m_clipFormat;
    std::unique_ptr<FilterListModel> m_model;
    QTreeView* m_list = nullptr;
    bool m_editingLabel = false;
    bool m_columnsCreated = false;
    unsigned m_hitFlags = 0;
};
