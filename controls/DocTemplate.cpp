/*
 * Opens documents into one reused pair of document and frame. OpenDocumentFile lets the current
 * document save first, makes whichever of the two is missing, fills the document and only then has
 * the frame show it. The template owns the document but watches the frame through a QPointer, so a
 * frame destroyed elsewhere reads as null and the next open makes a new one. A frame made by a
 * call that then fails is taken down again.
 */
#include "controls/DocTemplate.h"

#include "controls/FrameWnd.h"
#include "controls/View.h"
#include "controls/WinApp.h"
#include "platform/Document.h"
#include "platform/Texts.h"

CSingleDocTemplate::CSingleDocTemplate(int resourceId, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_resourceId(resourceId), m_newDoc(std::move(doc)), m_newFrame(std::move(frame)), m_newView(std::move(view))
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_frame) {
        // The frame is deleted by hand, so its own auto-delete is turned off first. This body runs
        // before the members are destroyed, so the document still exists while the frame goes.
        m_frame->m_bAutoDelete = false;
        delete m_frame.data();
    }
}

CFrameWnd* CSingleDocTemplate::CreateNewFrame(CDocument* doc)
{
    CFrameWnd* frame = m_newFrame ? m_newFrame() : nullptr;
    if (!frame)
        return nullptr;
    CCreateContext context;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_newView;
    CWinApp* app = CWinApp::Instance();
    // The first frame is the main window from the start, as its creation
    // already asks for it.
    if (app && !app->GetMainWnd())
        app->SetMainWnd(frame);
    if (!frame->LoadFrame(m_resourceId, &context)) {
        // Takes back only the main window set above, so the application keeps no pointer to a
        // deleted frame; a main window that was there before stays.
        if (app && app->GetMainWnd() == frame)
            app->SetMainWnd(nullptr);
        frame->m_bAutoDelete = false;
        delete frame;
        return nullptr;
    }
    return frame;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const QString& path, bool makeVisible)
{
    bool createdDoc = false;
    if (m_doc) {
        if (!m_doc->SaveModified())
            return nullptr;
    } else {
        m_doc = m_newDoc ? m_newDoc() : nullptr;
        if (!m_doc)
            return nullptr;
        createdDoc = true;
    }
    CDocument* doc = m_doc.get();
    bool createdFrame = false;
    if (!m_frame) {
        m_frame = CreateNewFrame(doc);
        if (!m_frame) {
            if (createdDoc)
                m_doc.reset();
            return nullptr;
        }
        createdFrame = true;
    }
    // Leaves a frame that existed before this call alone, so a failed open doesn't close the
    // user's window.
    auto dropNewFrame = [&] {
        if (createdFrame && m_frame) {
            CWinApp* app = CWinApp::Instance();
            if (app && app->GetMainWnd() == m_frame)
                app->SetMainWnd(nullptr);
            m_frame->m_bAutoDelete = false;
            delete m_frame.data();
        }
    };
    if (path.isEmpty()) {
        if (!doc->OnNewDocument()) {
            dropNewFrame();
            return nullptr;
        }
    } else {
        const bool wasModified = doc->IsModified();
        // The flag serves as a probe during the open: cleared here, it is read after a failure to
        // tell an untouched document from a half-read one.
        doc->SetModifiedFlag(false);
        if (!doc->OnOpenDocument(path)) {
            if (createdFrame) {
                dropNewFrame();
            } else if (!doc->IsModified()) {
                // The document as it was is untouched.
                doc->SetModifiedFlag(wasModified);
            } else {
                // A half-read document is replaced by a new one.
                doc->SetPathName(QString());
                doc->OnNewDocument();
            }
            return nullptr;
        }
        doc->SetPathName(path);
    }
    m_frame->InitialUpdateFrame(doc, makeVisible);
    return doc;
}

bool CSingleDocTemplate::SaveAllModified()
{
    // With no document there is nothing to save, which counts as success.
    return !m_doc || m_doc->SaveModified();
}
