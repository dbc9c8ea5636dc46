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

class AdminSettings {
public:
    // fs and host must outlive the settings; host may be null. The built-in
    // filters take this computer's folders from fs and programFolder (the
    // program's own folder, a Windows path).
    AdminSettings(const WinFs& fs, FolderTreeHost* host, const QString& programFolder) : m_tree(fs, host)
    {
        m_filters.SetBuiltInSource(&fs, programFolder);
    }
    AdminSettings(const AdminSettings&) = delete;
    AdminSettings& operator=(const AdminSettings&) = delete;

    // The holders as the document takes them, with the application's
    // master-password record.
    DocHolders Holders(KEY_PW_DATA_EX& appRecord)
    {
        return DocHolders{m_tree, m_users, m_filters, m_trusted, appRecord, m_working};
    }

    FolderTree m_tree;
    UserList m_users;
    FilterList m_filters;
    TrustedLists m_trusted;
    KPWD m_working;
};
