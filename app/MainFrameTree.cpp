// The main frame's folder-tree commands: the network locations, which act on
// the folder tree's own selection whatever view is shown.
#include "app/MainFrame.h"

#include "platform/Resource.h"
#include "views/AdminViewFolders.h"

void CMainFrame::InitTreeCommands()
{
    AddCommand(ID_ADD_NETWORK_LOCATION, [this] {
        if (CAdminViewFolders* view = FolderView())
            view->AddNetworkLocation();
    });
    AddUpdate(ID_ADD_NETWORK_LOCATION, [](CCmdUI& ui) { ui.Enable(true); });
    AddCommand(ID_REMOVE_NETWORK_LOCATION, [this] {
        if (CAdminViewFolders* view = FolderView())
            view->RemoveNetworkLocation();
    });
    AddUpdate(ID_REMOVE_NETWORK_LOCATION, [this](CCmdUI& ui) {
        CAdminViewFolders* view = FolderView();
        ui.Enable(view && view->IsNetworkLocationSelected());
    });
}

CAdminViewFolders* CMainFrame::FolderView() const
{
    return qobject_cast<CAdminViewFolders*>(GetView(FolderTreeView));
}
