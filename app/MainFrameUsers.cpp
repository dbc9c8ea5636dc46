// The main frame's user list and trusted lists: the user bar's combo box as
// a view of the user list, the current user, and the commands that edit the
// lists or remove and copy a user's values.
#include "app/MainFrame.h"

#include "app/AdminApp.h"
#include "app/MainBars.h"
#include "app/MainMenu.h"
#include "controls/IconMenu.h"
#include "controls/WaitCursor.h"
#include "dialogs/DlgCopyUser.h"
#include "dialogs/DlgTrusted.h"
#include "dialogs/DlgUserMgr.h"
#include "model/AdminSettings.h"
#include "model/FolderRowList.h"
#include "model/UserListEdit.h"
#include "platform/MessagePump.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QComboBox>
#include <QCursor>
#include <QPushButton>
#include <QSignalBlocker>

// Ties the user bar, the current user and the trusted lists to the settings, which hold the real
// data. The combo box is a copy of the user list, and a generation number tells when that copy is
// out of date. A pick in the combo and a call from code both end in SelectUser, which moves the
// combo silently and then switches the settings. The editing commands share one pattern: fill a
// dialog from the settings, leave everything as it was on cancel, otherwise write back and mark
// the document modified.
void CMainFrame::InitUserCommands()
{
    AddCommand(IDC_USER_BUTTON, [this] { OnUserBarMenu(); });
    AddCommand(ID_MODIFY_USER_LIST, [this] { OnModifyUserList(); });
    AddCommand(ID_TRUSTED_USERS, [this] { OnTrustedUsers(); });
    AddCommand(ID_TRUSTED_PROGRAMS, [this] { OnTrustedPrograms(); });
    AddCommand(ID_REMOVE_ALL_RESTRICTIONS, [this] { OnRemoveAllRestrictionsForCurrentUser(); });
    AddCommand(ID_COPY_ALL_RESTRICTIONS, [this] { OnCopyAllRestrictionsToAnotherUser(); });
}

void CMainFrame::ConnectUserBar()
{
    if (!m_wndUserBar)
        return;
    if (QComboBox* combo = m_wndUserBar->UserCombo())
        connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) { OnUserSelChange(index); });
    // The button runs the same command that is registered above, so a click and the command share
    // one handler.
    if (QPushButton* button = m_wndUserBar->UserButton())
        connect(button, &QPushButton::clicked, this, [this] { RunCommand(*this, IDC_USER_BUTTON); });
}

QComboBox* CMainFrame::GetUserCombo() const
{
    return m_wndUserBar ? m_wndUserBar->UserCombo() : nullptr;
}

// Rebuilds the combo from the user list and shows the current user. Row i of the combo is entry i
// of the list, which OnUserSelChange relies on when it turns a row back into a user.
void CMainFrame::FillUserCombo()
{
    QComboBox* combo = GetUserCombo();
    if (!combo || !m_settings)
        return;
    const UserList& users = m_settings->m_users;
    // Noted with each fill, so SyncUserCombo refills only after the list has changed again.
    m_userComboGeneration = users.Generation();
    // Clearing and adding rows changes the combo's index. Unblocked, each change would reach
    // OnUserSelChange and switch the user halfway through the fill.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (int i = 0; i < users.GetUserCount(); ++i)
        combo->addItem(users.GetEntryText(i));
    for (int i = 0; i < users.GetUserCount(); ++i) {
        if (users.GetUser(i)->Id() == users.GetCurrentUser()) {
            combo->setCurrentIndex(i);
            break;
        }
    }
}

void CMainFrame::SyncUserCombo()
{
    if (m_settings && m_settings->m_users.Generation() != m_userComboGeneration)
        FillUserCombo();
}

void CMainFrame::ResetUserList()
{
    if (!m_settings)
        return;
    m_settings->m_users.ResetUserList();
    FillUserCombo();
}

void CMainFrame::ResetTrustedUsers()
{
    if (m_settings)
        m_settings->m_trusted.ResetTrustedUsers();
}

void CMainFrame::ResetUsers()
{
    ResetUserList();
    ResetTrustedUsers();
}

bool CMainFrame::IsTrustedUser(const QString& name) const
{
    return m_settings && m_settings->m_trusted.IsTrustedUser(name);
}

// Makes the user with this id the current one. The combo works with rows and the settings with
// ids, so the row is searched for first. An id without a row leaves the combo as it is, but the
// settings are still switched.
void CMainFrame::SelectUser(uint16_t id)
{
    if (!m_settings)
        return;
    UserList& users = m_settings->m_users;
    if (QComboBox* combo = GetUserCombo()) {
        // The combo can lag behind the list until the next sync, so both counts bound the search.
        for (int i = 0; i < users.GetUserCount() && i < combo->count(); ++i) {
            if (users.GetUser(i)->Id() == id) {
                // Without the blocker, setting the row would call OnUserSelChange and so come back
                // into this method.
                const QSignalBlocker quiet(combo);
                combo->setCurrentIndex(i);
                break;
            }
        }
    }
    m_settings->SelectUser(id, m_viewMode);
    UpdateTrustedUserLabel();
}

void CMainFrame::OnUserSelChange(int index)
{
    if (!m_settings)
        return;
    // A row without a user record, such as the -1 of an emptied combo, must not change the current
    // user, hence the test of the record.
    if (const UserRecord* record = m_settings->m_users.GetUser(index))
        SelectUser(record->Id());
}

void CMainFrame::OnUserBarMenu()
{
    // Brings the frame's state up to date before the menu is built.
    RunIdlePass();
    CSMenu menu;
    menu.CreatePopup();
    menu.AppendItem(ID_MODIFY_USER_LIST, GetLangString(MainMenuItemTextId(ID_MODIFY_USER_LIST)));
    menu.AppendItem(ID_TRUSTED_USERS, GetLangString(MainMenuItemTextId(ID_TRUSTED_USERS)));
    menu.AppendItem(ID_REMOVE_ALL_RESTRICTIONS, GetLangString(IDL_REMOVE_USER_RESTRICTIONS_ITEM));
    menu.AppendItem(ID_COPY_ALL_RESTRICTIONS, GetLangString(IDL_COPY_USER_RESTRICTIONS_ITEM));
    const int id = TrackPopupMenu(menu.GetMenu(), QCursor::pos());
    // Posted rather than run here, so that the popup and this handler are finished before the
    // command opens a dialog of its own. An id of 0 means that nothing was picked.
    if (id != 0)
        PostCommand(this, id);
}

void CMainFrame::OnModifyUserList()
{
    const WinFs* fs = FileSystem();
    if (!m_settings || !fs)
        return;
    UserList& users = m_settings->m_users;
    std::vector<UserEditItem> in;
    // Starts at 1 because entry 0 is not offered for editing. Each item carries its index in the
    // full list: with three users the dialog gets the entries 1 and 2.
    for (int i = 1; i < users.GetUserCount(); ++i)
        in.push_back({users.GetEntryText(i), i});
    const std::optional<std::vector<UserEditItem>> out = DlgUserMgr::Do(this, DlgUserMgr::UsersMode, in, *fs);
    if (!out)
        return;
    CSWaitCursor wait;
    ModifyUserList(users, m_settings->m_tree, m_settings->m_filters, *out);
    // The edit can add, drop or rename users, so the combo is refilled before the current user is
    // selected in it.
    FillUserCombo();
    SelectUser(users.GetCurrentUser());
    SetModified(true);
}

void CMainFrame::OnTrustedUsers()
{
    const WinFs* fs = FileSystem();
    if (m_settings && fs) {
        QStringList& trusted = m_settings->m_trusted.m_users;
        std::vector<UserEditItem> in;
        for (int i = 0; i < trusted.size(); ++i)
            in.push_back({trusted[i], i});
        if (const auto out = DlgUserMgr::Do(this, DlgUserMgr::TrustedUsersMode, in, *fs)) {
            // The dialog's result replaces the whole list in the order it returns. An empty result
            // therefore empties the list, while a cancel skips this block.
            trusted.clear();
            for (const UserEditItem& item : *out)
                trusted.append(item.m_name);
            SetModified(true);
        }
    }
    UpdateTrustedUserLabel();
}

void CMainFrame::OnTrustedPrograms()
{
    const WinFs* fs = FileSystem();
    if (!m_settings || !fs)
        return;
    TrustedLists& trusted = m_settings->m_trusted;
    DlgTrusted dlg(*fs, this);
    dlg.m_programs = trusted.m_programs;
    dlg.m_listMode = trusted.m_trustedNotListed ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return;
    SetModified(true);
    trusted.m_programs = dlg.m_programs;
    trusted.m_trustedNotListed = dlg.m_listMode ? 1 : 0;
}

void CMainFrame::OnRemoveAllRestrictionsForCurrentUser()
{
    if (!m_settings)
        return;
    const uint16_t user = m_settings->m_users.GetCurrentUser();
    // User 0 has its name taken from the language texts instead of the user list.
    const QString name = user == 0 ? GetLangString(IDL_DEFAULT_USER) : m_settings->m_users.GetCurrentUserName();
    if (MsgFmt(this, MB_OKCANCEL | MB_ICONEXCLAMATION, IDL_REMOVE_USER_RESTRICTIONS_QUESTION, {name}) != IDOK)
        return;
    // The restricted list's rule reads the effective pairs of this user,
    // whatever view is shown.
    m_settings->m_tree.ComputeEffectiveAttributes(nullptr, user, 0, 0);
    const int count = RemoveAllRestrictionsForUser(m_settings->m_tree, m_settings->m_filters, user);
    SetModified(true);
    ::RefreshListViews(m_settings->m_tree, m_viewMode);
    // The count is what the removal returned, shown together with the name that was asked about.
    MsgFmt(this, MB_ICONINFORMATION, IDS_RESTRICTIONS_REMOVED, {QString::number(count), name});
}

void CMainFrame::OnCopyAllRestrictionsToAnotherUser()
{
    if (!m_settings)
        return;
    UserList& users = m_settings->m_users;
    DlgCopyUser dlg(this);
    for (int i = 0; i < users.GetUserCount(); ++i)
        dlg.m_users.append(users.GetEntryText(i));
    // Both choices start at the current user.
    dlg.m_source = dlg.m_target = users.GetCurrentUser();
    if (dlg.DoModal() != IDOK)
        return;
    CopyAllRestrictions(m_settings->m_tree, m_settings->m_filters, dlg.m_source, dlg.m_target);
    SetModified(true);
    // The current user stays the same, so the combo needs no change. Selecting it again in the
    // settings lets the current view follow the copied values.
    m_settings->SelectUser(users.GetCurrentUser(), m_viewMode);
}
