#include "platform/Document.h"

#include <algorithm>

bool CDocument::OnNewDocument()
{
    DeleteContents();
    m_pathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const QString&)
{
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString&)
{
    SetModifiedFlag(false);
    return true;
}

bool CDocument::DoSave(const QString& path, bool replace)
{
    QString name = path;
    if (name.isEmpty()) {
        if (m_promptSaveName)
            name = m_promptSaveName(*this);
        if (name.isEmpty())
            return false;
    }
    if (!OnSaveDocument(name))
        return false;
    if (replace)
        SetPathName(name);
    return true;
}

bool CDocument::DoFileSave()
{
    return DoSave(m_pathName, true);
}

bool CDocument::SaveModified()
{
    if (!IsModified())
        return true;
    return DoFileSave();
}

bool CDocument::CanCloseFrame(CFrameWnd*)
{
    return SaveModified();
}

void CDocument::AddView(CView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDocument::RemoveView(CView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}
