#include "app/FolderFrameHost.h"

#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "app/MainFrameHost.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "model/CAdminDoc.h"
#include "model/FolderRowList.h"
#include "platform/MessagePump.h"

#include <QUrl>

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
    m_frame.App().SetStatusText(text.isEmpty() ? QString() : text);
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
    return m_frame.App().ShowUsbNotice(owner);
}

WinFs* FolderFrameHost::FileSystem()
{
    return m_frame.FileSystem();
}

bool FolderFrameHost::IsProtectionOn() const
{
    return m_frame.App().IsProtectionOn();
}

void FolderFrameHost::UseEditAccelerators(bool editing)
{
    m_frame.UseEditAccelerators(editing);
}

void FolderFrameHost::RunIdle()
{
    m_frame.RunIdlePass();
}

bool FolderFrameHost::RunFrameCommand(int id)
{
    ::RunCommand(m_frame, id);
    return true;
}

std::optional<FolderNode*> FolderFrameHost::GetAttrSelection() const
{
    FolderNode* item = nullptr;
    m_frame.GetSelectedItem(&item);
    return item;
}

QString FolderFrameHost::GetAttrCaption(AttrHalf half) const
{
    return m_frame.GetAttrCaption(half);
}

void FolderFrameHost::OnRefreshBranch(FolderNode* item)
{
    if (CAdminDoc* doc = CAdminDoc::Instance())
        doc->Folders().OnRefreshBranch(item);
}

// --- the lists

namespace {
CAdminViewFolders* FoldersView(const CMainFrame& frame)
{
    return qobject_cast<CAdminViewFolders*>(frame.GetView(CMainFrame::FolderTreeView));
}
} // namespace

uint16_t FolderFrameHost::GetCurrentUser() const
{
    return m_frame.CurrentUser();
}

QString FolderFrameHost::GetUserNameById(uint16_t id) const
{
    QString name;
    m_frame.GetUserNameById(id, name);
    return name;
}

QSize FolderFrameHost::GetFolderViewSize() const
{
    const CAdminViewFolders* view = FoldersView(m_frame);
    return view ? view->size() : QSize();
}

FolderNode* FolderFrameHost::GetSelectedItem() const
{
    const CAdminViewFolders* view = FoldersView(m_frame);
    return view ? view->GetSelectedItem() : nullptr;
}

void FolderFrameHost::SelectFirstTopItem()
{
    if (CAdminViewFolders* view = FoldersView(m_frame))
        view->SelectFirstTopItem();
}

void FolderFrameHost::LockItem(FolderNode* item, int slot, unsigned mask)
{
    if (FolderChecks* checks = m_frame.Checks())
        checks->LockItem(item, nullptr, slot, mask);
}

void FolderFrameHost::RestrictItem(FolderNode* item, int user)
{
    if (FolderChecks* checks = m_frame.Checks())
        checks->RestrictItem(item, nullptr, user);
}

int FolderFrameHost::TrackItemMenu(QWidget* owner, const QPoint& globalPos)
{
    CAdminViewFolders* view = FoldersView(m_frame);
    return view ? view->TrackItemMenu(owner, globalPos) : 0;
}

// The lists' value commands are the folder tree view's, which act on the
// main frame's selection (the list's row) and end in the frame's setter.
void FolderFrameHost::UpdateAttributeCommand(CCmdUI& ui)
{
    const std::optional<AttrCommandArgs> args = AttrCommandOf(ui.m_nID);
    CAdminViewFolders* view = FoldersView(m_frame);
    if (args && view)
        view->UpdateAttributeCommand(&ui, args->half, args->value);
    else
        ui.Enable(false);
}

void FolderFrameHost::SetAttribute(AttrCommandArgs args)
{
    if (CAdminViewFolders* view = FoldersView(m_frame))
        view->SetAttribute(args);
}

void FolderFrameHost::PostToFolderView(int command)
{
    if (CAdminViewFolders* view = FoldersView(m_frame))
        ::PostCommand(view, command);
}

void FolderFrameHost::PostToFrame(int command)
{
    ::PostCommand(&m_frame, command);
}

void FolderFrameHost::OnUpdateRemovePasswords(CCmdUI& ui)
{
    m_frame.OnUpdateRemovePasswords(ui);
}

void FolderFrameHost::OnRemovePasswords()
{
    m_frame.OnRemovePasswords();
}

void FolderFrameHost::OnUpdateUnrestrict(CCmdUI& ui)
{
    m_frame.OnUpdateUnrestrict(ui);
}

void FolderFrameHost::OnUnrestrict()
{
    m_frame.OnUnrestrict();
}

void FolderFrameHost::OnDropFile(const QList<QUrl>& urls)
{
    m_frame.OnDropFile(urls);
}
