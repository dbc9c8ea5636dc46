#pragma once
// The locked-folders list (view mode LockedView) and the list of restricted
// folders and files (RestrictedView): two instances of one view, each told
// its mode by the one who makes it. Each shows
// one row per listed item of the folder tree and a summary row, drawn by
// CHTMLListCtrl. The links of a row select its item in the folder tree, open
// the protection wizard on one password or on the item's restrictions, or
// add a password; a right click shows the folder tree's menu for the item.
//
// The rows are filled by the folder tree's list refresh (FolderRowList).
// The view observes the tree, so that no row outlives its item: a reset
// empties the list, a removal drops the rows of the removed subtree, and
// the end of a refresh fills the shown list again.
#include "controls/HTMLListCtrl.h"
#include "controls/View.h"
#include "controls/WindowHelpers.h"
#include "model/AttrCommands.h"
#include "model/FolderRowList.h"
#include "model/FolderTree.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>

#include <cstdint>

class CCmdTarget;
class CCmdUI;

// What the lists need of the main frame and of the folder tree view, one
// role each.

// The main frame's state that the rows show: its view mode, its current
// user and its user list.
class ListFrameState {
public:
    virtual ~ListFrameState() = default;
    virtual ViewMode GetViewMode() const = 0;
    virtual uint16_t GetCurrentUser() const = 0;
    virtual int GetUserCount() const = 0;
    virtual QString GetUserNameById(uint16_t id) const = 0;
};

// The folder tree view, whose items the rows stand for.
class ListTreeView {
public:
    virtual ~ListTreeView() = default;
    // The view's client size (a hidden list starts at it).
    virtual QSize GetFolderViewSize() const = 0;
    virtual FolderNode* GetSelectedItem() const = 0;
    // With switchToTree the main frame shows the folder tree first.
    virtual void SelectItem(FolderNode* item, bool switchToTree) = 0;
    virtual void SelectFirstTopItem() = 0;
    virtual void LockItem(FolderNode* item, int slot, unsigned mask) = 0;
    // user kCurrentUser: the current user.
    virtual void RestrictItem(FolderNode* item, uint16_t user) = 0;
    // The folder tree's menu of its selected item at a screen point; the
    // chosen command, 0 for none.
    virtual int TrackItemMenu(QWidget* owner, const QPoint& globalPos) = 0;
    // The folder tree view's value commands, for the main frame's selection.
    virtual void UpdateAttributeCommand(CCmdUI& ui) = 0;
    virtual void SetAttribute(AttrCommandArgs args) = 0;
};

// Where the lists' commands go: the main frame's command routing and the
// folder tree view's, and the main frame's drop of names.
class ListCommandRoute {
public:
    virtual ~ListCommandRoute() = default;
    // The main frame's own command handlers, without its views (a list is
    // one of them): asked with OnUpdateCmdUI and OnCommand by command id.
    virtual CCmdTarget& FrameCommands() = 0;
    // Queues a command to the folder tree view or to the main window.
    virtual void PostToFolderView(int command) = 0;
    virtual void PostToFrame(int command) = 0;
    // The dropped names (host URLs), all of them: the main frame opens the
    // protection wizard on one file or folder and refuses several.
    virtual void OnDropFile(const QList<QUrl>& urls) = 0;
};

// The three roles a list is made with.
struct LockedListHosts {
    ListFrameState& frame;
    ListTreeView& tree;
    ListCommandRoute& commands;
};

// The data of a row (also the one of the summary row) is a LockedRowData.
class CAdminViewLocked : public CView, public CHTMLListOwner, public FolderRowList, private FolderTreeObserver {
    Q_OBJECT
public:
    // Icons of the image list, in order.
    static constexpr int kIconIds[] = {250, 253, 254, 255, 256, 257, 248, 247, 246, 249, 286};
    static constexpr int kListId = 155;

    // tree and the hosts must outlive the view. mode: LockedView or
    // RestrictedView.
    CAdminViewLocked(FolderTree& tree, const LockedListHosts& hosts, ViewMode mode, QWidget* parent = nullptr);
    ~CAdminViewLocked() override;

    void OnInitialUpdate() override;
    void OnActivateView(bool activate) override;
    bool TranslateViewAccelerator(QKeyEvent* /*key*/) override { return false; }

    // FolderRowList
    void ClearRows() override;
    void AddRow(FolderNode* item, const QString& path, uint8_t access, uint8_t visibility,
                const FolderItemData* data) override;
    void AddSummaryRow() override;
    const LockedRowData* GetSelectedRowData() const override;

    // Clears the user's own values on the rows' items (each item alone) and
    // recomputes the tree for that user when any changed; how many changed.
    int RemoveUserAttributesOfRows(uint16_t user);

    // The list; null until the first initial update with a non-empty size.
    CHTMLListCtrl* List() const { return m_list; }
    const CImageList& Images() const { return m_images; }

protected:
    void OnHTMLListNotify(const HTMLLIST_NOTIFY& notify) override;
    void resizeEvent(QResizeEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // FolderTreeObserver
    void BeginReset() override;
    void BeginRemoveItems(FolderNode* parent, int first, int last) override;
    // After a reload of the settings the shown list fills itself again.
    void EndRefresh(FolderNode* item) override;

    // The selected row's data when it has a path (not the summary row).
    const LockedRowData* SelectedItemRow() const;
    void OnLink(int command);
    void OnRestrictSelected();
    void OnUpdateUnrestrictSelected(CCmdUI& ui);
    void OnUnrestrictSelected();
    // The main frame's command that "unrestrict selected" stands for here.
    int FrameUnrestrictCommand() const;
    void RunWizard(unsigned mask);

    FolderTree& m_tree;
    ListFrameState& m_frame;
    ListTreeView& m_treeView;
    ListCommandRoute& m_commands;
    CHTMLListCtrl* m_list = nullptr;
    CImageList m_images;
};
