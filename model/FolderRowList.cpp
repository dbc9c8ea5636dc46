/*
 * Keeps one registered list for each list mode and refills the shown one from the tree. A refresh
 * gathers the rows, empties both lists, then adds the rows and a summary row to the list of the
 * view mode.
 */
#include "model/FolderRowList.h"

#include "model/FolderTree.h"

namespace {
// The two lists by mode.
FolderRowList* g_lists[2] = {nullptr, nullptr};
} // namespace

FolderRowList::FolderRowList(ViewMode mode) : m_mode(mode)
{
    // IsListMode must be tested first, because the mode serves as the index into the two places.
    if (IsListMode(mode) && !g_lists[mode])
        g_lists[mode] = this;
}

FolderRowList::~FolderRowList()
{
    // A second list of the same mode was not registered and must not clear the place that the
    // first one holds.
    if (IsListMode(m_mode) && g_lists[m_mode] == this)
        g_lists[m_mode] = nullptr;
}

FolderRowList* FolderRowList::LockedList()
{
    return g_lists[LockedView];
}

FolderRowList* FolderRowList::RestrictedList()
{
    return g_lists[RestrictedView];
}

void RefreshListViews(const FolderTree& tree, ViewMode viewMode, uint16_t user)
{
    // The rows are gathered only for a list that shows them.
    FillListViews(tree, viewMode,
                  ListShown(viewMode) ? tree.CollectListRows(viewMode == LockedView, user)
                                      : std::vector<FolderListRow>());
}

bool ListShown(ViewMode viewMode)
{
    return IsListMode(viewMode) && g_lists[viewMode];
}

void ClearListViews(ViewMode viewMode)
{
    if (!IsListMode(viewMode))
        return;
    for (FolderRowList* list : g_lists)
        if (list)
            list->ClearRows();
}

void FillListViews(const FolderTree& tree, ViewMode viewMode, const std::vector<FolderListRow>& rows)
{
    ClearListViews(viewMode);
    // Without a root the lists are left empty, without even a summary row.
    if (!tree.GetRootItem() || !ListShown(viewMode))
        return;
    FolderRowList* shown = g_lists[viewMode];
    for (const FolderListRow& row : rows)
        shown->AddRow(row.m_item, row.m_path, row.m_access, row.m_visibility, &row.m_item->Data());
    shown->AddSummaryRow();
}
