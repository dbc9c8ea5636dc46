/*
 * Lets the user edit a live toolbar: Add, Remove and Move ask the bar through Notify, change it
 * directly, then rebuild both lists with Fill. The bar itself is the model; rows of m_current
 * match its button indices, m_pool holds what it offers, and m_removable keeps flags in button
 * order. OnInitDialog reads the pool before the first Fill, which draws from it. An answer of 0
 * from the bar refuses an insertion or removal and ends the reading of the pool.
 */
#include "controls/ToolbarCustomizeDlg.h"

#include "platform/Texts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// The text buffer the notifications fill.
constexpr int kTextBuffer = 128;
// Rows of the available list carry the index into the pool; -1 is the
// separator, which is always available.
constexpr int kSeparatorRow = -1;
} // namespace

CToolbarCustomizeDlg::CToolbarCustomizeDlg(CToolBar2& bar, QWidget* parent)
    : CDialog(IDD_CUSTOMIZE_TOOLBAR, parent), m_bar(bar)
{
    setWindowTitle(LoadString(IDS_CUSTOMIZE_CAPTION));
    auto button = [this](int id, int textId) {
        auto* b = new QPushButton(LoadString(textId), this);
        // Without this, a button that gets the focus would take Enter over from Close, the default
        // button.
        b->setAutoDefault(false);
        SetDlgItemId(b, id);
        return b;
    };
    m_available = new QListWidget(this);
    SetDlgItemId(m_available, IDC_AVAILABLE_BUTTONS);
    m_current = new QListWidget(this);
    SetDlgItemId(m_current, IDC_CURRENT_BUTTONS);
    for (QListWidget* list : {m_available, m_current})
        list->setIconSize(QSize(24, 24));
    m_add = button(IDC_ADD_BUTTON, IDS_ADD);
    m_remove = button(IDC_REMOVE_BUTTON, IDS_REMOVE);
    m_up = button(IDC_MOVE_UP, IDS_MOVE_UP);
    m_down = button(IDC_MOVE_DOWN, IDS_MOVE_DOWN);
    QPushButton* reset = button(IDC_RESET_BUTTONS, IDS_RESET);
    QPushButton* help = button(IDC_CUSTOMIZE_HELP, IDS_HELP);
    QPushButton* close = button(IDC_CUSTOMIZE_CLOSE, IDS_CLOSE);
    close->setDefault(true);

    auto* availableLabel = new QLabel(LoadString(IDS_AVAILABLE_LABEL), this);
    availableLabel->setBuddy(m_available);
    auto* currentLabel = new QLabel(LoadString(IDS_CURRENT_LABEL), this);
    currentLabel->setBuddy(m_current);

    auto* left = new QVBoxLayout;
    left->addWidget(availableLabel);
    left->addWidget(m_available);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(currentLabel);
    right->addWidget(m_current);
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {close, reset, help, m_up, m_down})
        side->addWidget(b);
    side->addStretch();
    auto* row = new QHBoxLayout(this);
    row->addLayout(left, 1);
    row->addLayout(middle);
    row->addLayout(right, 1);
    row->addLayout(side);

    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_up, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    connect(m_available, &QListWidget::itemDoubleClicked, this, [this] { OnAdd(); });
    connect(m_current, &QListWidget::itemDoubleClicked, this, [this] { OnRemove(); });
    connect(m_available, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_current, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
}

qintptr CToolbarCustomizeDlg::Notify(int code, int item, NMTOOLBAR* nm)
{
    NMTOOLBAR local;
    // The caller's record is used when given, so fields it filled in, such as cchText, reach the
    // bar and the answer comes back in the same record.
    NMTOOLBAR* n = nm ? nm : &local;
    n->code = code;
    n->iItem = item;
    return m_bar.OnNotify(n);
}

bool CToolbarCustomizeDlg::OnInitDialog()
{
    Notify(TBN_BEGINADJUST);
    ReadAvailable();
    m_removable.clear();
    for (int i = 0; i < m_bar.GetCount(); ++i)
        m_removable.push_back(Notify(TBN_QUERYDELETE, i) != 0);
    Fill(0, 0);
    return true;
}

void CToolbarCustomizeDlg::ReadAvailable()
{
    m_pool.clear();
    for (int i = 0;; ++i) {
        NMTOOLBAR nm;
        nm.cchText = kTextBuffer;
        // Only an answer of 0 ends the loop, so OnNotify must give one for an index past its last
        // item. A fresh record each round keeps one item's data out of the next.
        if (Notify(TBN_GETBUTTONINFOW, i, &nm) == 0)
            break;
        m_pool.push_back({nm.tbButton, nm.pszText});
    }
}

QString CToolbarCustomizeDlg::TextOf(const TBBUTTON& button) const
{
    if (button.fsStyle & TBSTYLE_SEP)
        return LoadString(IDS_SEPARATOR);
    // The pool's text wins, then the bar's own text, then the number: command 120 without either
    // text shows as "120".
    for (const Entry& e : m_pool) {
        if (e.button.idCommand == button.idCommand && !e.text.isEmpty())
            return e.text;
    }
    const int index = m_bar.CommandToIndex(button.idCommand);
    const QString own = index >= 0 ? m_bar.GetButtonText(index) : QString();
    return own.isEmpty() ? QString::number(button.idCommand) : own;
}

void CToolbarCustomizeDlg::Fill(int currentRow, int availableRow)
{
    const CImageList& images = m_bar.GetImageList();
    auto icon = [&](const TBBUTTON& b) {
        const bool has = !(b.fsStyle & TBSTYLE_SEP) && b.iBitmap >= 0 && b.iBitmap < images.GetImageCount();
        return has ? QIcon(images.Image(b.iBitmap)) : QIcon();
    };
    m_current->clear();
    for (int i = 0; i < m_bar.GetCount(); ++i) {
        TBBUTTON b;
        m_bar.GetButton(i, &b);
        auto* item = new QListWidgetItem(icon(b), TextOf(b), m_current);
        item->setData(Qt::UserRole, b.idCommand);
    }
    // The last row stands for the place after the last button.
    auto* end = new QListWidgetItem(LoadString(IDS_END_OF_BAR), m_current);
    end->setData(Qt::UserRole, -1);

    m_available->clear();
    auto* sep = new QListWidgetItem(LoadString(IDS_SEPARATOR), m_available);
    sep->setData(Qt::UserRole, kSeparatorRow);
    for (size_t p = 0; p < m_pool.size(); ++p) {
        // Commands already on the bar are left out, so row numbers and pool indices drift apart
        // and each item carries its index. With three entries and the second in use, row 0 is the
        // separator, row 1 holds index 0 and row 2 holds index 2.
        if (m_bar.CommandToIndex(m_pool[p].button.idCommand) >= 0)
            continue;
        auto* item = new QListWidgetItem(icon(m_pool[p].button), m_pool[p].text, m_available);
        item->setData(Qt::UserRole, int(p));
    }
    // Each list has at least one fixed row, so the upper bound is never below 0. With four
    // buttons, removing row 3 leaves rows 0 to 3, and the row past the last button becomes
    // current.
    m_current->setCurrentRow(std::clamp(currentRow, 0, m_current->count() - 1));
    m_available->setCurrentRow(std::clamp(availableRow, 0, m_available->count() - 1));
    UpdateButtons();
}

void CToolbarCustomizeDlg::UpdateButtons()
{
    const int row = m_current->currentRow();
    const int count = m_bar.GetCount();
    const bool onButton = row >= 0 && row < count;
    m_add->setEnabled(m_available->currentRow() >= 0);
    m_remove->setEnabled(onButton && (size_t(row) >= m_removable.size() || m_removable[size_t(row)]));
    m_up->setEnabled(onButton && row > 0);
    m_down->setEnabled(onButton && row + 1 < count);
}

void CToolbarCustomizeDlg::OnAdd()
{
    QListWidgetItem* chosen = m_available->currentItem();
    if (!chosen)
        return;
    int pos = m_current->currentRow();
    if (pos < 0 || pos > m_bar.GetCount())
        pos = m_bar.GetCount();
    if (Notify(TBN_QUERYINSERT, pos) == 0)
        return;
    const int p = chosen->data(Qt::UserRole).toInt();
    TBBUTTON b;
    if (p == kSeparatorRow)
        b.fsStyle = TBSTYLE_SEP;
    else
        b = m_pool[size_t(p)].button;
    SendInsertButton(&m_bar, pos, &b);
    // The flag goes in at the button's own index so that flags and buttons stay parallel; the min
    // keeps the iterator within the vector if that is shorter.
    m_removable.insert(m_removable.begin() + std::min<qsizetype>(pos, qsizetype(m_removable.size())), true);
    Notify(TBN_TOOLBARCHANGE);
    Fill(pos, m_available->currentRow());
}

void CToolbarCustomizeDlg::OnRemove()
{
    const int row = m_current->currentRow();
    if (row < 0 || row >= m_bar.GetCount())
        return;
    // The flag in m_removable only enables the Remove button; the bar's answer at this moment
    // decides.
    if (Notify(TBN_QUERYDELETE, row) == 0)
        return;
    m_bar.DeleteButton(row);
    if (size_t(row) < m_removable.size())
        m_removable.erase(m_removable.begin() + row);
    Notify(TBN_TOOLBARCHANGE);
    Fill(row, m_available->currentRow());
}

void CToolbarCustomizeDlg::OnMove(int delta)
{
    const int row = m_current->currentRow();
    const int to = row + delta;
    if (row < 0 || row >= m_bar.GetCount() || to < 0 || to >= m_bar.GetCount())
        return;
    if (Notify(TBN_QUERYINSERT, to) == 0)
        return;
    TBBUTTON b;
    m_bar.GetButton(row, &b);
    // The record is copied first because DeleteButton destroys the action. The target index counts
    // after the removal: in A B C, moving A from 0 to 1 leaves B C, and inserting at 1 gives B A
    // C. Moving B to 2 leaves two buttons, so index 2 is past the end and InsertButton appends.
    m_bar.DeleteButton(row);
    SendInsertButton(&m_bar, to, &b);
    if (size_t(row) < m_removable.size() && size_t(to) < m_removable.size())
        std::vector<bool>::swap(m_removable[size_t(row)], m_removable[size_t(to)]);
    Notify(TBN_TOOLBARCHANGE);
    Fill(to, m_available->currentRow());
}

void CToolbarCustomizeDlg::OnReset()
{
    Notify(TBN_RESET);
    // The bar's handler may have changed the number of buttons, so the flags are built anew for
    // the present count.
    m_removable.assign(size_t(m_bar.GetCount()), true);
    Fill(0, 0);
}

void CToolbarCustomizeDlg::OnHelp()
{
    Notify(TBN_CUSTHELP);
}

void CToolbarCustomizeDlg::done(int result)
{
    // However the dialog closes, the bar saves what it shows now.
    if (!m_ended) {
        m_ended = true;
        // Sent once, even if done runs again, and before the base class closes the dialog.
        Notify(TBN_ENDADJUST);
    }
    CDialog::done(result);
}

void RunToolbarCustomize(CToolBar2& bar)
{
    // The dialog keeps a reference to the bar, so the bar must outlive this call.
    CToolbarCustomizeDlg dlg(bar, bar.window());
    dlg.DoModal();
}
