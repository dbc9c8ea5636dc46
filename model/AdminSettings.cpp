#include "model/AdminSettings.h"

#include "model/FolderRowList.h"

void AdminSettings::SelectUser(uint16_t id, int viewMode)
{
    m_computedOnce = true;
    m_users.SetCurrentUser(id);
    if (ListShown(viewMode)) {
        const std::vector<FolderListRow> rows = m_tree.ComputeEffectiveAttributesWithRows(id, viewMode == 0);
        m_filters.RefreshAllRows(id);
        FillListViews(m_tree, viewMode, rows);
    } else {
        m_tree.ComputeEffectiveAttributes(nullptr, id, 1, 1);
        m_filters.RefreshAllRows(id);
        ClearListViews(viewMode);
    }
}
