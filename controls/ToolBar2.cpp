/*
 * Keeps toolbar buttons as QActions whose dynamic properties hold the image, state, style and data
 * of a TBBUTTON record; icon, enabled and checked state and widget look are derived from them.
 * Setters store a property, then call ApplyButton or ApplyState to bring Qt in line. On idle,
 * OnUpdateCmdUI wraps each button that is no separator in a CToolCmdUI, whose answers return
 * through the same setters. A click runs the button's command on the parent frame.
 */
#include "controls/ToolBar2.h"

#include "controls/FrameWnd.h"
#include "controls/MenuData.h"
#include "controls/ToolbarResource.h"
#include "platform/CmdTarget.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QToolButton>

namespace {
// What a button record keeps beside its action's command id.
constexpr const char* kImageProperty = "qvTbImage";
constexpr const char* kStateProperty = "qvTbState";
constexpr const char* kStyleProperty = "qvTbStyle";
constexpr const char* kDataProperty = "qvTbData";

// The minor version sits in the low byte and the major version above it: 4.70 is 4 * 256 + 70 =
// 1094 = 0x446, so a plain integer comparison orders versions.
constexpr uint32_t kComCtl32Version = 0x600;
constexpr uint32_t kFlatStyleVersion = 0x446; // 4.70
uint32_t g_comCtl32ForTest = 0;

// A toolbar button as an update handler sees it: enabled and pressed
// (checked), never a text.
class CToolCmdUI : public CCmdUI {
public:
    CToolCmdUI(CToolBar2* bar, int index) : CCmdUI(bar->GetItemID(index)), m_bar(bar)
    {
        m_nIndex = index;
        m_nIndexMax = bar->GetCount();
        m_pOther = bar;
    }
    void Enable(bool on) override
    {
        CCmdUI::Enable(on);
        // The bit is cleared before it is set, so the other bits survive: checked and enabled,
        // 0x05, becomes 0x01 when disabled and 0x05 again when enabled.
        uint8_t state = m_bar->GetButtonState(m_nIndex) & ~TBSTATE_ENABLED;
        m_bar->SetButtonState(m_nIndex, on ? (state | TBSTATE_ENABLED) : state);
    }
    void SetCheck(int check) override
    {
        CCmdUI::SetCheck(check);
        uint8_t state = m_bar->GetButtonState(m_nIndex) & ~TBSTATE_CHECKED;
        // The style goes first, because a QAction must be checkable before it can be checked. Only
        // a check of 1 presses the button; 0 and 2 both show it released.
        m_bar->SetButtonStyle(m_nIndex, m_bar->GetButtonStyle(m_nIndex) | TBSTYLE_CHECK);
        m_bar->SetButtonState(m_nIndex, check == 1 ? (state | TBSTATE_CHECKED) : state);
    }
    void SetRadio(bool on) override
    {
        CCmdUI::SetRadio(on);
        SetCheck(on ? 1 : 0);
    }
    void SetText(const QString&) override {}

private:
    CToolBar2* m_bar;
};
} // namespace

uint32_t GetVerDll_ComCtl32()
{
    return g_comCtl32ForTest != 0 ? g_comCtl32ForTest : kComCtl32Version;
}

void SetComCtl32VersionForTest(uint32_t version)
{
    g_comCtl32ForTest = version;
}

CToolBar2::CToolBar2(QWidget* parent) : CFlatBar(parent), CControlBar(this)
{
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

CToolBar2::~CToolBar2() = default;

bool CToolBar2::Create(CFrameWnd* frame, bool visible, unsigned barStyle, int id)
{
    if (!frame)
        return false;
    SetBarStyle(barStyle);
    SetDlgCtrlID(id);
    setObjectName(QStringLiteral("bar%1").arg(id));
    setOrientation((barStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? Qt::Vertical : Qt::Horizontal);
    frame->AddControlBar(this);
    // Visibility comes last: a QWidget shown while it has no parent would open as a window of its
    // own.
    setVisible(visible);
    return true;
}

void CToolBar2::SetStyle(unsigned style)
{
    m_ctrlStyle = style;
    const auto all = actions();
    for (QAction* a : all)
        UpdateButtonWidget(a);
}

int CToolBar2::GetCount() const
{
    return static_cast<int>(actions().size());
}

QAction* CToolBar2::ButtonAction(int index) const
{
    const auto all = actions();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

QToolButton* CToolBar2::ButtonWidget(int index) const
{
    QAction* a = ButtonAction(index);
    return a ? qobject_cast<QToolButton*>(widgetForAction(a)) : nullptr;
}

bool CToolBar2::GetButton(int index, TBBUTTON* button) const
{
    QAction* a = ButtonAction(index);
    if (!a || !button)
        return false;
    button->iBitmap = a->property(kImageProperty).toInt();
    button->idCommand = a->isSeparator() ? 0 : ActionCommandId(a);
    button->fsState = static_cast<uint8_t>(a->property(kStateProperty).toUInt());
    button->fsStyle = static_cast<uint8_t>(a->property(kStyleProperty).toUInt());
    button->dwData = a->property(kDataProperty).value<quintptr>();
    // The text is not part of the record, so callers take it from GetButtonText.
    button->iString = -1;
    return true;
}

int CToolBar2::GetItemID(int index) const
{
    TBBUTTON b;
    return GetButton(index, &b) ? b.idCommand : 0;
}

int CToolBar2::CommandToIndex(int id) const
{
    const auto all = actions();
    for (int i = 0; i < all.size(); ++i) {
        if (!all[i]->isSeparator() && ActionCommandId(all[i]) == id)
            return i;
    }
    return -1;
}

bool CToolBar2::InsertButton(int index, const TBBUTTON& button)
{
    const auto all = actions();
    // An index outside the row, such as -1, leaves before null, and insertAction then appends.
    QAction* before = index >= 0 && index < all.size() ? all[index] : nullptr;
    auto* a = new QAction(this);
    const bool separator = (button.fsStyle & TBSTYLE_SEP) != 0;
    a->setSeparator(separator);
    a->setProperty(kImageProperty, separator ? 0 : button.iBitmap);
    a->setProperty(kStateProperty, unsigned(button.fsState));
    a->setProperty(kStyleProperty, unsigned(button.fsStyle));
    a->setProperty(kDataProperty, QVariant::fromValue(button.dwData));
    if (!separator) {
        SetActionCommandId(a, button.idCommand);
        const int id = button.idCommand;
        // The frame is looked up at each click, not kept, so the command goes to the frame the bar
        // has at that moment; without one the click runs nothing.
        connect(a, &QAction::triggered, this, [this, id] {
            if (CFrameWnd* frame = GetParentFrame())
                RunCommand(*frame, id);
        });
    }
    // Must precede ApplyButton, since widgetForAction finds a widget only for an action that is
    // already in the bar.
    insertAction(before, a);
    ApplyButton(a);
    return true;
}

bool CToolBar2::DeleteButton(int index)
{
    QAction* a = ButtonAction(index);
    if (!a)
        return false;
    removeAction(a);
    // removeAction only takes the action off the bar; the object is still the bar's child and
    // would live on without this delete.
    delete a;
    return true;
}

uint8_t CToolBar2::GetButtonStyle(int index) const
{
    QAction* a = ButtonAction(index);
    return a ? static_cast<uint8_t>(a->property(kStyleProperty).toUInt()) : 0;
}

void CToolBar2::SetButtonStyle(int index, uint8_t style)
{
    if (QAction* a = ButtonAction(index); a && !a->isSeparator()) {
        // Handlers that call SetCheck set the style on each idle pass; leaving early when it is
        // unchanged spares rebuilding the icon and the widget.
        if (a->property(kStyleProperty).toUInt() == style)
            return;
        a->setProperty(kStyleProperty, unsigned(style));
        ApplyButton(a);
    }
}

uint8_t CToolBar2::GetButtonState(int index) const
{
    QAction* a = ButtonAction(index);
    return a ? static_cast<uint8_t>(a->property(kStateProperty).toUInt()) : 0;
}

void CToolBar2::SetButtonState(int index, uint8_t state)
{
    if (QAction* a = ButtonAction(index); a && !a->isSeparator()) {
        // Applied even when the value is unchanged: a click toggles a checkable QAction without
        // touching the stored state, and this puts the two in step again.
        a->setProperty(kStateProperty, unsigned(state));
        ApplyState(a);
    }
}

QString CToolBar2::GetButtonText(int index) const
{
    QAction* a = ButtonAction(index);
    return a && !a->isSeparator() ? a->text() : QString();
}

bool CToolBar2::SetButtonText(int index, const QString& text)
{
    QAction* a = ButtonAction(index);
    if (!a || a->isSeparator())
        return false;
    a->setText(text);
    UpdateButtonWidget(a);
    return true;
}

void CToolBar2::SetImageList(const CImageList& images)
{
    // Every icon is looked up again below, so buttons inserted before their images existed get
    // them now.
    m_images = images;
    const auto all = actions();
    for (QAction* a : all)
        ApplyButton(a);
}

void CToolBar2::SetSizes(QSize button, QSize image)
{
    m_buttonSize = button;
    setIconSize(image);
    const auto all = actions();
    for (QAction* a : all)
        UpdateButtonWidget(a);
}

bool CToolBar2::SetButtons(const std::vector<uint16_t>& ids)
{
    while (GetCount() > 0)
        DeleteButton(GetCount() - 1);
    int image = 0;
    for (uint16_t id : ids) {
        TBBUTTON b;
        if (id == 0) {
            b.fsStyle = TBSTYLE_SEP;
        } else {
            b.idCommand = id;
            // Only real buttons use up an image: ids 10, 0, 11 give image 0, a separator, image 1.
            b.iBitmap = image++;
            b.fsState = TBSTATE_ENABLED;
        }
        InsertButton(-1, b);
    }
    return true;
}

bool CToolBar2::LoadToolBar(int resourceId)
{
    const std::optional<ToolbarResource> res = LoadToolbarResource(resourceId);
    if (!res)
        return false;
    SetButtons(res->items);
    const QSize image(res->width, res->height);
    // Buttons are 7 pixels larger than the image each way, so a 16 x 15 image gives 23 x 22.
    SetSizes(image + QSize(7, 7), image);
    // The images come from a bitmap of the same id.
    const QPixmap bitmap = LoadBitmapResource(resourceId);
    // The new buttons and sizes are already in place here; a false result does not bring the old
    // ones back.
    if (bitmap.isNull())
        return false;
    CImageList list;
    LoadBitmapImageList(&list, bitmap, QColor(192, 192, 192), res->width, res->height);
    SetImageList(list);
    return true;
}

void CToolBar2::ApplyButton(QAction* a)
{
    if (a->isSeparator())
        return;
    const int image = a->property(kImageProperty).toInt();
    a->setIcon(image >= 0 && image < m_images.GetImageCount() ? QIcon(m_images.Image(image)) : QIcon());
    ApplyState(a);
    UpdateButtonWidget(a);
}

void CToolBar2::ApplyState(QAction* a)
{
    // Runs on every idle pass: only what changed is touched.
    const unsigned state = a->property(kStateProperty).toUInt();
    const unsigned style = a->property(kStyleProperty).toUInt();
    a->setEnabled(state & TBSTATE_ENABLED);
    a->setCheckable(style & TBSTYLE_CHECK);
    a->setChecked(state & TBSTATE_CHECKED);
}

void CToolBar2::UpdateButtonWidget(QAction* a)
{
    auto* button = qobject_cast<QToolButton*>(widgetForAction(a));
    // Qt's widget for a separator is no QToolButton, so separators end here and callers can pass
    // every action.
    if (!button)
        return;
    const unsigned style = a->property(kStyleProperty).toUInt();
    const bool showText = (style & BTNS_SHOWTEXT) && !a->text().isEmpty();
    button->setToolButtonStyle(showText ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    button->setPopupMode((style & TBSTYLE_DROPDOWN) ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    button->setAutoRaise(m_ctrlStyle & TBSTYLE_FLAT);
    // The size is invalid until SetSizes gives one; up to then buttons keep their natural size.
    if (m_buttonSize.isValid())
        button->setFixedSize(m_buttonSize);
    WatchChild(button, ActionCommandId(a));
}

void CToolBar2::SetFlatStyle(bool flat)
{
    if (GetVerDll_ComCtl32() < kFlatStyleVersion)
        return;
    SetStyle(flat ? (m_ctrlStyle | TBSTYLE_FLAT) : (m_ctrlStyle & ~TBSTYLE_FLAT));
    update();
}

void CToolBar2::RelayoutDockFrame()
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame || frame->isMinimized())
        return;
    frame->RecalcLayout(true);
    frame->update();
}

qintptr CToolBar2::OnNotify(NMTOOLBAR*)
{
    // The customise dialog reads 0 as a refusal and as the end of the available buttons. A bar
    // that wants to be customised must override this, or the dialog offers nothing but the
    // separator and permits no change.
    return 0;
}

void CToolBar2::OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetButtonStyle(i) & TBSTYLE_SEP)
            continue;
        CToolCmdUI ui(this, i);
        ui.DoUpdate(target, disableIfNoHandler);
    }
}

void CToolBar2::contextMenuEvent(QContextMenuEvent* e)
{
    OnContextMenu(e->globalPos());
    // An accepted event stops here; otherwise Qt would pass it on to the parent, which could open
    // a menu of its own.
    e->accept();
}

void CToolBar2::OnBarDoubleClick()
{
    if (m_ctrlStyle & CCS_ADJUSTABLE)
        Customize();
}

qintptr SendInsertButton(CToolBar2* toolbar, int index, const TBBUTTON* button)
{
    return toolbar && button && toolbar->InsertButton(index, *button) ? 1 : 0;
}
