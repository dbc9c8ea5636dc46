#include "controls/ControlBar.h"

#include "controls/FrameWnd.h"
#include "controls/WindowHelpers.h"
#include "platform/Resource.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace {
constexpr const char* kWatchedIdProperty = "qvBarCommandId";
}

// Watches the bar's children for the pointer (prompts), tool-tip requests
// and double-clicks.
class CControlBar::Watcher : public QObject {
public:
    explicit Watcher(CControlBar* bar) : QObject(bar->Widget()), m_bar(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        const int id = w->property(kWatchedIdProperty).toInt();
        switch (e->type()) {
        case QEvent::Enter:
            if (id != 0 && (m_bar->GetBarStyle() & CBRS_FLYBY)) {
                if (CFrameWnd* frame = m_bar->GetParentFrame())
                    frame->SetMessageText(id);
            }
            break;
        case QEvent::Leave:
            if (id != 0 && (m_bar->GetBarStyle() & CBRS_FLYBY)) {
                if (CFrameWnd* frame = m_bar->GetParentFrame())
                    frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
            }
            break;
        case QEvent::ToolTip:
            if (w != m_bar->Widget())
                return m_bar->ShowToolTip(w, id, static_cast<QHelpEvent*>(e)->globalPos());
            break;
        case QEvent::MouseButtonDblClick:
            m_bar->OnBarDoubleClick();
            break;
        default:
            break;
        }
        return false;
    }

private:
    CControlBar* m_bar;
};

CControlBar::CControlBar(QWidget* self) : m_self(self), m_watcher(new Watcher(this))
{
    m_self->installEventFilter(m_watcher);
}

CControlBar::~CControlBar()
{
    // The widget's children outlive this part of the bar: the watcher must
    // not see their last events.
    delete m_watcher;
}

void CControlBar::SetDlgCtrlID(int id)
{
    m_id = id;
    SetDlgItemId(m_self, id);
}

bool CControlBar::IsVisible() const
{
    return !m_self->isHidden();
}

CFrameWnd* CControlBar::GetParentFrame() const
{
    for (QWidget* w = m_self->parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CFrameWnd*>(w))
            return frame;
    }
    return nullptr;
}

void CControlBar::WatchChild(QWidget* child, int id)
{
    if (!child)
        return;
    child->setProperty(kWatchedIdProperty, id != 0 ? id : GetDlgItemId(child));
    child->removeEventFilter(m_watcher);
    child->installEventFilter(m_watcher);
}

bool CControlBar::ShowToolTip(QWidget* child, int id, const QPoint& globalPos)
{
    // Without CBRS_TOOLTIPS the bar shows no tips; the event is used up so
    // that no tip of Qt's own appears either.
    m_lastToolTip.clear();
    if (!(m_barStyle & CBRS_TOOLTIPS) || id == 0) {
        QToolTip::hideText();
        return true;
    }
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return true;
    NMTTDISPINFO info;
    info.code = TTN_NEEDTEXTW;
    info.idFrom = static_cast<quintptr>(id);
    frame->OnNotify(&info);
    const QString text = info.Text();
    m_lastToolTip = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, text, child);
    return true;
}
