/*
 * Builds a row of panes from a list of ids and keeps each pane's text and style apart from what
 * its label shows. Changes go through SetPaneText or SetPaneStyle, which store the value and call
 * ApplyStyle to redraw the label. On an update, OnUpdateCmdUI wraps each indicator in a
 * CStatusCmdUI, whose overrides turn a handler's answers into those same calls. The message pane
 * is left out of that and shortens its own text to fit.
 */
#include "controls/StatusBar.h"

#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace {
// One pane as an update handler sees it.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusCmdUI(CStatusBar* bar, int index) : CCmdUI(bar->GetItemID(index)), m_bar(bar)
    {
        m_pOther = bar;
        m_nIndex = index;
        m_nIndexMax = bar->GetCount();
    }
    // Clears the disabled bit first and sets it again only when needed, so the other bits survive:
    // a popped-out pane of style 0x0200 becomes 0x04000200 when disabled and returns to 0x0200
    // when enabled.
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        int style = m_bar->GetPaneStyle(m_nIndex) & ~SBPS_DISABLED;
        if (!on)
            style |= SBPS_DISABLED;
        m_bar->SetPaneStyle(m_nIndex, style);
    }
    // A check mark is shown as a raised pane; any value other than 0 raises it.
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        int style = m_bar->GetPaneStyle(m_nIndex) & ~SBPS_POPOUT;
        if (check)
            style |= SBPS_POPOUT;
        m_bar->SetPaneStyle(m_nIndex, style);
    }
    void SetText(const QString& text) override
    {
        CCmdUI::SetText(text);
        m_bar->SetPaneText(m_nIndex, text);
    }

private:
    CStatusBar* m_bar;
};

// The message pane: it takes the room the indicators leave and shows a text
// too long for it elided in the middle (a path keeps its drive and its name;
// the tool tip has it whole), so a long text never widens the window.
class MessagePaneLabel : public QLabel {
public:
    explicit MessagePaneLabel(QWidget* parent) : QLabel(parent) {}
    // The whole text is kept because the label itself may hold only the shortened form, from which
    // a wider pane could not restore it.
    void SetFullText(const QString& text)
    {
        m_full = text;
        Elide();
    }
    QSize sizeHint() const override { return minimumSizeHint(); }
    // A width of 0 lets the layout shrink the pane freely, so the text shown has no say in the
    // window's width.
    QSize minimumSizeHint() const override
    {
        // As tall as a line of text, whatever is shown now.
        return QSize(0, std::max(QLabel::minimumSizeHint().height(), fontMetrics().height() + 2 * frameWidth()));
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        Elide();
    }

private:
    // The tool tip is set only when something was cut; a text that fits clears the old one.
    void Elide()
    {
        const QString shown = fontMetrics().elidedText(m_full, Qt::ElideMiddle, std::max(0, contentsRect().width()));
        setText(shown);
        setToolTip(shown == m_full ? QString() : m_full);
    }
    QString m_full;
};
} // namespace

CStatusBar::CStatusBar(QWidget* parent) : QStatusBar(parent), CControlBar(this)
{
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(true);
}

// Replaces all panes, so texts, styles and widths set earlier are lost, and so are label pointers
// taken from Pane.
bool CStatusBar::SetIndicators(const std::vector<int>& ids)
{
    for (PaneInfo& p : m_panes)
        delete p.label;
    m_panes.clear();
    for (int id : ids) {
        PaneInfo p;
        p.id = id;
        p.label = id == ID_SEPARATOR ? new MessagePaneLabel(this) : new QLabel(this);
        p.label->setObjectName(QStringLiteral("pane%1").arg(id));
        if (id == ID_SEPARATOR) {
            // The stretch of 1 gives this pane the spare width; the indicators are added without
            // any.
            addWidget(p.label, 1);
        } else {
            // The pane is as wide as the string of its id.
            const QString sample = LoadString(id);
            // The 6 pixels are room beyond the text. This is a minimum, so a longer text can still
            // widen the pane.
            p.label->setMinimumWidth(QFontMetrics(p.label->font()).horizontalAdvance(sample) + 6);
            addPermanentWidget(p.label);
        }
        m_panes.push_back(p);
        ApplyStyle(m_panes.back());
    }
    return true;
}

int CStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].id : -1;
}

// With repeated ids the first pane wins; -1 means there is none.
int CStatusBar::CommandToIndex(int id) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_panes[i].id == id)
            return i;
    }
    return -1;
}

QLabel* CStatusBar::Pane(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].label : nullptr;
}

QString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].text : QString();
}

// False means a bad index only. An unchanged text returns true without touching the label, which
// keeps repeated updates cheap.
bool CStatusBar::SetPaneText(int index, const QString& text)
{
    if (index < 0 || index >= GetCount())
        return false;
    PaneInfo& p = m_panes[index];
    if (p.text == text)
        return true;
    p.text = text;
    ApplyStyle(p);
    return true;
}

int CStatusBar::GetPaneStyle(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[index].style : 0;
}

void CStatusBar::SetPaneStyle(int index, int style)
{
    if (index < 0 || index >= GetCount() || m_panes[index].style == style)
        return;
    m_panes[index].style = style;
    ApplyStyle(m_panes[index]);
}

// Gives the minimum width that was set, not the width on screen.
int CStatusBar::GetPaneWidth(int index) const
{
    QLabel* l = Pane(index);
    return l ? l->minimumWidth() : 0;
}

void CStatusBar::SetPaneWidth(int index, int width)
{
    if (QLabel* l = Pane(index))
        l->setMinimumWidth(width);
}

// The stored text is not touched when a pane is disabled, so GetPaneText still returns it and
// enabling the pane brings it back.
void CStatusBar::ApplyStyle(PaneInfo& p)
{
    // A disabled pane shows no text; a pop-out pane stands out.
    const QString shown = (p.style & SBPS_DISABLED) ? QString() : p.text;
    if (p.id == ID_SEPARATOR)
        static_cast<MessagePaneLabel*>(p.label)->SetFullText(shown);
    else
        p.label->setText(shown);
    p.label->setFrameShape(QFrame::Panel);
    p.label->setFrameShadow((p.style & SBPS_POPOUT) ? QFrame::Raised : QFrame::Sunken);
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler)
{
    for (int i = 0; i < GetCount(); ++i) {
        // The message text is set directly, so no command handler may enable, disable or overwrite
        // it here.
        if (m_panes[i].id == ID_SEPARATOR)
            continue;
        CStatusCmdUI ui(this, i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}
