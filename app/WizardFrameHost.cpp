/*
 * Forwards the wizard's queries and commands to the application's current main frame, or to its
 * folder view. The frame is looked up again on each call rather than cached, so most calls fall
 * back to a default or do nothing while it is absent.
 */
#include "app/WizardFrameHost.h"

#include "app/MainFrame.h"
#include "controls/WinApp.h"
#include "dialogs/ProtectionWizardDlg.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "views/AdminViewFolders.h"

CMainFrame* WizardFrameHost::Frame() const
{
    return qobject_cast<CMainFrame*>(m_app.GetMainWnd());
}

CAdminViewFolders* WizardFrameHost::FolderView() const
{
    CMainFrame* frame = Frame();
    return frame ? frame->GetFolderTreeView() : nullptr;
}

bool WizardFrameHost::IsReady() const
{
    CMainFrame* frame = Frame();
    return frame && frame->Attrs();
}

// Dereferences both pointers unchecked, so IsReady() must hold at the time of the call.
AttrCommands& WizardFrameHost::Attrs()
{
    return *Frame()->Attrs();
}

FolderNode* WizardFrameHost::GetSelectedItem() const
{
    // An existing view's answer is final, even if null; the tree's root stands in only when there
    // is no view.
    if (CAdminViewFolders* view = FolderView())
        return view->GetSelectedItem();
    CMainFrame* frame = Frame();
    return frame && frame->Settings() ? frame->Settings()->m_tree.GetRootItem() : nullptr;
}

bool WizardFrameHost::EndLabelEditIfActive()
{
    CAdminViewFolders* view = FolderView();
    if (!view || !view->IsLabelEditing())
        return false;
    // The typed name is kept: the rename runs.
    view->EndLabelEditIfActive();
    // True says an edit was open, not that the rename succeeded.
    return true;
}

QString WizardFrameHost::GetUserNameById(uint16_t id) const
{
    QString name;
    if (CMainFrame* frame = Frame())
        frame->GetUserNameById(id, name, 65);
    return name;
}

ViewMode WizardFrameHost::GetViewMode() const
{
    CMainFrame* frame = Frame();
    return frame ? frame->ViewMode() : CMainFrame::FolderTreeView;
}

void WizardFrameHost::SwitchView(ViewMode mode)
{
    if (CMainFrame* frame = Frame())
        frame->SwitchView(mode);
}

void WizardFrameHost::RunIdleLoop()
{
    m_app.RunIdleLoop();
}

QtProtectionWizard MakeProgramWizard(WizardFrameHost& host)
{
    // Both lambdas keep a reference to host, so it must outlive the wizard.
    return QtProtectionWizard([&host]() -> WizardHost* { return host.IsReady() ? &host : nullptr; },
                              [&host]() -> QWidget* { return host.Frame(); });
}
