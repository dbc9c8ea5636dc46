#include "dialogs/DlgSettings.h"

#include "controls/HelpService.h"
#include "controls/HotKeyCtrl.h"
#include "controls/WindowHelpers.h"
#include "platform/AppOpts.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <QVBoxLayout>
#include <algorithm>

namespace {

QCheckBox* AddCheck(QWidget* page, QBoxLayout* layout, int id, int textId)
{
    auto* box = new QCheckBox(GetLangString(textId), page);
    SetDlgItemId(box, id);
    layout->addWidget(box);
    return box;
}

bool IsChecked(QWidget* page, int id)
{
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(page, id));
    return box && box->isChecked();
}

void SetChecked(QWidget* page, int id, bool on)
{
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(page, id)))
        box->setChecked(on);
}

} // namespace

// Protection.
PPSettingsProtection::PPSettingsProtection(QWidget* parent) : CPropertyPage(520, parent)
{
    auto* l = new QVBoxLayout(this);
    AddCheck(this, l, 3237, 40372);
    connect(AddCheck(this, l, 3011, 40373), &QCheckBox::clicked, this, [] {});
    connect(AddCheck(this, l, 1293, 40374), &QCheckBox::clicked, this, [this] { OnClearHistory(); });
    connect(AddCheck(this, l, 1295, 40375), &QCheckBox::clicked, this, [this] { OnSafeMode(); });
    l->addStretch();
}

bool PPSettingsProtection::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(40368));
    return true;
}

void PPSettingsProtection::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, 3237, m_bShellCommands);
    DDX_Check(pDX, 1295, m_bSafeMode);
    DDX_Check(pDX, 3011, m_bResumeOnLock);
    DDX_Check(pDX, 1293, m_bClearHistory);
}

void PPSettingsProtection::OnSafeMode()
{
    if (!IsChecked(this, 1295))
        return;
    if (Msg(this, MB_YESNO | MB_ICONEXCLAMATION, 40482) == IDYES) {
        SetChecked(this, 1295, false);
        RequestHelp(1295, HELP_CONTEXT);
    }
}

void PPSettingsProtection::OnClearHistory()
{
    if (!IsChecked(this, 1293))
        return;
    if (Msg(this, MB_YESNO | MB_ICONEXCLAMATION, 7063) != IDYES)
        SetChecked(this, 1293, false);
}

// Hot key.
PPSettingsHotKey::PPSettingsHotKey(QWidget* parent) : CPropertyPage(533, parent)
{
    auto* l = new QVBoxLayout(this);
    connect(AddCheck(this, l, 1279, 40381), &QCheckBox::clicked, this, [this] { EnableControls(); });
    m_hotKeyCtrl = new CHotKeyCtrl(this);
    SetDlgItemId(m_hotKeyCtrl, 1280);
    l->addWidget(m_hotKeyCtrl);
    AddCheck(this, l, 1328, 40382);
    auto* note = new QLabel(GetLangString(40383), this);
    note->setWordWrap(true);
    SetDlgItemId(note, 1375);
    l->addWidget(note);
    l->addStretch();
}

bool PPSettingsHotKey::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(40370));
    return true;
}

void PPSettingsHotKey::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, 1279, m_bUseHotKey);
    DDX_Check(pDX, 1328, m_bAllUsers);
    if (pDX->m_bSaveAndValidate) {
        m_hotKeyCtrl->GetHotKey(m_wVirtualKey, m_wModifiers);
    } else {
        m_hotKeyCtrl->SetHotKey(m_wVirtualKey, m_wModifiers);
        EnableControls();
    }
}

void PPSettingsHotKey::EnableControls()
{
    EnableDlgItem(this, 1280, IsChecked(this, 1279));
}

bool PPSettingsHotKey::OnKillActive()
{
    if (IsChecked(this, 1279)) {
        m_hotKeyCtrl->GetHotKey(m_wVirtualKey, m_wModifiers);
        if (m_wVirtualKey == 0 || m_wModifiers == 0) {
            Msg(this, MB_OK | MB_ICONEXCLAMATION, 40481);
            return false;
        }
    }
    return CPropertyPage::OnKillActive();
}

// Notification icon.
PPSettingsTaskbarIcon::PPSettingsTaskbarIcon(QWidget* parent) : CPropertyPage(534, parent)
{
    auto* l = new QVBoxLayout(this);
    connect(AddCheck(this, l, 1281, 40376), &QCheckBox::clicked, this, [this] { EnableControls(); });
    AddCheck(this, l, 1284, 40377);
    AddCheck(this, l, 1282, 40378);
    AddCheck(this, l, 1283, 40379);
    AddCheck(this, l, 1328, 40380);
    l->addStretch();
}

bool PPSettingsTaskbarIcon::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(40369));
    return true;
}

void PPSettingsTaskbarIcon::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, 1283, m_bHideWhenProtected);
    DDX_Check(pDX, 1281, m_bShowIcon);
    DDX_Check(pDX, 1284, m_bShowNotifications);
    DDX_Check(pDX, 1282, m_bFlashWhenPaused);
    DDX_Check(pDX, 1328, m_bAllUsers);
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

void PPSettingsTaskbarIcon::EnableControls()
{
    const bool on = IsChecked(this, 1281);
    for (int id : {1284, 1282, 1283, 1328})
        EnableDlgItem(this, id, on);
}

// Miscellaneous.
void PopulateFreqList(QComboBox* list, int frequency)
{
    list->clear();
    for (const char* text : {"At every start", "Daily", "Weekly", "Monthly"})
        list->addItem(QString::fromLatin1(text));
    list->setCurrentIndex(frequency >= 0 && frequency < list->count() ? frequency : -1);
}

PPSettingsOptions::PPSettingsOptions(QWidget* parent) : CPropertyPage(519, parent)
{
    auto* l = new QVBoxLayout(this);
    AddCheck(this, l, 1358, 40384);
    AddCheck(this, l, 3005, 40385);
    AddCheck(this, l, 1332, 40386);
    AddCheck(this, l, 1331, 40387);
    auto* purgeRow = new QHBoxLayout;
    auto* purge = new QCheckBox(GetLangString(40388), this);
    SetDlgItemId(purge, 1359);
    connect(purge, &QCheckBox::clicked, this, [this] { EnableControls(); });
    purgeRow->addWidget(purge);
    auto* hours = new QLineEdit(this);
    hours->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), hours));
    SetDlgItemId(hours, 1360);
    purgeRow->addWidget(hours);
    // The up-down control steps the hours between 1 and 999; a typed value is
    // checked only when the page's data is taken.
    auto* spin = new QWidget(this);
    SetDlgItemId(spin, 1361);
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    for (int step : {1, -1}) {
        auto* b = new QToolButton(spin);
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setObjectName(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        b->setAutoRepeat(true);
        b->setFixedHeight(11);
        connect(b, &QToolButton::clicked, hours, [hours, step] {
            const int v = std::clamp(hours->text().toInt() + step, 1, 999);
            hours->setText(QString::number(v));
        });
        spinLayout->addWidget(b);
    }
    purgeRow->addWidget(spin);
    l->addLayout(purgeRow);
    auto* updRow = new QHBoxLayout;
    auto* upd = new QCheckBox(GetLangString(40389), this);
    SetDlgItemId(upd, 1311);
    connect(upd, &QCheckBox::clicked, this, [this] { EnableControls(); });
    updRow->addWidget(upd);
    auto* freq = new QComboBox(this);
    SetDlgItemId(freq, 1312);
    updRow->addWidget(freq);
    l->addLayout(updRow);
    l->addStretch();
}

bool PPSettingsOptions::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(40371));
    // The list is filled after the first exchange: its selection is the
    // stored frequency, not the member.
    bool check = false;
    int frequency = 2;
    GetCheck4UpdatesSettings(&check, &frequency);
    PopulateFreqList(qobject_cast<QComboBox*>(GetDlgItem(this, 1312)), frequency);
    EnableControls();
    if (m_bPromptKeepSkip)
        EnableDlgItem(this, 1332, false);
    return true;
}

void PPSettingsOptions::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, 3005, m_bSplash);
    DDX_Check(pDX, 1331, m_bAlwaysResume);
    DDX_Check(pDX, 1358, m_bSkipPauseResumePrompt);
    DDX_Check(pDX, 1311, m_bCheckUpdates);
    DDX_CBIndex(pDX, 1312, m_nUpdateFrequency);
    DDX_Check(pDX, 1332, m_bPromptKeepSkip);
    DDX_Check(pDX, 1359, m_bPurgeSessions);
    DDX_Text(pDX, 1360, m_nPurgeHours);
    DDV_MinMaxInt(pDX, 1360, m_nPurgeHours, 0, 32000);
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

void PPSettingsOptions::EnableControls()
{
    EnableDlgItem(this, 1360, IsChecked(this, 1359));
    EnableDlgItem(this, 1361, IsChecked(this, 1359));
    EnableDlgItem(this, 1312, IsChecked(this, 1311));
}

DlgSettings::DlgSettings(QWidget* parent) : CTabDlg(508, 3033, parent)
{
    AddPage(&m_protection);
    AddPage(&m_hotKey);
    AddPage(&m_icon);
    AddPage(&m_options);
    // Help is the framework's help command of the dialog.
    if (QWidget* help = GetDlgItem(IDHELP))
        SetDlgItemId(help, 57670);
}

bool DlgSettings::OnInitDialog()
{
    CTabDlg::OnInitDialog();
    setWindowIcon(LoadIconResource(238));
    setWindowTitle(GetLangString(40367));
    return true;
}

void DlgSettings::SetValues(const SettingsValues& v)
{
    m_protection.m_bSafeMode = v.safeMode;
    m_protection.m_bResumeOnLock = v.resumeOnLock;
    m_protection.m_bShellCommands = v.shellCommands;
    m_protection.m_bClearHistory = v.clearHistory;
    m_hotKey.m_bUseHotKey = v.useHotKey;
    m_hotKey.m_bAllUsers = v.hotKeyAllUsers;
    m_hotKey.m_wVirtualKey = v.virtualKey;
    m_hotKey.m_wModifiers = v.modifiers;
    m_icon.m_bHideWhenProtected = v.hideWhenProtected;
    m_icon.m_bShowIcon = v.showIcon;
    m_icon.m_bFlashWhenPaused = v.flashWhenPaused;
    m_icon.m_bAllUsers = v.iconAllUsers;
    m_icon.m_bShowNotifications = v.showNotifications;
    m_options.m_bSplash = v.splash;
    m_options.m_bAlwaysResume = v.alwaysResume;
    m_options.m_bSkipPauseResumePrompt = v.skipPauseResumePrompt;
    m_options.m_bPurgeSessions = v.purgeSessions;
    m_options.m_nPurgeHours = v.purgeHours;
    m_options.m_bPromptKeepSkip = v.promptKeepSkip;
    m_options.m_bCheckUpdates = v.checkUpdates;
    m_options.m_nUpdateFrequency = v.updateFrequency;
    m_nActiveIndex = v.activePage;
}

SettingsValues DlgSettings::GetValues() const
{
    SettingsValues v;
    v.safeMode = m_protection.m_bSafeMode;
    v.resumeOnLock = m_protection.m_bResumeOnLock;
    v.shellCommands = m_protection.m_bShellCommands;
    v.clearHistory = m_protection.m_bClearHistory;
    v.useHotKey = m_hotKey.m_bUseHotKey;
    v.hotKeyAllUsers = m_hotKey.m_bAllUsers;
    v.virtualKey = m_hotKey.m_wVirtualKey;
    v.modifiers = m_hotKey.m_wModifiers;
    v.hideWhenProtected = m_icon.m_bHideWhenProtected;
    v.showIcon = m_icon.m_bShowIcon;
    v.flashWhenPaused = m_icon.m_bFlashWhenPaused;
    v.iconAllUsers = m_icon.m_bAllUsers;
    v.showNotifications = m_icon.m_bShowNotifications;
    v.splash = m_options.m_bSplash;
    v.alwaysResume = m_options.m_bAlwaysResume;
    v.skipPauseResumePrompt = m_options.m_bSkipPauseResumePrompt;
    v.purgeSessions = m_options.m_bPurgeSessions;
    v.purgeHours = m_options.m_nPurgeHours;
    v.promptKeepSkip = m_options.m_bPromptKeepSkip;
    v.checkUpdates = m_options.m_bCheckUpdates;
    v.updateFrequency = m_options.m_nUpdateFrequency;
    v.activePage = m_nActiveIndex;
    return v;
}
