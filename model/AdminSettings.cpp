#include "model/AdminSettings.h"

#include "model/FolderRowList.h"

void AdminSettings::SelectUser(uint16_t id, ViewMode viewMode)
{
    m_computedOnce = true;
    m_users.SetCurrentUser(id);
    // The shown list's rows come from the walk that computes the pairs.
    std::vector<FolderListRow> rows;
    if (ListShown(viewMode))
        rows = m_tree.ComputeEffectiveAttributesWithRows(id, viewMode == LockedView);
    else
        m_tree.ComputeEffectiveAttributes(nullptr, id, 1, 1);
    m_filters.RefreshAllRows(id);
    FillListViews(m_tree, viewMode, rows);
}
