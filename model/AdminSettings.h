#pragma once
// The settings of the configuration while the program runs: what the main
// frame keeps (the user list, the trusted programs and users, the working
// copy of the master-password block) and the data the folder-tree and
// filters views show (the folder tree, the filter list). The main frame holds
// this object; the configuration document reads and writes through it.
#include "model/CAdminDoc.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/MasterPassword.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "model/ViewMode.h"

class AdminSettings {
public:
    // fs and host must outlive the settings; host may be null. The built-in
    // filters take this computer's folders from fs and programFolder (the
    // program's own folder, a Windows path).
    AdminSettings(const WinFs& fs, FolderTreeHost* host, const QString& programFolder) : m_tree(fs, host, &m_users)
    {
        m_filters.SetBuiltInSource(&fs, programFolder);
        m_filters.SetUserList(&m_users);
    }
    AdminSettings(const AdminSettings&) = delete;
    AdminSettings& operator=(const AdminSettings&) = delete;

    // The holders as the document takes them, with the application's
    // master-password record.
    DocHolders Holders(KEY_PW_DATA_EX& appRecord)
    {
        return DocHolders{m_tree, m_users, m_filters, m_trusted, appRecord, m_working};
    }

    // The one place the current user changes: the user list takes it, the
    // tree's effective pairs and the filter rows are computed for it, the
    // shown list of folders (the locked folders or the restricted list;
    // other modes show neither) is refilled from the same
    // walk of the tree, and each holder tells its observers once. Everything
    // is computed even for the current user: its values may have changed
    // (a renumbering, a copy of another user's values). A hidden list keeps
    // its rows; showing it refills it.
    void SelectUser(uint16_t id, ViewMode viewMode);
    // SelectUser with no list shown; nothing happens when the user is
    // current and the tree was computed for it already.
    void SetCurrentUser(uint16_t id)
    {
        if (id == m_users.GetCurrentUser() && id == m_tree.ComputedUser() && m_computedOnce)
            return;
        SelectUser(id, FolderTreeView);
    }

    UserList m_users; // before the tree, which reads the current user from it
    FolderTree m_tree;
    FilterList m_filters;
    TrustedLists m_trusted;
    KPWD m_working;

private:
    bool m_computedOnce = false;
};
