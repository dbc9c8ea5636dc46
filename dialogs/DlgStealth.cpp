/*
 * Builds the whole dialog in its constructor: traces fills a list that is for reading only, since
 * its selection is not used, and hide decides which radio button starts checked. OnOK stores the
 * choice in m_bHide for the caller.
 */
#include "dialogs/DlgStealth.h"

#include "controls/WindowHelpers.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

DlgStealth::DlgStealth(const QStringList& traces, bool hide, QWidget* parent)
    : CDialog(IDD_STEALTH, parent), m_bHide(hide)
{
    setWindowTitle(LoadString(IDS_STEALTH_CAPTION));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(LoadString(IDS_STEALTH_LIST), this);
    layout->addWidget(label);
    auto* list = new QListWidget(this);
    SetDlgItemId(list, IDC_STEALTH_LIST);
    list->addItems(traces);
    label->setBuddy(list);
    layout->addWidget(list);
    m_hideButton = new QRadioButton(LoadString(IDS_STEALTH_HIDE), this);
    SetDlgItemId(m_hideButton, IDC_STEALTH_HIDE);
    m_showButton = new QRadioButton(LoadString(IDS_STEALTH_SHOW), this);
    SetDlgItemId(m_showButton, IDC_STEALTH_SHOW);
    (hide ? m_hideButton : m_showButton)->setChecked(true);
    layout->addWidget(m_hideButton);
    layout->addWidget(m_showButton);
    layout->addWidget(CreateStandardButtons(false));
    setMinimumWidth(480);
}

bool DlgStealth::OnOK()
{
    // Both radio buttons have the dialog as parent, so Qt keeps them exclusive and reading one is
    // enough.
    m_bHide = m_hideButton->isChecked();
    return true;
}
