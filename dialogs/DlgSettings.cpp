/*
 * Shows the program's settings on four tab pages and carries them in and out as one
 * SettingsValues. SetValues must come before the dialog runs, since it fills only the pages'
 * members; each page's DoDataExchange then moves them to the controls or back, depending on
 * m_bSaveAndValidate. Click handlers ask for confirmation or grey out dependent controls while the
 * page is open. GetValues reads the members again and is meant for use after OK, as leaving the
 * hot key page can change its members before that.
 */
#include "dialogs/DlgSettings.h"

#include "controls/HelpService.h"
#include "controls/HotKeyCtrl.h"
#include "controls/WindowHelpers.h"
#include "platform/AppOpts.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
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

// The layout places the box, while the id is what IsChecked, SetChecked and the data exchange find
// it by.
QCheckBox* AddCheck(QWidget* page, QBoxLayout* layout, int id, int textId)
{
    auto* box = new QCheckBox(GetLangString(textId), page);
    SetDlgItemId(box, id);
    layout->addWidget(box);
    return box;
}

// A missing control, or one that is not a check box, counts as unchecked.
bool IsChecked(QWidget* page, int id)
{
    auto* box = qobject_cast<QCheckBox*>(GetDlgItem(page, id));
    return box && box->isChecked();
}

// Changing a box from code does not emit clicked, so the handlers can take a tick back without
// being called again.
void SetChecked(QWidget* page, int id, bool on)
{
    if (auto* box = qobject_cast<QCheckBox*>(GetDlgItem(page, id)))
        box->setChecked(on);
}

} // namespace

// Protection.
PPSettingsProtection::PPSettingsProtection(QWidget* parent) : CPropertyPage(IDD_SETTINGS_PROTECTION, parent)
{
    auto* l = new QVBoxLayout(this);
    AddCheck(this, l, IDC_SETTINGS_SHELL_COMMANDS, IDL_SETTINGS_SHELL_COMMANDS);
    connect(AddCheck(this, l, IDC_SETTINGS_RESUME_ON_LOCK, IDL_SETTINGS_RESUME_ON_LOCK), &QCheckBox::clicked, this,
            [] {});
    connect(AddCheck(this, l, IDC_SETTINGS_CLEAR_HISTORY, IDL_SETTINGS_CLEAR_HISTORY), &QCheckBox::clicked, this,
            [this] { OnClearHistory(); });
    connect(AddCheck(this, l, IDC_SETTINGS_SAFE_MODE, IDL_SETTINGS_SAFE_MODE), &QCheckBox::clicked, this,
            [this] { OnSafeMode(); });
    l->addStretch();
}

bool PPSettingsProtection::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(IDL_SETTINGS_PROTECTION_PAGE));
    return true;
}

// The same calls serve both directions. Filling the boxes emits no clicked signal, so a stored
// tick does not bring up the questions of OnSafeMode or OnClearHistory.
void PPSettingsProtection::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SETTINGS_SHELL_COMMANDS, m_bShellCommands);
    DDX_Check(pDX, IDC_SETTINGS_SAFE_MODE, m_bSafeMode);
    DDX_Check(pDX, IDC_SETTINGS_RESUME_ON_LOCK, m_bResumeOnLock);
    DDX_Check(pDX, IDC_SETTINGS_CLEAR_HISTORY, m_bClearHistory);
}

// Asks only when the box has just been ticked. Mind the sense of the answer: Yes takes the tick
// back and opens the help on this setting, while any other answer leaves it ticked. OnClearHistory
// works the other way round.
void PPSettingsProtection::OnSafeMode()
{
    if (!IsChecked(this, IDC_SETTINGS_SAFE_MODE))
        return;
    if (Msg(this, MB_YESNO | MB_ICONEXCLAMATION, IDL_SETTINGS_SAFE_MODE_QUESTION) == IDYES) {
        SetChecked(this, IDC_SETTINGS_SAFE_MODE, false);
        RequestHelp(IDC_SETTINGS_SAFE_MODE, HELP_CONTEXT);
    }
}

// The tick stays only after Yes. Nothing is cleared here; the choice just leaves the dialog as
// clearHistory.
void PPSettingsProtection::OnClearHistory()
{
    if (!IsChecked(this, IDC_SETTINGS_CLEAR_HISTORY))
        return;
    if (Msg(this, MB_YESNO | MB_ICONEXCLAMATION, IDS_CLEAR_HISTORY_QUESTION) != IDYES)
        SetChecked(this, IDC_SETTINGS_CLEAR_HISTORY, false);
}

// Hot key.
PPSettingsHotKey::PPSettingsHotKey(QWidget* parent) : CPropertyPage(IDD_SETTINGS_HOT_KEY, parent)
{
    auto* l = new QVBoxLayout(this);
    connect(AddCheck(this, l, IDC_SETTINGS_USE_HOT_KEY, IDL_SETTINGS_USE_HOT_KEY), &QCheckBox::clicked, this,
            [this] { EnableControls(); });
    m_hotKeyCtrl = new CHotKeyCtrl(this);
    SetDlgItemId(m_hotKeyCtrl, IDC_SETTINGS_HOT_KEY);
    l->addWidget(m_hotKeyCtrl);
    AddCheck(this, l, IDC_SETTINGS_ALL_USERS, IDL_SETTINGS_HOT_KEY_ALL_USERS);
    auto* note = new QLabel(GetLangString(IDL_SETTINGS_HOT_KEY_NOTE), this);
    note->setWordWrap(true);
    SetDlgItemId(note, IDC_SETTINGS_HOT_KEY_NOTE);
    l->addWidget(note);
    l->addStretch();
}

bool PPSettingsHotKey::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(IDL_SETTINGS_HOT_KEY_PAGE));
    return true;
}

void PPSettingsHotKey::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SETTINGS_USE_HOT_KEY, m_bUseHotKey);
    DDX_Check(pDX, IDC_SETTINGS_ALL_USERS, m_bAllUsers);
    // The hot key control has no exchange helper here, so both directions are written out: key and
    // modifiers are read as a pair when saving and set as a pair when loading.
    if (pDX->m_bSaveAndValidate) {
        m_hotKeyCtrl->GetHotKey(m_wVirtualKey, m_wModifiers);
    } else {
        m_hotKeyCtrl->SetHotKey(m_wVirtualKey, m_wModifiers);
        // Loading changes the check box without a click, so the key field has to be brought in
        // line here.
        EnableControls();
    }
}

void PPSettingsHotKey::EnableControls()
{
    EnableDlgItem(this, IDC_SETTINGS_HOT_KEY, IsChecked(this, IDC_SETTINGS_USE_HOT_KEY));
}

// Refuses to leave the page while the hot key is switched on but incomplete: a key without
// modifiers is turned down just as modifiers without a key are. With the box unticked nothing is
// checked.
bool PPSettingsHotKey::OnKillActive()
{
    if (IsChecked(this, IDC_SETTINGS_USE_HOT_KEY)) {
        // Reads the control straight into the members, so they change even when the page is then
        // refused.
        m_hotKeyCtrl->GetHotKey(m_wVirtualKey, m_wModifiers);
        if (m_wVirtualKey == 0 || m_wModifiers == 0) {
            Msg(this, MB_OK | MB_ICONEXCLAMATION, IDL_SETTINGS_NO_HOT_KEY);
            return false;
        }
    }
    return CPropertyPage::OnKillActive();
}

// Notification icon.
PPSettingsTaskbarIcon::PPSettingsTaskbarIcon(QWidget* parent) : CPropertyPage(IDD_SETTINGS_ICON, parent)
{
    auto* l = new QVBoxLayout(this);
    connect(AddCheck(this, l, IDC_SETTINGS_SHOW_ICON, IDL_SETTINGS_SHOW_ICON), &QCheckBox::clicked, this,
            [this] { EnableControls(); });
    AddCheck(this, l, IDC_SETTINGS_NOTIFICATIONS, IDL_SETTINGS_NOTIFICATIONS);
    AddCheck(this, l, IDC_SETTINGS_FLASH_WHEN_PAUSED, IDL_SETTINGS_FLASH_WHEN_PAUSED);
    AddCheck(this, l, IDC_SETTINGS_HIDE_WHEN_PROTECTED, IDL_SETTINGS_HIDE_WHEN_PROTECTED);
    AddCheck(this, l, IDC_SETTINGS_ALL_USERS, IDL_SETTINGS_ICON_ALL_USERS);
    l->addStretch();
}

bool PPSettingsTaskbarIcon::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(IDL_SETTINGS_ICON_PAGE));
    return true;
}

void PPSettingsTaskbarIcon::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SETTINGS_HIDE_WHEN_PROTECTED, m_bHideWhenProtected);
    DDX_Check(pDX, IDC_SETTINGS_SHOW_ICON, m_bShowIcon);
    DDX_Check(pDX, IDC_SETTINGS_NOTIFICATIONS, m_bShowNotifications);
    DDX_Check(pDX, IDC_SETTINGS_FLASH_WHEN_PAUSED, m_bFlashWhenPaused);
    DDX_Check(pDX, IDC_SETTINGS_ALL_USERS, m_bAllUsers);
    // Needed only when loading; a user's click reaches EnableControls through the signal.
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

// The other four boxes mean something only while the icon is shown. They are greyed, not unticked,
// so their settings come back when the icon is switched on again.
void PPSettingsTaskbarIcon::EnableControls()
{
    const bool on = IsChecked(this, IDC_SETTINGS_SHOW_ICON);
    for (int id : {IDC_SETTINGS_NOTIFICATIONS, IDC_SETTINGS_FLASH_WHEN_PAUSED, IDC_SETTINGS_HIDE_WHEN_PROTECTED,
                   IDC_SETTINGS_ALL_USERS})
        EnableDlgItem(this, id, on);
}

// Miscellaneous.
void PopulateFreqList(QComboBox* list, int frequency)
{
    list->clear();
    // The position in this list is the stored value, 0 for every start up to 3 for monthly, so the
    // order must not change.
    for (const char* text : {"At every start", "Daily", "Weekly", "Monthly"})
        list->addItem(QString::fromLatin1(text));
    // A value outside the list, such as 4 or -1, selects nothing instead of some wrong entry.
    list->setCurrentIndex(frequency >= 0 && frequency < list->count() ? frequency : -1);
}

PPSettingsOptions::PPSettingsOptions(QWidget* parent) : CPropertyPage(IDD_SETTINGS_OPTIONS, parent)
{
    auto* l = new QVBoxLayout(this);
    AddCheck(this, l, IDC_SETTINGS_SKIP_PAUSE_PROMPT, IDL_SETTINGS_SKIP_PAUSE_PROMPT);
    AddCheck(this, l, IDC_SETTINGS_SPLASH, IDL_SETTINGS_SPLASH);
    AddCheck(this, l, IDC_SETTINGS_PROMPT_KEEP_SKIP, IDL_SETTINGS_PROMPT_KEEP_SKIP);
    AddCheck(this, l, IDC_SETTINGS_ALWAYS_RESUME, IDL_SETTINGS_ALWAYS_RESUME);
    auto* purgeRow = new QHBoxLayout;
    auto* purge = new QCheckBox(GetLangString(IDL_SETTINGS_PURGE), this);
    SetDlgItemId(purge, IDC_SETTINGS_PURGE);
    connect(purge, &QCheckBox::clicked, this, [this] { EnableControls(); });
    purgeRow->addWidget(purge);
    auto* hours = new QLineEdit(this);
    // Digits only, but the empty text is allowed too, so the field can be cleared while typing.
    hours->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), hours));
    SetDlgItemId(hours, IDC_SETTINGS_PURGE_HOURS);
    purgeRow->addWidget(hours);
    // The up-down control steps the hours between 1 and 999; a typed value is
    // checked only when the page's data is taken.
    auto* spin = new QWidget(this);
    // Both arrows sit in one widget with an id of its own, so EnableControls can switch them
    // together with a single call.
    SetDlgItemId(spin, IDC_SETTINGS_PURGE_SPIN);
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    for (int step : {1, -1}) {
        auto* b = new QToolButton(spin);
        b->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setObjectName(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        // Holding an arrow down keeps stepping.
        b->setAutoRepeat(true);
        b->setFixedHeight(11);
        connect(b, &QToolButton::clicked, hours, [hours, step] {
            // An empty field reads as 0, so either arrow turns it into 1. A typed 5000 drops to
            // 999 on the first step, and 999 stays 999 on the way up.
            const int v = std::clamp(hours->text().toInt() + step, 1, 999);
            hours->setText(QString::number(v));
        });
        spinLayout->addWidget(b);
    }
    purgeRow->addWidget(spin);
    l->addLayout(purgeRow);
    auto* updRow = new QHBoxLayout;
    auto* upd = new QCheckBox(GetLangString(IDL_SETTINGS_CHECK_UPDATES), this);
    SetDlgItemId(upd, IDC_SETTINGS_CHECK_UPDATES);
    connect(upd, &QCheckBox::clicked, this, [this] { EnableControls(); });
    updRow->addWidget(upd);
    auto* freq = new QComboBox(this);
    SetDlgItemId(freq, IDC_SETTINGS_UPDATE_FREQUENCY);
    updRow->addWidget(freq);
    l->addLayout(updRow);
    l->addStretch();
}

bool PPSettingsOptions::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    setWindowTitle(GetLangString(IDL_SETTINGS_OPTIONS_PAGE));
    // The list is filled after the first exchange: its selection is the
    // stored frequency, not the member.
    bool check = false;
    // Weekly is selected unless GetCheck4UpdatesSettings puts another value here.
    int frequency = 2;
    GetCheck4UpdatesSettings(&check, &frequency);
    PopulateFreqList(qobject_cast<QComboBox*>(GetDlgItem(this, IDC_SETTINGS_UPDATE_FREQUENCY)), frequency);
    EnableControls();
    // A box that arrives ticked is greyed and cannot be unticked here; one that arrives unticked
    // can still be ticked. EnableControls does not touch this box, so the lock lasts.
    if (m_bPromptKeepSkip)
        EnableDlgItem(this, IDC_SETTINGS_PROMPT_KEEP_SKIP, false);
    return true;
}

void PPSettingsOptions::DoDataExchange(CDataExchange* pDX)
{
    DDX_Check(pDX, IDC_SETTINGS_SPLASH, m_bSplash);
    DDX_Check(pDX, IDC_SETTINGS_ALWAYS_RESUME, m_bAlwaysResume);
    DDX_Check(pDX, IDC_SETTINGS_SKIP_PAUSE_PROMPT, m_bSkipPauseResumePrompt);
    DDX_Check(pDX, IDC_SETTINGS_CHECK_UPDATES, m_bCheckUpdates);
    DDX_CBIndex(pDX, IDC_SETTINGS_UPDATE_FREQUENCY, m_nUpdateFrequency);
    DDX_Check(pDX, IDC_SETTINGS_PROMPT_KEEP_SKIP, m_bPromptKeepSkip);
    DDX_Check(pDX, IDC_SETTINGS_PURGE, m_bPurgeSessions);
    DDX_Text(pDX, IDC_SETTINGS_PURGE_HOURS, m_nPurgeHours);
    // Must follow the DDX_Text of the same field, since it checks the number that call has just
    // read. The range starts at 0, so a typed 0 passes although the arrows stop at 1.
    DDV_MinMaxInt(pDX, IDC_SETTINGS_PURGE_HOURS, m_nPurgeHours, 0, kMaxPurgeHours);
    if (!pDX->m_bSaveAndValidate)
        EnableControls();
}

// The hours and their arrows follow the purge box, and the frequency list follows the update box.
// Called after each load and on each click of either box.
void PPSettingsOptions::EnableControls()
{
    EnableDlgItem(this, IDC_SETTINGS_PURGE_HOURS, IsChecked(this, IDC_SETTINGS_PURGE));
    EnableDlgItem(this, IDC_SETTINGS_PURGE_SPIN, IsChecked(this, IDC_SETTINGS_PURGE));
    EnableDlgItem(this, IDC_SETTINGS_UPDATE_FREQUENCY, IsChecked(this, IDC_SETTINGS_CHECK_UPDATES));
}

DlgSettings::DlgSettings(QWidget* parent) : CTabDlg(IDD_SETTINGS, IDC_SETTINGS_TABS, parent)
{
    // The pages are members of the dialog, so their values can still be read once it has closed.
    // activePage is a page index, so another order here would change which page a given number
    // opens.
    AddPage(&m_protection);
    AddPage(&m_hotKey);
    AddPage(&m_icon);
    AddPage(&m_options);
    // Help is the framework's help command of the dialog.
    if (QWidget* help = GetDlgItem(IDHELP))
        SetDlgItemId(help, ID_HELP);
}

bool DlgSettings::OnInitDialog()
{
    CTabDlg::OnInitDialog();
    setWindowIcon(LoadIconResource(238));
    setWindowTitle(GetLangString(IDL_SETTINGS_CAPTION));
    return true;
}

// Touches no control: a call made while the pages are already showing would not be seen until
// their next load. Each setting needs a line here and its counterpart in GetValues, or it is lost
// on the way in or out.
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
    // Selects the page to open with; GetValues hands the index back, so the caller can reopen the
    // dialog on the same page.
    m_nActiveIndex = v.activePage;
}

// Returns what the members hold, not what the controls show, so edits not yet taken over by a
// page's data exchange are missing from it.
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
