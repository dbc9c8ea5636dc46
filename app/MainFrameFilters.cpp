// The main frame's side of the filters view: the view it makes for FiltersView
// and what the view asks of the frame and the application.
#include "app/MainFrame.h"

#include "app/AdminApp.h"
#include "app/FiltersFrameHost.h"
#include "app/StartupServices.h"
#include "controls/WinApp.h"
#include "dialogs/DlgFilterProp.h"
#include "model/AdminSettings.h"
#include "platform/MessagePump.h"
#include "platform/Resource.h"

// Builds the filters view for the main frame and answers what that view asks of its surroundings.
// The frame owns one host object and one state object and lends both to the view it makes, so they
// exist before it. Calls from the view go through the host, which passes them to the frame, its
// status text or its options. Editing a filter also takes that path: the texts go into a dialog
// and come back when it is confirmed.
CView* CMainFrame::MakeFiltersView()
{
    // Made on the first call and kept by the frame, so a view made later gets the same host and
    // state.
    if (!m_filtersHost)
        m_filtersHost = std::make_unique<FiltersFrameHost>(*this);
    if (!m_filtersState)
        m_filtersState = std::make_unique<FiltersViewState>();
    auto* view = new CAdminViewFilters(m_settings->m_filters, *m_filtersHost, *m_filtersState);
    view->SetAttrs(this);
    return view;
}

CAdminViewFilters* CMainFrame::GetFiltersView() const
{
    return qobject_cast<CAdminViewFilters*>(GetView(FiltersView));
}

void CMainFrame::OnFilterRowsLoaded()
{
    // The rows show the current user already; the first one is selected
    // without switching views.
    if (CAdminViewFilters* view = GetFiltersView())
        view->SelectRow(0);
}

// ---------------------------------------------------------------- host

const void* FiltersFrameHost::GetMainWnd() const
{
    return &m_frame;
}

QSize FiltersFrameHost::GetFolderViewSize() const
{
    CView* tree = m_frame.GetView(CMainFrame::FolderTreeView);
    // Without a folder tree the size is an invalid QSize, which a caller can tell from a real one.
    return tree ? tree->size() : QSize();
}

void FiltersFrameHost::SetModified(bool modified)
{
    m_frame.SetModified(modified);
}

void FiltersFrameHost::SetStatusText(const QString& text)
{
    m_frame.App().SetStatusText(text);
}

void FiltersFrameHost::UseEditAccelerators(bool editing)
{
    m_frame.UseEditAccelerators(editing);
}

void FiltersFrameHost::RunIdleUpdate()
{
    m_frame.RunIdlePass();
}

void FiltersFrameHost::PostToFrame(int command)
{
    PostCommand(&m_frame, command);
}

bool FiltersFrameHost::EditFilterProperties(FilterTexts& texts, bool isNew)
{
    const WinFs* fs = m_frame.FileSystem();
    AppOpts* opts = m_frame.Options();
    if (!fs || !opts)
        return false;
    FilterEditorPlacement placement = opts->EditorPlacement();
    DlgFilterProp dlg(*fs, placement);
    // A new filter starts from the dialog's own initial values, and the incoming texts are not
    // read.
    if (!isNew) {
        dlg.m_strName = texts[FC_Name];
        dlg.m_strApplyToFiles = texts[FC_ApplyToFiles];
        dlg.m_strExcludeFiles = texts[FC_ExcludeFiles];
        dlg.m_strApplyToFolders = texts[FC_ApplyToFolders];
        dlg.m_strExcludeFolders = texts[FC_ExcludeFolders];
        dlg.m_strApplyToPrograms = texts[FC_ApplyToPrograms];
        dlg.m_strExcludePrograms = texts[FC_ExcludePrograms];
        dlg.m_strComment = texts[FC_Comment];
    }
    const bool ok = dlg.DoModal() == IDOK;
    // Stored before the answer is looked at, so the placement is kept after a cancel too.
    opts->SetEditorPlacement(placement);
    if (!ok)
        return false;
    // The list fills by position, so its order has to match the FC_ indexes read above.
    texts = {dlg.m_strName,           dlg.m_strApplyToFiles,    dlg.m_strExcludeFiles,    dlg.m_strApplyToFolders,
             dlg.m_strExcludeFolders, dlg.m_strApplyToPrograms, dlg.m_strExcludePrograms, dlg.m_strComment};
    return true;
}

void FiltersFrameHost::BuildAttrMenu(const FilterItemData* data, IconMenu& menu)
{
    m_frame.BuildAttrMenu(data, &menu, AttrHalf::Access);
}
