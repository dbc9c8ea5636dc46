#pragma once
// The rows of the locked-folders list and of the restricted list, as the
// folder tree's list refresh fills them. Each list implements FolderRowList
// and is told its mode when it is made: the locked-folders list (view mode
// LockedView) or the restricted list (RestrictedView).
//
// A row holds its tree item. A list must observe the tree (FolderTreeObserver)
// so that no row outlives its item: a reset empties the list, a removal drops
// the rows of the removed subtree. A hidden list is not refilled and keeps its
// rows until then.
#include "model/AttrItemData.h"
#include "model/ViewMode.h"

#include <QString>

#include <cstdint>
#include <vector>

class FolderItemData;
class FolderNode;
class FolderTree;
struct FolderListRow;

// The data of one row. The summary row holds the tree's root and an empty
// path.
struct LockedRowData {
    FolderNode* m_item = nullptr;
    QString m_path; // at most 259 characters
    bool IsSummary() const { return m_path.isEmpty(); }
};

class FolderRowList {
public:
    // mode is LockedView or RestrictedView. The list takes the place of its
    // mode when that place is free (a second list of a mode takes none).
    explicit FolderRowList(ViewMode mode);
    virtual ~FolderRowList();
    FolderRowList(const FolderRowList&) = delete;
    FolderRowList& operator=(const FolderRowList&) = delete;

    virtual void ClearRows() = 0;
    // One item's row; access and visibility are its effective values for
    // the current user.
    virtual void AddRow(FolderNode* item, const QString& path, uint8_t access, uint8_t visibility,
                        const FolderItemData* data) = 0;
    // Appended after all rows; selects a row.
    virtual void AddSummaryRow() = 0;
    // The selected row; null when nothing is selected.
    virtual const LockedRowData* GetSelectedRowData() const = 0;

    ViewMode Mode() const { return m_mode; }
    bool IsLockedList() const { return m_mode == LockedView; }

    // The locked-folders list and the restricted list; null when not made.
    static FolderRowList* LockedList();
    static FolderRowList* RestrictedList();

private:
    const ViewMode m_mode;
};

// The list refresh: in a list mode both lists are emptied, then the shown
// one gets the rows of the tree for user (kCurrentUser: the current user) and its
// summary row. Nothing happens in the other modes.
void RefreshListViews(const FolderTree& tree, ViewMode viewMode, uint16_t user = kCurrentUser);
// In a list mode both lists are emptied (other modes: nothing happens).
void ClearListViews(ViewMode viewMode);
// The view mode shows a list that exists.
bool ListShown(ViewMode viewMode);
// The list refresh with the rows already gathered (the shown list's rows of
// the tree for the user).
void FillListViews(const FolderTree& tree, ViewMode viewMode, const std::vector<FolderListRow>& rows);
