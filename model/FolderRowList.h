#pragma once
// The rows of the locked-folders list and of the restricted list, as the
// folder tree's list refresh fills them. Each list implements FolderRowList;
// the first list made is the locked-folders list, the second the restricted
// list (the order in which the main frame creates them).
//
// A row holds its tree item. A list must observe the tree (FolderTreeObserver)
// so that no row outlives its item: a reset empties the list, a removal drops
// the rows of the removed subtree. A hidden list is not refilled and keeps its
// rows until then.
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
    // Takes the first free of the two list places (none when both are taken).
    FolderRowList();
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

    // The locked-folders list and the restricted list; null when not made.
    static FolderRowList* LockedList();
    static FolderRowList* RestrictedList();
};

// The list refresh: in view mode 0 or 1 both lists are emptied, then the
// shown one gets the rows of the tree for user (0xFFFF: the current user)
// and its summary row. Nothing happens in the other modes.
void RefreshListViews(const FolderTree& tree, int viewMode, uint16_t user = 0xFFFF);
// The lists of view mode 0 or 1 are emptied (other modes: nothing happens).
void ClearListViews(int viewMode);
// The view mode shows a list that exists.
bool ListShown(int viewMode);
// The list refresh with the rows already gathered (the shown list's rows of
// the tree for the user).
void FillListViews(const FolderTree& tree, int viewMode, const std::vector<FolderListRow>& rows);
