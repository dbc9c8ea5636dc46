#pragma once
// The single-document template: one document, one frame and the frame's
// first view, made by the factories it is given. Opening another file or a
// new document reuses all three.
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CDocument;
class CFrameWnd;
class CView;

class CSingleDocTemplate {
public:
    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CSingleDocTemplate(int resourceId, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    // An empty path makes a new document. The current document is asked to
    // save its changes first; null when it refused or the open failed.
    CDocument* OpenDocumentFile(const QString& path, bool makeVisible = true);
    bool SaveAllModified();

    CDocument* GetDocument() const { return m_doc.get(); }

private:
    CFrameWnd* CreateNewFrame(CDocument* doc);

    int m_resourceId;
    DocFactory m_newDoc;
    FrameFactory m_newFrame;
    ViewFactory m_newView;
    std::unique_ptr<CDocument> m_doc;
    QPointer<CFrameWnd> m_frame;
};
