/*
 * Forwards the calls of the folder tree view, the restriction checks and the lists to the one main
 * frame they share. The hosts keep no state besides the frame reference and look up the view, the
 * settings, the checks or the document at each call, since these can be absent or, like the checks
 * in SetSettings, made anew. When the lookup fails the call does nothing or gives an empty, null
 * or zero answer. The lists borrow the tree view's menu and attribute commands through here, so
 * both run the same code.
 */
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

namespace {
// The fallback matters when the tree pane holds a view of another class: GetFolderTreeView is null
// then, yet SwitchView can still show the pane. The item is dropped in that case.
void SelectInFolderTree(CMainFrame& frame, FolderNode* item, bool switchToTree)
{
    if (CAdminViewFolders* view = frame.GetFolderTreeView())
        view->SelectItem(item, switchToTree);
    else if (switchToTree)
        frame.SwitchView(CMainFrame::FolderTreeView);
}
} // namespace

// --- the folder tree view

ViewMode FolderTreeFrameHost::GetViewMode() const
{
    return m_frame.ViewMode();
}

void FolderTreeFrameHost::SwitchView(ViewMode mode)
{
    m_frame.SwitchView(mode);
}

void FolderTreeFrameHost::CreateViews()
{
    m_frame.CreateViews();
}

// The leading :: picks the global function; without it the name would resolve to this method,
// which takes only the id.
void FolderTreeFrameHost::PostCommand(int id)
{
    ::PostCommand(&m_frame, id);
}

// Turns an empty, non-null string into a null one, so that the application gets a single form of
// the idle request.
void FolderTreeFrameHost::SetStatusText(const QString& text)
{
    // An empty text is the idle prompt.
    m_frame.App().SetStatusText(text.isEmpty() ? QString() : text);
}

void FolderTreeFrameHost::SetModified(bool modified)
{
    m_frame.SetModified(modified);
}

WinFs* FolderTreeFrameHost::FileSystem()
{
    return m_frame.FileSystem();
}

bool FolderTreeFrameHost::IsProtectionOn() const
{
    return m_frame.App().IsProtectionOn();
}

void FolderTreeFrameHost::UseEditAccelerators(bool editing)
{
    m_frame.UseEditAccelerators(editing);
}

void FolderTreeFrameHost::RunIdle()
{
    m_frame.RunIdlePass();
}

// True comes back whatever the command did, so the caller cannot tell from it whether the frame
// handled the id.
bool FolderTreeFrameHost::RunFrameCommand(int id)
{
    ::RunCommand(m_frame, id);
    return true;
}

// The optional holds a value even when the node is null: that means the frame answered and nothing
// is selected, which differs from nullopt.
std::optional<FolderNode*> FolderTreeFrameHost::GetAttrSelection() const
{
    FolderNode* item = nullptr;
    m_frame.GetSelectedItem(&item);
    return item;
}

QString FolderTreeFrameHost::GetAttrCaption(AttrHalf half) const
{
    return m_frame.GetAttrCaption(half);
}

void FolderTreeFrameHost::OnRefreshBranch(FolderNode* item)
{
    if (CAdminDoc* doc = CAdminDoc::Instance())
        doc->Folders().OnRefreshBranch(item);
}

// --- the checks

const void* FolderChecksFrameHost::GetMainWnd() const
{
    return &m_frame;
}

const void* FolderChecksFrameHost::GetViewWnd() const
{
    return m_frame.GetView(CMainFrame::FolderTreeView);
}

int FolderChecksFrameHost::GetUserCount() const
{
    return m_frame.GetUserCount();
}

void FolderChecksFrameHost::SetModified(bool modified)
{
    m_frame.SetModified(modified);
}

// SwitchView calls this after it has stored the new mode, so the lists are refreshed for the view
// about to be shown.
void FolderChecksFrameHost::RefreshListViews()
{
    if (AdminSettings* settings = m_frame.Settings())
        ::RefreshListViews(settings->m_tree, m_frame.ViewMode(), kCurrentUser);
}

void FolderChecksFrameHost::SelectItem(FolderNode* item, bool switchToTree)
{
    SelectInFolderTree(m_frame, item, switchToTree);
}

bool FolderChecksFrameHost::ShowUsbNotice(const void* owner)
{
    return m_frame.App().ShowUsbNotice(owner);
}

// --- the lists

ViewMode ListStateFrameHost::GetViewMode() const
{
    return m_frame.ViewMode();
}

uint16_t ListStateFrameHost::GetCurrentUser() const
{
    return m_frame.GetCurrentUser();
}

// The success flag is dropped. Without settings, an id other than 0 leaves the name empty.
QString ListStateFrameHost::GetUserNameById(uint16_t id) const
{
    QString name;
    m_frame.GetUserNameById(id, name);
    return name;
}

int ListStateFrameHost::GetUserCount() const
{
    return m_frame.GetUserCount();
}

// Without a tree view the size is QSize(), which is -1 by -1 and not 0 by 0; isValid tells the two
// apart.
QSize ListTreeFrameHost::GetFolderViewSize() const
{
    const CAdminViewFolders* view = m_frame.GetFolderTreeView();
    return view ? view->size() : QSize();
}

// This is the tree's own selection, whatever view is shown and with the root included, unlike the
// frame's GetSelectedItem.
FolderNode* ListTreeFrameHost::GetSelectedItem() const
{
    const CAdminViewFolders* view = m_frame.GetFolderTreeView();
    return view ? view->GetSelectedItem() : nullptr;
}

void ListTreeFrameHost::SelectItem(FolderNode* item, bool switchToTree)
{
    SelectInFolderTree(m_frame, item, switchToTree);
}

void ListTreeFrameHost::SelectFirstTopItem()
{
    if (CAdminViewFolders* view = m_frame.GetFolderTreeView())
        view->SelectFirstTopItem();
}

// The checks exist only while the frame has settings; before that the request is dropped.
void ListTreeFrameHost::LockItem(FolderNode* item, int slot, unsigned mask)
{
    if (FolderChecks* checks = m_frame.Checks())
        checks->LockItem(item, nullptr, slot, mask);
}

void ListTreeFrameHost::RestrictItem(FolderNode* item, uint16_t user)
{
    if (FolderChecks* checks = m_frame.Checks())
        checks->RestrictItem(item, nullptr, user);
}

int ListTreeFrameHost::TrackItemMenu(QWidget* owner, const QPoint& globalPos)
{
    CAdminViewFolders* view = m_frame.GetFolderTreeView();
    return view ? view->TrackItemMenu(owner, globalPos) : 0;
}

// The lists' value commands are the folder tree view's, which act on the
// main frame's selection (the list's row) and end in the frame's setter.
void ListTreeFrameHost::UpdateAttributeCommand(CCmdUI& ui)
{
    // An id that stands for no attribute gives nullopt. The item is then disabled, as it is
    // without a tree view, because nothing could carry the command out.
    const std::optional<AttrCommandArgs> args = AttrCommandOf(ui.m_nID);
    CAdminViewFolders* view = m_frame.GetFolderTreeView();
    if (args && view)
        view->UpdateAttributeCommand(&ui, args->half, args->value);
    else
        ui.Enable(false);
}

void ListTreeFrameHost::SetAttribute(AttrCommandArgs args)
{
    if (CAdminViewFolders* view = m_frame.GetFolderTreeView())
        view->SetAttribute(args);
}

CCmdTarget& ListCommandsFrameHost::FrameCommands()
{
    return m_frame;
}

void ListCommandsFrameHost::PostToFolderView(int command)
{
    if (CAdminViewFolders* view = m_frame.GetFolderTreeView())
        ::PostCommand(view, command);
}

void ListCommandsFrameHost::PostToFrame(int command)
{
    ::PostCommand(&m_frame, command);
}

void ListCommandsFrameHost::OnDropFile(const QList<QUrl>& urls)
{
    m_frame.OnDropFile(urls);
}
