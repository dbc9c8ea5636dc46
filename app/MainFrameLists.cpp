// The main frame's side of the locked-folders and restricted lists: the
// views it makes for their two modes.
#include "app/MainFrame.h"

#include "app/FolderFrameHost.h"
#include "model/AdminSettings.h"
#include "views/AdminViewLocked.h"

CView* CMainFrame::MakeListView(::ViewMode mode)
{
    return new CAdminViewLocked(m_settings->m_tree, m_folderHost->Lists(), mode);
}
