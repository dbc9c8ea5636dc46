/*
 * Builds a bar's contents from a template and keeps its controls in step with the command
 * handlers. Create converts dialog units into pixels once, places the children at fixed positions
 * in a body widget and hands the bar to the frame. Later OnUpdateCmdUI wraps the children that
 * have an id in a CControlCmdUI, through which a handler's answers reach the widget. Before Create
 * there is no body, and an update does nothing.
 */
#include "controls/DialogBar.h"

#include "controls/FrameWnd.h"
#include "controls/WindowHelpers.h"
#include "platform/CmdTarget.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace {
// A control of the bar as an update handler sees it.
class CControlCmdUI : public CCmdUI {
public:
    // The command id is read from the control itself, so SetDlgItemId must have been called on it
    // before. m_pOther gives the handler a way to the widget.
    explicit CControlCmdUI(QWidget* control) : CCmdUI(GetDlgItemId(control)), m_control(control) { m_pOther = control; }
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        m_control->setEnabled(on);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        // Only the value 1 checks the button; 0 and other values, such as 2, uncheck it.
        if (auto* b = qobject_cast<QAbstractButton*>(m_control); b && b->isCheckable())
            b->setChecked(check == 1);
    }
    void SetText(const QString& text) override
    {
        CCmdUI::SetText(text);
        if (auto* label = qobject_cast<QLabel*>(m_control))
            label->setText(text);
        else if (auto* b = qobject_cast<QAbstractButton*>(m_control))
            b->setText(text);
    }

private:
    QWidget* m_control;
};
} // namespace

QRect MapDialogRect(const QFont& font, const QRect& units)
{
    const QFontMetrics metrics(font);
    // As Windows measures a dialog font: the alphabet's average width,
    // rounded, and the character height.
    const int alphabet =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The alphabet has 52 letters, so dividing by 26 gives twice the average, and adding 1 before
    // halving rounds it. A width of 338 gives 13, then 14 / 2 = 7, for an average of 6.5.
    const int baseX = (alphabet / 26 + 1) / 2;
    const int baseY = metrics.height();
    // Multiplying before dividing keeps the fraction: with baseX 7, 50 units give 350 / 4 = 87
    // pixels, while 7 / 4 taken first would give 50.
    auto x = [&](int v) { return v * baseX / 4; };
    auto y = [&](int v) { return v * baseY / 8; };
    return QRect(x(units.x()), y(units.y()), x(units.width()), y(units.height()));
}

CDialogBar::CDialogBar(QWidget* parent) : CFlatBar(parent), CControlBar(this)
{
    setMovable(false);
    setFloatable(false);
}

CDialogBar::~CDialogBar() = default;

bool CDialogBar::Create(CFrameWnd* frame, const DialogTemplateDef& dialog, unsigned barStyle, int id)
{
    // A template left at its default id of 0 is refused before any widget is made.
    if (!frame || dialog.id == 0)
        return false;
    SetBarStyle(barStyle);
    SetDlgCtrlID(id);
    setObjectName(QStringLiteral("bar%1").arg(id));
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("Dlg%1").arg(dialog.id));
    QFont font(dialog.fontFamily, dialog.pointSize);
    m_body->setFont(font);
    const QRect area = MapDialogRect(font, QRect(QPoint(0, 0), dialog.units));
    m_body->setFixedSize(area.size());
    for (const DialogControlDef& c : dialog.controls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case DialogControlDef::Static:
        case DialogControlDef::StaticRight: {
            auto* label = new QLabel(c.text, m_body);
            label->setAlignment((c.kind == DialogControlDef::StaticRight ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignVCenter);
            w = label;
            break;
        }
        case DialogControlDef::DropDownList: {
            auto* combo = new QComboBox(m_body);
            combo->setFocusPolicy(Qt::StrongFocus);
            w = combo;
            break;
        }
        case DialogControlDef::PushButton:
            w = new QPushButton(c.text, m_body);
            break;
        }
        // A drop-down list's height is that of its list; the box itself
        // keeps one line.
        QRect r = MapDialogRect(font, c.units);
        // The height is the larger of the combo's own hint and 12 vertical units; with baseY 16 it
        // is at least 12 * 16 / 8 = 24 pixels.
        if (c.kind == DialogControlDef::DropDownList)
            r.setHeight(std::max(w->sizeHint().height(), MapDialogRect(font, QRect(0, 0, 0, 12)).height()));
        w->setGeometry(r);
        SetDlgItemId(w, c.id);
        WatchChild(w, c.id);
    }
    addWidget(m_body);
    frame->AddControlBar(this);
    return true;
}

void CDialogBar::OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler)
{
    if (!m_body)
        return;
    // Direct children only, as widgets nested inside a control, such as the parts of a combo box,
    // are not controls of the template.
    const auto children = m_body->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        if (GetDlgItemId(w) == 0)
            continue;
        // Only plain push buttons are disabled for want of a handler.
        auto* button = qobject_cast<QPushButton*>(w);
        const bool disable = disableIfNoHandler && button && !button->isCheckable();
        CControlCmdUI ui(w);
        ui.DoUpdate(target, disable);
    }
}

void CDialogBar::contextMenuEvent(QContextMenuEvent* e)
{
    OnContextMenu(e->globalPos());
    e->accept();
}
