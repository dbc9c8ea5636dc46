/*
 * Moves values between page members and controls, and runs a tabbed dialog around such pages.
 * UpdateData makes a CDataExchange and passes it to the page's DoDataExchange, where the DDX and
 * DDV calls do the work until one fails. CTabSheet keeps one page enabled and asks the pages
 * before each switch; m_switching marks the tab changes it makes itself. CTabDlg collects the
 * pages, gives them to the sheet when it opens, and on OK lets the sheet take all data before any
 * page's OnOK runs. Pages must be added before the dialog is initialised.
 */
#include "controls/TabDlg.h"

#include "controls/WindowHelpers.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

// The id is kept as well as focusing the control, because a control on a hidden page cannot take
// the focus yet; OnOKAllPages uses it once the page is shown.
void CDataExchange::Fail(int controlId)
{
    m_failed = true;
    m_failedId = controlId;
    if (QWidget* w = GetDlgItem(m_pDlgWnd, controlId))
        w->setFocus(Qt::OtherFocusReason);
}

// As in the other DDX functions, a missing control or an earlier failure leaves both sides
// untouched, and the flag in the exchange decides the direction.
void DDX_Check(CDataExchange* pDX, int controlId, bool& value)
{
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(pDX->m_pDlgWnd, controlId));
    if (!b || pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = b->isChecked();
    else
        b->setChecked(value);
}

void DDX_CBIndex(CDataExchange* pDX, int controlId, int& value)
{
    QWidget* w = GetDlgItem(pDX->m_pDlgWnd, controlId);
    if (!w || pDX->Failed())
        return;
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (pDX->m_bSaveAndValidate)
            value = combo->currentIndex();
        else
            combo->setCurrentIndex(value);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        if (pDX->m_bSaveAndValidate)
            value = list->currentRow();
        else
            list->setCurrentRow(value);
    }
}

void DDX_Text(CDataExchange* pDX, int controlId, int& value)
{
    QWidget* w = GetDlgItem(pDX->m_pDlgWnd, controlId);
    if (!w || pDX->Failed())
        return;
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    // A spin box is read through its inner edit, so text that is no number reaches the check below
    // instead of the box's own value.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        edit = spin->findChild<QLineEdit*>();
    if (!edit)
        return;
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    bool ok = false;
    // Blanks around the number are allowed: " 42 " gives 42. An empty field or "12a" fails, and
    // the member keeps its old value.
    const int v = edit->text().trimmed().toInt(&ok);
    if (!ok) {
        Msg(pDX->m_pDlgWnd, MB_OK | MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT);
        pDX->Fail(controlId);
        return;
    }
    value = v;
}

// Call this right after the DDX_Text of the same control. Both bounds are allowed: with 1 and 10,
// 10 passes and 11 fails. By then the member already holds the refused value.
void DDV_MinMaxInt(CDataExchange* pDX, int controlId, int value, int minVal, int maxVal)
{
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    if (value < minVal || value > maxVal) {
        MsgFmt(pDX->m_pDlgWnd, MB_OK | MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT_RANGE,
               {QString::number(minVal), QString::number(maxVal)});
        pDX->Fail(controlId);
    }
}

CPropertyPage::CPropertyPage(int dialogId, QWidget* parent) : QWidget(parent), m_dialogId(dialogId)
{
    setObjectName(QStringLiteral("Page%1").arg(dialogId));
}

// Each call uses a new exchange, so an earlier failure does not block this one, and success sets
// the failed id back to 0.
bool CPropertyPage::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    m_failedId = dx.FailedControl();
    return !dx.Failed();
}

// A derived page must have its controls in place before this runs, since the DDX functions
// silently pass over controls they cannot find.
bool CPropertyPage::OnInitDialog()
{
    UpdateData(false);
    return true;
}

CTabSheet::CTabSheet(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, &CTabSheet::OnTabChanged);
    installEventFilter(this);
    tabBar()->installEventFilter(this);
}

// Qt deletes the children of a widget that is destroyed, so each page is detached first to stay
// with its owner. A page its owner has already deleted reads as null here.
CTabSheet::~CTabSheet()
{
    for (const auto& page : m_pages) {
        if (page) {
            page->removeEventFilter(this);
            page->setParent(nullptr);
        }
    }
}

void CTabSheet::AddPage(CPropertyPage* page)
{
    m_pages.emplace_back(page);
    if (!m_activePage)
        m_activePage = page;
}

// Covers only the controls that exist now, which is why CreatePages calls it after OnInitDialog.
void CTabSheet::FilterKeysOf(QWidget* w)
{
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CTabSheet::CreatePages()
{
    // Adding the first tab makes it current and would signal a page change before the pages are
    // ready.
    const QSignalBlocker block(this);
    for (const auto& page : m_pages) {
        if (!page)
            continue;
        page->OnInitDialog();
        // The title is read after OnInitDialog, which may set it. A title of 45 characters loses
        // its last 6.
        const QString title = page->windowTitle().left(kMaxTitle);
        page->setEnabled(false);
        addTab(page, title);
        FilterKeysOf(page);
    }
    // With no active page, SetActivePage does not ask AddPage's first page to be left before it
    // was ever shown.
    m_activePage = nullptr;
    SetActivePage(0);
}

// The change signal arrives during setCurrentIndex, so the flag is up just long enough for
// OnTabChanged to ignore it.
void CTabSheet::SelectTabQuietly(int index)
{
    m_switching = true;
    setCurrentIndex(index);
    m_switching = false;
}

// The old page is asked first, then the new one is shown and asked. If either refuses, the old tab
// is selected again, which also undoes a click that has already moved the tab. When the new page
// refuses, the data taken from the old one stays taken.
bool CTabSheet::SetActivePage(int index)
{
    CPropertyPage* page = GetPage(index);
    if (!page)
        return false;
    // Read before the switch, which can move the focus. Someone moving along the tab strip stays
    // there; otherwise the focus goes into the new page.
    const bool tabsHadFocus = tabBar()->hasFocus();
    const int back = m_activePage ? GetPageIndex(m_activePage) : -1;
    if (m_activePage && !m_activePage->OnKillActive()) {
        SelectTabQuietly(back);
        return false;
    }
    SelectTabQuietly(index);
    if (!page->OnSetActive()) {
        SelectTabQuietly(back);
        return false;
    }
    if (m_activePage && m_activePage != page)
        m_activePage->setEnabled(false);
    m_activePage = page;
    page->setEnabled(true);
    if (!tabsHadFocus) {
        if (QWidget* first = FirstTabStop(page))
            first->setFocus(Qt::TabFocusReason);
    }
    return true;
}

QWidget* CTabSheet::FirstTabStop(QWidget* page)
{
    // The page's controls sit in the dialog's Tab order, not after the page.
    QWidget* top = page->window();
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        // Visibility is tested relative to the page, so a control counts even while the dialog
        // itself is not yet on screen.
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page))
            return w;
    }
    return nullptr;
}

bool CTabSheet::OnCtrlKey(const QKeyEvent* key)
{
    if (!(key->modifiers() & Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_Tab:
        ActivateNextPage(!(key->modifiers() & Qt::ShiftModifier));
        return true;
    // Qt usually reports Shift+Tab as Backtab, so the way back has two forms. The key counts as
    // used even when a page refuses the change.
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
        ActivateNextPage(false);
        return true;
    case Qt::Key_PageDown:
        ActivateNextPage(true);
        return true;
    default:
        return false;
    }
}

void CTabSheet::OnTabChanged(int index)
{
    if (m_switching || index < 0)
        return;
    SetActivePage(index);
}

bool CTabSheet::ActivateNextPage(bool forward)
{
    const int active = GetActiveIndex();
    if (active < 0 || count() == 0)
        return false;
    const int n = GetPageCount();
    // Wraps at both ends: with 3 pages, forward from 2 gives 0, and back from 0 gives (0 + 3 - 1)
    // % 3 = 2.
    return SetActivePage(forward ? (active + 1) % n : (active + n - 1) % n);
}

bool CTabSheet::CanLeaveActivePage()
{
    if (!m_activePage || m_activePage->OnKillActive())
        return true;
    SelectTabQuietly(GetPageIndex(m_activePage));
    return false;
}

// Returns 0, not -1, when no page is active.
int CTabSheet::GetActiveIndex() const
{
    return m_activePage ? GetPageIndex(m_activePage) : 0;
}

int CTabSheet::GetPageIndex(CPropertyPage* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i) {
        if (m_pages[i] == page)
            return int(i);
    }
    return -1;
}

CPropertyPage* CTabSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)].data() : nullptr;
}

void CTabSheet::RemovePage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    const bool wasActive = m_pages[size_t(index)] == m_activePage;
    m_pages.erase(m_pages.begin() + index);
    if (wasActive)
        m_activePage = m_pages.empty() ? nullptr : GetPage(std::min(index, GetPageCount() - 1));
}

bool CTabSheet::OnOKAllPages()
{
    // With three pages and page 1 active, the order is 0, 2, 1.
    std::vector<CPropertyPage*> order;
    for (const auto& page : m_pages) {
        if (page && page != m_activePage)
            order.push_back(page);
    }
    if (m_activePage)
        order.push_back(m_activePage);
    for (CPropertyPage* page : order) {
        if (!page->UpdateData(true)) {
            const int index = GetPageIndex(page);
            if (page != m_activePage) {
                // The failing page is made active directly, because SetActivePage would ask the
                // current page to be left and could be refused.
                if (m_activePage)
                    m_activePage->setEnabled(false);
                m_activePage = page;
                page->setEnabled(true);
                SelectTabQuietly(index);
            }
            // The page could not take the focus while it was hidden.
            if (QWidget* w = GetDlgItem(page, page->FailedControl()))
                w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    // Reached only when every page gave its data, so a failed check means no OnOK has run.
    for (CPropertyPage* page : order)
        page->OnOK();
    return true;
}

bool CTabSheet::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QTabWidget::eventFilter(watched, e);
    // Returning true keeps the key from the control that has the focus, which might use it itself.
    if (OnCtrlKey(static_cast<QKeyEvent*>(e)))
        return true;
    return QTabWidget::eventFilter(watched, e);
}

// The sheet is a member and also a child of the dialog. Members are destroyed before the base
// class deletes children, so it is not deleted twice.
CTabDlg::CTabDlg(int dialogId, int tabControlId, QWidget* parent) : CDialog(dialogId, parent), m_sheet(this)
{
    SetDlgItemId(&m_sheet, tabControlId);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&m_sheet);
    m_buttons = CreateStandardButtons(true);
    layout->addWidget(m_buttons);
}

bool CTabDlg::OnInitDialog()
{
    for (CPropertyPage* page : m_pages)
        m_sheet.AddPage(page);
    m_sheet.CreatePages();
    // The Tab key goes tab strip, the pages' controls, then the buttons, as
    // in the dialog's template; the pages were made before they came here.
    QWidget* prev = m_sheet.tabBar();
    for (int i = 0; i < m_sheet.GetPageCount(); ++i) {
        for (QWidget* w : m_sheet.GetPage(i)->findChildren<QWidget*>()) {
            if (w->focusPolicy() & Qt::TabFocus) {
                QWidget::setTabOrder(prev, w);
                prev = w;
            }
        }
    }
    for (QAbstractButton* b : m_buttons->buttons()) {
        QWidget::setTabOrder(prev, b);
        prev = b;
    }
    // CreatePages has already shown page 0. If the wanted page refuses, page 0 stays.
    if (m_nActiveIndex != 0)
        m_sheet.SetActivePage(m_nActiveIndex);
    return true;
}

void CTabDlg::keyPressEvent(QKeyEvent* e)
{
    if (m_sheet.OnCtrlKey(e)) {
        e->accept();
        return;
    }
    CDialog::keyPressEvent(e);
}

// The ring is rebuilt at each key press, so it follows the active page and controls that were
// disabled or hidden meanwhile. With 5 stops, Tab on the last (4) goes to 0 and Shift+Tab on the
// first goes to 4. If the focus is on none of them, the base class decides.
bool CTabDlg::focusNextPrevChild(bool next)
{
    const auto reachable = [](QWidget* w) {
        return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    };
    std::vector<QWidget*> ring;
    if (reachable(m_sheet.tabBar()))
        ring.push_back(m_sheet.tabBar());
    if (CPropertyPage* page = m_sheet.GetActivePage()) {
        for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && reachable(w))
                ring.push_back(w);
        }
    }
    for (QAbstractButton* b : m_buttons->buttons()) {
        if (reachable(b))
            ring.push_back(b);
    }
    QWidget* focus = focusWidget();
    const auto at = std::find(ring.begin(), ring.end(), focus);
    if (at == ring.end())
        return CDialog::focusNextPrevChild(next);
    const size_t n = ring.size();
    const size_t i = size_t(at - ring.begin());
    ring[next ? (i + 1) % n : (i + n - 1) % n]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The active page is asked through OnKillActive, which a page may override, before all data is
// taken. Clearing m_pages drops only the dialog's own list: the sheet still knows its pages, so
// the active index can be read afterwards.
bool CTabDlg::OnOK()
{
    if (!m_sheet.CanLeaveActivePage())
        return false;
    if (!m_sheet.OnOKAllPages())
        return false;
    m_pages.clear();
    m_nActiveIndex = m_sheet.GetActiveIndex();
    return true;
}

// Takes no data from the pages; the index is remembered just as on OK.
void CTabDlg::OnCancel()
{
    m_nActiveIndex = m_sheet.GetActiveIndex();
    m_pages.clear();
}
