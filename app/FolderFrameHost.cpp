#include "app/FolderFrameHost.h"

#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "model/AdminSettings.h"
#include "model/FolderRowList.h"
#include "platform/MessagePump.h"

int FolderFrameHost::GetViewMode() const
{
    return m_frame.ViewMode();
}

void FolderFrameHost::SwitchView(int mode)
{
    m_frame.SwitchView(mode);
}

void FolderFrameHost::CreateViews()
{
    m_frame.CreateViews();
}

void FolderFrameHost::PostCommand(int id)
{
    ::PostCommand(&m_frame, id);
}

void FolderFrameHost::SetStatusText(const QString& text)
{
    // An empty text is the idle prompt.
    if (CAdminApp* app = CAdminApp::Get())
        app->SetStatusText(text.isEmpty() ? QString() : text);
}

const void* FolderFrameHost::GetMainWnd() const
{
    return &m_frame;
}

const void* FolderFrameHost::GetViewWnd() const
{
    return m_frame.GetView(CMainFrame::FolderTreeView);
}

int FolderFrameHost::GetUserCount() const
{
    return m_frame.GetUserCount();
}

void FolderFrameHost::SetModified(bool modified)
{
    m_frame.SetModified(modified);
}

void FolderFrameHost::RefreshListViews()
{
    if (AdminSettings* settings = m_frame.Settings())
        ::RefreshListViews(settings->m_tree, m_frame.ViewMode(), 0xFFFF);
}

void FolderFrameHost::SelectItem(FolderNode* item, bool switchToTree)
{
    if (auto* view = qobject_cast<CAdminViewFolders*>(m_frame.GetView(CMainFrame::FolderTreeView)))
        view->SelectItem(item, switchToTree);
    else if (switchToTree)
        m_frame.SwitchView(CMainFrame::FolderTreeView);
}

bool FolderFrameHost::ShowUsbNotice(const void* owner)
{
    CAdminApp* app = CAdminApp::Get();
    return app && app->ShowUsbNotice(owner);
}
