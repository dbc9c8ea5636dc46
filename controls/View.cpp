/*
 * Finds the view's frame by walking up its parent widgets and handles commands: a CommandEvent
 * sent to the view runs through RunCommand, and OnCmdMsg tries the view's own handlers before the
 * document's.
 */
#include "controls/View.h"

#include "controls/FrameWnd.h"
#include "platform/Document.h"
#include "platform/MessagePump.h"

CView::CView(QWidget* parent) : QWidget(parent) {}

CView::~CView() = default;

void CView::SetDocument(CDocument* doc)
{
    m_pDocument = doc;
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
    // Without a document the answer is false, the same as for a command nobody handled.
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
