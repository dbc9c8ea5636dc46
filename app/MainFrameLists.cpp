// The main frame's side of the locked-folders and restricted lists: the
// views it makes for their two modes.
#include "app/MainFrame.h"

#include "app/FolderFrameHost.h"
#include "app/PlaceholderView.h"
#include "model/AdminSettings.h"
#include "views/AdminViewLocked.h"

CView* CMainFrame::MakeListView(::ViewMode mode)
{
    if (!m_settings || !m_folderHost)
        return new CPlaceholderView(
            mode == LockedView ? QStringLiteral("Locked folders") : QStringLiteral("Restricted folders and files"), 0);
    return new CAdminViewLocked(m_settings->m_tree, m_folderHost->Lists(), mode);
}
