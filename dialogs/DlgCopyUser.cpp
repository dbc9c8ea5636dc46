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
    SetDlgItemId(m_targetList, 3192);
    SetDlgItemId(m_sourceList, 3191);
    // A long user name is elided, never a reason to widen the dialog.
    KeepComboWidth(m_sourceList, kComboChars);
    KeepComboWidth(m_targetList, kComboChars);
    auto* from = new QLabel(this);
    SetDlgItemId(from, 1387);
    from->setBuddy(m_sourceList);
    auto* to = new QLabel(this);
    SetDlgItemId(to, 1388);
    to->setBuddy(m_targetList);
    auto* grid = new QGridLayout(this);
    grid->addWidget(from, 0, 0);
    grid->addWidget(to, 0, 1);
    grid->addWidget(m_sourceList, 1, 0);
    grid->addWidget(m_targetList, 1, 1);
    grid->setRowStretch(2, 1);
    grid->addWidget(CreateStandardButtons(true), 3, 0, 1, 2);
    resize(380, 160);
}

bool DlgCopyUser::OnInitDialog()
{
    setWindowTitle(GetLangString(40450));
    GetDlgItem(1387)->setProperty("text", GetLangString(40451));
    GetDlgItem(1388)->setProperty("text", GetLangString(40452));
    m_sourceList->addItems(m_users);
    m_targetList->addItems(m_users);
    m_sourceList->setCurrentIndex(m_source);
    m_targetList->setCurrentIndex(m_target);
    return true;
}

bool DlgCopyUser::OnOK()
{
    const uint16_t source = uint16_t(m_sourceList->currentIndex());
    const uint16_t target = uint16_t(m_targetList->currentIndex());
    if (source == target) {
        Msg(this, MB_OK, 40479);
        return false;
    }
    m_source = source;
    m_target = target;
    return true;
}
