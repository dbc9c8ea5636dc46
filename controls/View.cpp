#include "controls/View.h"

#include "controls/FrameWnd.h"
#include "platform/Document.h"
#include "platform/MessagePump.h"

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

void CView::SetDocument(CDocument* doc)
{
    if (m_pDocument == doc)
        return;
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    m_pDocument = doc;
    if (doc)
        doc->AddView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* f = dynamic_cast<CFrameWnd*>(w))
            return f;
    }
    return nullptr;
}

bool CView::OnCmdMsg(int id, CmdCall call, CCmdUI* ui)
{
    if (CCmdTarget::OnCmdMsg(id, call, ui))
        return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, call, ui);
}

bool CView::event(QEvent* e)
{
    if (e->type() == CommandEvent::EventType()) {
        RunCommand(*this, static_cast<CommandEvent*>(e)->Id());
        return true;
    }
    return QWidget::event(e);
}
