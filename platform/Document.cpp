/*
 * Base behaviour of a document made of a path and a modified flag. Closing runs through
 * SaveModified, DoFileSave and DoSave to the virtual OnSaveDocument, where a derived class does
 * its writing.
 */
#include "platform/Document.h"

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
    // The path changes after the save went through, so a failed one leaves the old name.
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
