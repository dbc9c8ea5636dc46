/*
 * Lets the user pick a source and a target entry from two lists with the same texts. The caller
 * fills m_users and both indexes before running the dialog; OnInitDialog puts them into the lists,
 * and OnOK writes the choice back only when the two differ.
 */
#include "dialogs/DlgCopyUser.h"

#include "controls/WindowHelpers.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

namespace {
constexpr int kComboChars = 20;
}

DlgCopyUser::DlgCopyUser(QWidget* parent)
    : CDialog(IDD_COPY_USER, parent), m_targetList(new QComboBox(this)), m_sourceList(new QComboBox(this))
{
    SetDlgItemId(m_targetList, IDC_COPY_TARGET);
    SetDlgItemId(m_sourceList, IDC_COPY_SOURCE);
    // A long user name is elided, never a reason to widen the dialog.
    KeepComboWidth(m_sourceList, kComboChars);
    KeepComboWidth(m_targetList, kComboChars);
    auto* from = new QLabel(this);
    SetDlgItemId(from, IDC_COPY_SOURCE_LABEL);
    from->setBuddy(m_sourceList);
    auto* to = new QLabel(this);
    SetDlgItemId(to, IDC_COPY_TARGET_LABEL);
    to->setBuddy(m_targetList);
    auto* grid = new QGridLayout(this);
    grid->addWidget(from, 0, 0);
    grid->addWidget(to, 0, 1);
    grid->addWidget(m_sourceList, 1, 0);
    grid->addWidget(m_targetList, 1, 1);
    // The empty row 2 takes the spare height and keeps the buttons at the bottom.
    grid->setRowStretch(2, 1);
    grid->addWidget(CreateStandardButtons(true), 3, 0, 1, 2);
    resize(380, 160);
}

bool DlgCopyUser::OnInitDialog()
{
    setWindowTitle(GetLangString(IDL_COPY_CAPTION));
    GetDlgItem(IDC_COPY_SOURCE_LABEL)->setProperty("text", GetLangString(IDL_COPY_SOURCE_LABEL));
    GetDlgItem(IDC_COPY_TARGET_LABEL)->setProperty("text", GetLangString(IDL_COPY_TARGET_LABEL));
    m_sourceList->addItems(m_users);
    m_targetList->addItems(m_users);
    // The index can only be selected once the items are there.
    m_sourceList->setCurrentIndex(m_source);
    m_targetList->setCurrentIndex(m_target);
    return true;
}

// Refuses equal indexes and leaves the members as they were. With no users both lists answer -1,
// which becomes 65535 twice, so that case is refused as well.
bool DlgCopyUser::OnOK()
{
    const uint16_t source = uint16_t(m_sourceList->currentIndex());
    const uint16_t target = uint16_t(m_targetList->currentIndex());
    if (source == target) {
        Msg(this, MB_OK, IDL_COPY_SAME_USER);
        return false;
    }
    m_source = source;
    m_target = target;
    return true;
}
