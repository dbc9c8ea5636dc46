#include "app/WizardFrameHost.h"

#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "dialogs/ProtectionWizardDlg.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "views/AdminViewFolders.h"

namespace {
CAdminViewFolders* FolderView()
{
    CMainFrame* frame = CMainFrame::Get();
    return frame ? qobject_cast<CAdminViewFolders*>(frame->GetView(CMainFrame::FolderTreeView)) : nullptr;
}
} // namespace

bool WizardFrameHost::IsReady()
{
    CMainFrame* frame = CMainFrame::Get();
    return frame && frame->Attrs();
}

AttrCommands& WizardFrameHost::Attrs()
{
    return *CMainFrame::Get()->Attrs();
}

FolderNode* WizardFrameHost::GetSelectedItem() const
{
    if (CAdminViewFolders* view = FolderView())
        return view->GetSelectedItem();
    CMainFrame* frame = CMainFrame::Get();
    return frame && frame->Settings() ? frame->Settings()->m_tree.GetRootItem() : nullptr;
}

bool WizardFrameHost::EndLabelEditIfActive()
{
    CAdminViewFolders* view = FolderView();
    if (!view || !view->IsLabelEditing())
        return false;
    // The typed name is kept: the rename runs.
    view->EndLabelEditIfActive();
    return true;
}

QString WizardFrameHost::GetUserNameById(uint16_t id) const
{
    QString name;
    if (CMainFrame* frame = CMainFrame::Get())
        frame->GetUserNameById(id, name, 65);
    return name;
}

int WizardFrameHost::GetViewMode() const
{
    CMainFrame* frame = CMainFrame::Get();
    return frame ? frame->ViewMode() : CMainFrame::FolderTreeView;
}

void WizardFrameHost::SwitchView(int mode)
{
    if (CMainFrame* frame = CMainFrame::Get())
        frame->SwitchView(mode);
}

void WizardFrameHost::RunIdleLoop()
{
    if (CAdminApp* app = CAdminApp::Get())
        app->RunIdleLoop();
}

QtProtectionWizard MakeProgramWizard(WizardFrameHost& host)
{
    return QtProtectionWizard([&host]() -> WizardHost* { return WizardFrameHost::IsReady() ? &host : nullptr; },
                              []() -> QWidget* { return CMainFrame::Get(); });
}
