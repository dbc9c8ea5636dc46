#include "app/WizardFrameHost.h"

#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "dialogs/ProtectionWizardDlg.h"
#include "model/AdminSettings.h"
#include "model/AttrCommands.h"
#include "views/AdminViewFolders.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QTreeView>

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
    QTreeView* tree = view ? view->TreeCtrl() : nullptr;
    // An item's editor has the focus inside the tree's viewport.
    QWidget* editor = QApplication::focusWidget();
    if (!tree || !editor || editor == tree->viewport() || !tree->viewport()->isAncestorOf(editor))
        return false;
    // The typed name is kept: the editor's data is committed, then closed.
    QMetaObject::invokeMethod(tree, "commitData", Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(tree, "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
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
