/*
 * Edits an ordered list of program paths and the mode that says how the list is read. The caller
 * sets m_programs and m_listMode before opening; OnInitDialog shows them, and from then on the
 * list widget and the radio buttons hold the working state. OnOK writes that state back to the
 * members. OnRestoreDefaults changes the members at once, so they are a result only after OK. Both
 * ways of browsing for a program end in AddProgram, which checks the path before it becomes a row.
 */
#include "dialogs/DlgTrusted.h"

#include "controls/BrowseService.h"
#include "controls/WindowHelpers.h"
#include "model/TrustedLists.h"
#include "platform/Advisor.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPathParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QPushButton* NewButton(QWidget* parent, int id)
{
    auto* b = new QPushButton(parent);
    SetDlgItemId(b, id);
    return b;
}
QLabel* NewLabel(QWidget* parent, int id)
{
    auto* l = new QLabel(parent);
    SetDlgItemId(l, id);
    return l;
}
} // namespace

// Creates the controls without their texts, which LoadTexts sets later by control id. Members are
// initialized in the order the class declares them, so m_spin must stay declared before m_up and
// m_down, which take it as their parent.
DlgTrusted::DlgTrusted(const WinFs& fs, QWidget* parent)
    : CDialog(IDD_TRUSTED, parent), m_fs(fs), m_list(new QListWidget(this)), m_spin(new QWidget(this)),
      m_up(new QToolButton(m_spin)), m_down(new QToolButton(m_spin)), m_listed(new QRadioButton(this)),
      m_allExcept(new QRadioButton(this))
{
    SetDlgItemId(m_list, IDC_TRUSTED_LIST);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    SetDlgItemId(m_spin, IDC_TRUSTED_SPIN);
    m_up->setObjectName(QStringLiteral("up"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setObjectName(QStringLiteral("down"));
    m_down->setArrowType(Qt::DownArrow);
    auto* spinLayout = new QVBoxLayout(m_spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    spinLayout->addWidget(m_up);
    spinLayout->addWidget(m_down);
    SetDlgItemId(m_listed, IDC_TRUSTED_LISTED);
    SetDlgItemId(m_allExcept, IDC_TRUSTED_ALL_EXCEPT);

    auto* side = new QVBoxLayout;
    auto* order = new QHBoxLayout;
    order->addWidget(m_spin);
    order->addWidget(NewLabel(this, IDC_TRUSTED_ORDER_LABEL));
    order->addStretch();
    side->addLayout(order);
    side->addWidget(NewButton(this, IDC_TRUSTED_REMOVE));
    side->addSpacing(8);
    side->addWidget(NewLabel(this, IDC_TRUSTED_ADD_LABEL));
    side->addWidget(NewButton(this, IDC_TRUSTED_ADD_RUNNING));
    side->addWidget(NewButton(this, IDC_TRUSTED_ADD));
    auto* group = new QGroupBox(this);
    SetDlgItemId(group, IDC_TRUSTED_GROUP);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_listed);
    groupLayout->addWidget(m_allExcept);
    side->addWidget(group);
    side->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(NewButton(this, IDC_TRUSTED_RESTORE));
    bottom->addStretch();
    bottom->addWidget(CreateStandardButtons(true));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    resize(620, 330);

    // These connections look the buttons up by id, so they must come after the layout code that
    // creates them. The casts hold because NewButton makes each of these controls a QPushButton.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_up, &QToolButton::clicked, this, [this] { OnMove(false); });
    connect(m_down, &QToolButton::clicked, this, [this] { OnMove(true); });
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_TRUSTED_ADD_RUNNING)), &QPushButton::clicked, this,
            [this] { OnTask(); });
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_TRUSTED_ADD)), &QPushButton::clicked, this, [this] { OnFile(); });
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_TRUSTED_REMOVE)), &QPushButton::clicked, this,
            [this] { OnRemove(); });
    connect(static_cast<QPushButton*>(GetDlgItem(IDC_TRUSTED_RESTORE)), &QPushButton::clicked, this,
            [this] { OnRestoreDefaults(); });
}

// Sets the texts and also checks the radio button that matches m_listMode. Mode 1 selects "all
// except"; any other value, including the initial -1, selects "listed".
void DlgTrusted::LoadTexts()
{
    setWindowTitle(GetLangString(IDL_TRUSTED_CAPTION));
    // The text goes through Qt's property system, which needs no cast to the button's own type.
    // The pattern adds a shortcut mark and dots: "Remove" would become "&Remove...".
    GetDlgItem(IDC_TRUSTED_ADD_RUNNING)
        ->setProperty("text", QStringLiteral("&%1...").arg(GetLangString(IDL_ADD_RUNNING_PROGRAM)));
    GetDlgItem(IDC_TRUSTED_ADD)->setProperty("text", QStringLiteral("&%1...").arg(GetLangString(IDL_ADD_PROGRAM_FILE)));
    GetDlgItem(IDC_TRUSTED_REMOVE)->setProperty("text", QStringLiteral("&%1...").arg(GetLangString(IDL_REMOVE)));
    GetDlgItem(IDC_TRUSTED_ORDER_LABEL)->setProperty("text", GetLangString(IDL_ORDER_LABEL));
    GetDlgItem(IDC_TRUSTED_ADD_LABEL)->setProperty("text", GetLangString(IDL_TRUSTED_ADD_LABEL));
    GetDlgItem(IDC_TRUSTED_GROUP)->setProperty("title", GetLangString(IDL_TRUSTED_GROUP));
    m_listed->setText(GetLangString(IDL_TRUSTED_LISTED));
    m_allExcept->setText(GetLangString(IDL_TRUSTED_ALL_EXCEPT));
    GetDlgItem(IDC_TRUSTED_RESTORE)->setProperty("text", GetLangString(IDL_RESTORE_DEFAULTS));
    (m_listMode == 1 ? m_allExcept : m_listed)->setChecked(true);
}

bool DlgTrusted::OnInitDialog()
{
    LoadTexts();
    FillList();
    UpdateButtons();
    return true;
}

bool DlgTrusted::OnOK()
{
    const int mode = m_allExcept->isChecked() ? 1 : 0;
    // Only mode 1 asks for confirmation. An answer of 0 refuses OK before either member has been
    // written, so both keep their values.
    if (mode == 1 && GetAdvisor()->Show(IDL_TRUSTED_ALL_EXCEPT_ADVICE, 5, 1) == 0)
        return false;
    m_listMode = mode;
    // The rows are the working copy, so m_programs is rebuilt from them in their current order.
    m_programs.clear();
    for (int i = 0; i < m_list->count(); ++i)
        m_programs.append(m_list->item(i)->text());
    return true;
}

void DlgTrusted::FillList()
{
    m_list->clear();
    // The list view's scroll bar follows its widest path by itself.
    m_list->addItems(m_programs);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

// Runs on every change of the current row. The direct calls cover cases where no such change is
// signalled, such as opening with an empty list.
void DlgTrusted::UpdateButtons()
{
    const bool selected = m_list->currentRow() >= 0;
    GetDlgItem(IDC_TRUSTED_REMOVE)->setEnabled(selected);
    m_spin->setEnabled(selected);
}

void DlgTrusted::AddProgram(const QString& path)
{
    // A name Windows refuses would reach the configuration and the rule
    // files as a program no computer can run.
    if (!WinPathParts::Parse(path)) {
        MsgFmt(this, MB_OK | MB_ICONEXCLAMATION, IDS_PROGRAM_NAME_BAD, {path});
        return;
    }
    // The comparison ignores case, as Windows file names do: "C:\A.exe" and "c:\a.exe" count as
    // one program. A duplicate is not added; the row that already holds it is selected instead.
    for (int i = 0; i < m_list->count(); ++i) {
        if (m_list->item(i)->text().compare(path, Qt::CaseInsensitive) == 0) {
            MsgFmt(this, MB_OK | MB_ICONEXCLAMATION, IDL_TRUSTED_ALREADY_LISTED, {path});
            m_list->setCurrentRow(i);
            return;
        }
    }
    // A new program goes in front of the selected one: with A, B, C and B selected, adding X gives
    // A, X, B, C. Without a selection it goes to the end.
    const int sel = m_list->currentRow();
    if (sel >= 0) {
        m_list->insertItem(sel, path);
        // The insertion pushed the old selection down one row, so this moves the selection to the
        // new program.
        m_list->setCurrentRow(sel);
    } else {
        m_list->addItem(path);
    }
    UpdateButtons();
}

void DlgTrusted::OnTask()
{
    if (const std::optional<QString> path =
            GetBrowseService()->BrowseForRunningModule(this, QStringLiteral("QVANTA64|QV64"));
        path && !path->isEmpty())
        AddProgram(*path);
}

void DlgTrusted::OnFile()
{
    BrowseFileRequest request;
    // Caps the whole filter, pattern included, at 255 characters.
    request.filter = (GetLangString(IDL_PROGRAM_FILES_FILTER) + QStringLiteral(" (*.exe)|*.exe")).left(255);
    request.title = GetLangString(IDL_TRUSTED_BROWSE_TITLE);
    if (const std::optional<QString> path = GetBrowseService()->BrowseForFile(this, request); path && !path->isEmpty())
        AddProgram(*path);
}

void DlgTrusted::OnRemove()
{
    const int sel = m_list->currentRow();
    if (sel < 0)
        return;
    if (MsgFmt(this, MB_YESNO | MB_ICONQUESTION, IDL_TRUSTED_REMOVE_QUESTION, {m_list->item(sel)->text()}) != IDYES)
        return;
    // takeItem removes the row from the list and hands its ownership to the caller, hence the
    // delete.
    delete m_list->takeItem(sel);
    // Selects the row that moved up into the gap, or the new last row: removing row 2 of three
    // gives min(2, 1) = 1.
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(sel, m_list->count() - 1));
    UpdateButtons();
}

void DlgTrusted::OnRestoreDefaults()
{
    if (Msg(this, MB_YESNO | MB_ICONQUESTION, IDL_TRUSTED_RESTORE_QUESTION) != IDYES)
        return;
    // The members are reset first because FillList and LoadTexts read them. Edits made to the rows
    // since the dialog opened are dropped.
    ResetTrustedProgramsToDefaults(m_programs, m_fs);
    m_listMode = 0;
    FillList();
    UpdateButtons();
    // Called again for the radio buttons, which must follow the new m_listMode.
    LoadTexts();
}

void DlgTrusted::OnMove(bool down)
{
    const int i = m_list->currentRow();
    const int n = m_list->count();
    if (i < 0)
        return;
    const int to = down ? i + 1 : i - 1;
    // The first row does not move up nor the last one down; the order does not wrap around.
    if (to < 0 || to >= n)
        return;
    QListWidgetItem* item = m_list->takeItem(i);
    // The target index fits both directions, because it is the position in the finished list.
    // Moving B down in A, B, C leaves A, C after the take, and inserting at 2 gives A, C, B.
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}
