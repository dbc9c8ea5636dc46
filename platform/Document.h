#pragma once
// The framework's document: path name and modified flag. Derived documents (the configuration document) handle their
// own commands and may route nowhere else; the frame asks the active view,
// which asks its document.
#include "platform/CmdTarget.h"

#include <QString>

#include <functional>

class CFrameWnd; // a window of the GUI layer

class CDocument : public CCmdTarget {
public:
    CDocument() = default;
    ~CDocument() override = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    const QString& GetPathName() const { return m_pathName; }
    virtual void SetPathName(const QString& path) { m_pathName = path; }

    bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true) { m_modified = modified; }

    // Empties the document; the framework calls it before new and open.
    virtual void DeleteContents() {}
    // New: contents emptied, not modified, no path.
    virtual bool OnNewDocument();
    // Open: contents emptied and not modified; the base reads nothing.
    virtual bool OnOpenDocument(const QString& path);
    // Save: the base writes nothing and clears the modified flag.
    virtual bool OnSaveDocument(const QString& path);
    // Saves under the path name (replace) or, without a name, under the name
    // the Save As prompt gives; false when there is none or the save fails.
    virtual bool DoSave(const QString& path, bool replace = true);
    virtual bool DoFileSave();
    // Before the document is replaced or the program ends: the base saves a
    // modified document without asking.
    virtual bool SaveModified();
    // Whether the frame may close; the base asks SaveModified.
    virtual bool CanCloseFrame(CFrameWnd* frame);
    // The Save As prompt; no name by default. The GUI layer installs one.
    std::function<QString(const CDocument&)> m_promptSaveName;

private:
    QString m_pathName;
    bool m_modified = false;
};
