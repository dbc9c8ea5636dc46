/*
 * Edits an ordered list of account names and keeps with each name the key it came in with. The
 * list rows hold the state: the name is a row's text and the key its item data, so renaming or
 * moving a row keeps its key, while an added row has none. Add and Rename test a trial copy of the
 * names before touching the list, and OnOK tests the final list again. Do runs the dialog and
 * returns the rows through Items, or nullopt if it was not confirmed.
 */
#include "dialogs/DlgUserMgr.h"

#include "controls/WindowHelpers.h"
#include "model/UserListEdit.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kKeyRole = Qt::UserRole;
// Stands for "no key" in a row's data. Items turns it back into nullopt, so a real key must not be
// -1.
constexpr int kNoKey = -1;
} // namespace

DlgUserMgr::DlgUserMgr(int mode, const std::vector<UserEditItem>& items, const QStringList& accounts, QWidget* parent)
    : CDialog(IDD_USER_MGR, parent), m_mode(mode), m_list(new QListWidget(this)), m_name(new QComboBox(this))
{
    setWindowTitle(LoadString(mode == UsersMode ? IDS_USERS_CAPTION : IDS_TRUSTED_USERS_CAPTION));
    SetDlgItemId(m_list, IDC_USERS_LIST);
    SetDlgItemId(m_name, IDC_USERS_NAME);
    m_name->setEditable(true);
    // Room for a "DOMAIN\account" name; a longer account is elided.
    KeepComboWidth(m_name, int(QStringLiteral("OFFICE\\account-name").size()));
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->addItems(accounts);
    // Adding items to an empty combo box makes the first one current; this leaves the field blank
    // instead.
    m_name->setCurrentIndex(-1);
    // No cut at the limit: a longer name is refused with a message
    // (CheckUserNames), never stored as less than was typed.
    for (const UserEditItem& item : items) {
        auto* row = new QListWidgetItem(item.m_name, m_list);
        row->setData(kKeyRole, item.m_key ? *item.m_key : kNoKey);
    }

    auto* label = new QLabel(LoadString(IDS_USERS_NAME_LABEL), this);
    label->setBuddy(m_name);
    auto button = [this](int id, const QString& text) {
        auto* b = new QPushButton(text, this);
        SetDlgItemId(b, id);
        // Qt makes push buttons in a dialog auto-default, so a focused one would take Enter.
        // UpdateDefaultButton is to decide that alone.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* add = button(IDC_USERS_ADD, LoadString(IDS_USERS_ADD));
    QPushButton* rename = button(IDC_USERS_RENAME, LoadString(IDS_USERS_RENAME));
    QPushButton* remove = button(IDC_USERS_REMOVE, GetLangString(IDL_REMOVE));
    QPushButton* up = button(IDC_USERS_UP, LoadString(IDS_USERS_UP));
    QPushButton* down = button(IDC_USERS_DOWN, LoadString(IDS_USERS_DOWN));
    auto* side = new QVBoxLayout;
    side->addWidget(label);
    side->addWidget(m_name);
    side->addWidget(add);
    side->addWidget(rename);
    side->addWidget(remove);
    side->addSpacing(8);
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(CreateStandardButtons(false));
    resize(480, 320);

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(rename, &QPushButton::clicked, this, [this] { OnRename(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(up, &QPushButton::clicked, this, [this] { OnMove(false); });
    connect(down, &QPushButton::clicked, this, [this] { OnMove(true); });
    // Selecting a row copies its name into the field, ready to be renamed. With no current row the
    // field keeps its text.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            m_name->setEditText(m_list->item(row)->text());
        UpdateButtons();
    });
    connect(m_name, &QComboBox::editTextChanged, this, [this] { UpdateDefaultButton(); });
    // Done after the connections, so that the first name reaches the field through the handler
    // above.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    UpdateButtons();
}

QStringList DlgUserMgr::Names() const
{
    QStringList names;
    for (int i = 0; i < m_list->count(); ++i)
        names.append(m_list->item(i)->text());
    return names;
}

std::vector<UserEditItem> DlgUserMgr::Items() const
{
    std::vector<UserEditItem> items;
    for (int i = 0; i < m_list->count(); ++i) {
        const int key = m_list->item(i)->data(kKeyRole).toInt();
        items.push_back({m_list->item(i)->text(), key == kNoKey ? std::nullopt : std::optional<int>(key)});
    }
    return items;
}

// Reports the first problem CheckUserNames returns for a proposed list; a text id of 0 means there
// is none. The list widget is not changed here, so a refused name stays in the field for
// correction.
bool DlgUserMgr::Check(const QStringList& names)
{
    const UserNameProblem p = CheckUserNames(names, m_mode == UsersMode);
    if (p.m_textId == 0)
        return true;
    MsgFmt(this, MB_OK | MB_ICONEXCLAMATION, p.m_textId, {p.m_name, p.m_other});
    return false;
}

void DlgUserMgr::UpdateButtons()
{
    const int row = m_list->currentRow();
    GetDlgItem(IDC_USERS_RENAME)->setEnabled(row >= 0);
    GetDlgItem(IDC_USERS_REMOVE)->setEnabled(row >= 0);
    // Up needs a row above and Down a row below: of three rows, row 0 allows only Down and row 2
    // only Up.
    GetDlgItem(IDC_USERS_UP)->setEnabled(row > 0);
    GetDlgItem(IDC_USERS_DOWN)->setEnabled(row >= 0 && row < m_list->count() - 1);
    UpdateDefaultButton();
}

void DlgUserMgr::UpdateDefaultButton()
{
    // Enter adds a name typed into the field; once the field holds a listed
    // name (or nothing), Enter is OK again.
    const QString name = m_name->currentText().trimmed();
    const bool adds = !name.isEmpty() && !Names().contains(name, Qt::CaseInsensitive);
    auto* add = static_cast<QPushButton*>(GetDlgItem(IDC_USERS_ADD));
    auto* ok = static_cast<QPushButton*>(GetDlgItem(IDOK));
    // This runs on each edit of the field, so it stops early when Add already has the right state.
    // Otherwise the default passes between Add and OK.
    if (add->isDefault() == adds)
        return;
    (adds ? ok : add)->setDefault(false);
    (adds ? add : ok)->setDefault(true);
}

void DlgUserMgr::OnAdd()
{
    const QString name = m_name->currentText().trimmed();
    QStringList names = Names();
    // The new name joins a copy of the list, so that it is checked together with the names already
    // there.
    names.append(name);
    if (!Check(names))
        return;
    auto* row = new QListWidgetItem(name, m_list);
    row->setData(kKeyRole, kNoKey);
    m_list->setCurrentItem(row);
}

void DlgUserMgr::OnRename()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const QString name = m_name->currentText().trimmed();
    QStringList names = Names();
    // Replacing the old name in the copy keeps the new one from being compared with it, so a
    // change of case alone does not clash with the row itself.
    names[row] = name;
    if (!Check(names))
        return;
    m_list->item(row)->setText(name);
    // The current row has not changed, so no signal does this: the field now holds a listed name,
    // and Enter must go back to OK.
    UpdateDefaultButton();
}

void DlgUserMgr::OnRemove()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // The list gives up ownership of a taken item, so it is deleted here. The selection then stays
    // at the same index, or moves to the new last row.
    delete m_list->takeItem(row);
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    UpdateButtons();
}

void DlgUserMgr::OnMove(bool down)
{
    const int row = m_list->currentRow();
    const int to = down ? row + 1 : row - 1;
    // The row needs its own test: with nothing selected, row is -1 and moving down would give a
    // target of 0, which looks valid.
    if (row < 0 || to < 0 || to >= m_list->count())
        return;
    QListWidgetItem* item = m_list->takeItem(row);
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

bool DlgUserMgr::OnOK()
{
    const QStringList names = Names();
    const UserNameProblem p = CheckUserNames(names, m_mode == UsersMode);
    if (p.m_textId == 0)
        return true;
    // Unlike Check, this selects the offending row before the message appears. The names passed to
    // the constructor were not checked there, so a problem can first show up at OK.
    m_list->setCurrentRow(p.m_index);
    MsgFmt(this, MB_OK | MB_ICONEXCLAMATION, p.m_textId, {p.m_name, p.m_other});
    return false;
}

std::optional<std::vector<UserEditItem>> DlgUserMgr::Do(QWidget* parent, int mode,
                                                        const std::vector<UserEditItem>& items, const WinFs& fs)
{
    DlgUserMgr dlg(mode, items, fs.GetUserAccounts(), parent);
    if (dlg.DoModal() != IDOK)
        return std::nullopt;
    return dlg.Items();
}
