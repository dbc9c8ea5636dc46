#pragma once
// The locked-folders list (view mode 0) and the list of restricted folders
// and files (view mode 1): two instances of one view, told apart by the
// order in which they were made (the locked-folders list first). Each shows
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

class CCmdUI;

// What the lists need of the folder tree view and the main frame.
class LockedListHost {
public:
    virtual ~LockedListHost() = default;
    // The main frame's view mode and current user, and its user list.
    virtual int GetViewMode() const = 0;
    virtual uint16_t GetCurrentUser() const = 0;
    virtual int GetUserCount() const = 0;
    virtual QString GetUserNameById(uint16_t id) const = 0;
    // The client size of the folder tree view (a hidden list starts at it).
    virtual QSize GetFolderViewSize() const = 0;

    // The folder tree view.
    virtual FolderNode* GetSelectedItem() const = 0;
    // With switchToTree the main frame shows the folder tree first.
    virtual void SelectItem(FolderNode* item, bool switchToTree) = 0;
    virtual void SelectFirstTopItem() = 0;
    virtual void LockItem(FolderNode* item, int slot, unsigned mask) = 0;
    // user -1: the current user.
    virtual void RestrictItem(FolderNode* item, int user) = 0;
    // The folder tree's menu of its selected item at a screen point; the
    // chosen command, 0 for none.
    virtual int TrackItemMenu(QWidget* owner, const QPoint& globalPos) = 0;
    // The folder tree view's value commands, for the main frame's selection.
    virtual void UpdateAttributeCommand(CCmdUI& ui) = 0;
    virtual void SetAttribute(AttrCommandArgs args) = 0;
    // Queues a command to the folder tree view or to the main window.
    virtual void PostToFolderView(int command) = 0;
    virtual void PostToFrame(int command) = 0;

    // The main frame's handlers of "remove the folder's passwords" and
    // "unrestrict the item".
    virtual void OnUpdateRemovePasswords(CCmdUI& ui) = 0;
    virtual void OnRemovePasswords() = 0;
    virtual void OnUpdateUnrestrict(CCmdUI& ui) = 0;
    virtual void OnUnrestrict() = 0;
    // The dropped names (host URLs), all of them: the main frame opens the
    // protection wizard on one file or folder and refuses several.
    virtual void OnDropFile(const QList<QUrl>& urls) = 0;
};

// The data of a row (also the one of the summary row) is a LockedRowData.
class CAdminViewLocked : public CView, public CHTMLListOwner, public FolderRowList, private FolderTreeObserver {
    Q_OBJECT
public:
    // Icons of the image list, in order.
    static constexpr int kIconIds[] = {250, 253, 254, 255, 256, 257, 248, 247, 246, 249, 286};
    static constexpr int kListId = 155;

    // tree and host must outlive the view.
    CAdminViewLocked(FolderTree& tree, LockedListHost& host, QWidget* parent = nullptr);
    ~CAdminViewLocked() override;

    // The first instance made is the locked-folders list.
    bool IsLockedList() const { return FolderRowList::LockedList() == this; }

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
    void RunWizard(unsigned mask);

    FolderTree& m_tree;
    LockedListHost& m_host;
    CHTMLListCtrl* m_list = nullptr;
    CImageList m_images;
};
