#include "model/FolderRowList.h"

#include "model/FolderTree.h"

namespace {
FolderRowList* g_lists[2] = {nullptr, nullptr};
} // namespace

FolderRowList::FolderRowList()
{
    for (FolderRowList*& slot : g_lists)
        if (!slot) {
            slot = this;
            break;
        }
}

FolderRowList::~FolderRowList()
{
    for (FolderRowList*& slot : g_lists)
        if (slot == this)
            slot = nullptr;
}

FolderRowList* FolderRowList::LockedList()
{
    return g_lists[0];
}

FolderRowList* FolderRowList::RestrictedList()
{
    return g_lists[1];
}

void RefreshListViews(const FolderTree& tree, int viewMode, uint16_t user)
{
    // The rows are gathered only for a list that shows them.
    FillListViews(tree, viewMode,
                  ListShown(viewMode) ? tree.CollectListRows(viewMode == 0, user) : std::vector<FolderListRow>());
}

bool ListShown(int viewMode)
{
    return (viewMode == 0 || viewMode == 1) && g_lists[viewMode];
}

void ClearListViews(int viewMode)
{
    if (viewMode != 0 && viewMode != 1)
        return;
    for (FolderRowList* list : g_lists)
        if (list)
            list->ClearRows();
}

void FillListViews(const FolderTree& tree, int viewMode, const std::vector<FolderListRow>& rows)
{
    ClearListViews(viewMode);
    if (!tree.GetRootItem() || !ListShown(viewMode))
        return;
    FolderRowList* shown = g_lists[viewMode];
    for (const FolderListRow& row : rows)
        shown->AddRow(row.m_item, row.m_path, row.m_access, row.m_visibility, &row.m_item->Data());
    shown->AddSummaryRow();
}
