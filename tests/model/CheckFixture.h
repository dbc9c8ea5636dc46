/*
 * Gives each derived test a fresh folder tree, checks and attribute commands, along with pointers
 * to the items it is likely to act on. TestHost answers the questions of the tree and the checks
 * and records what they ask of the window, while the scoped objects put the fakes in place for the
 * life of the test. A test typically acts through m_checks or m_attrs, then reads the host's
 * fields, MsgIds and AdviceIds.
 */
#pragma once
// A folder tree over drive C: with the standard Windows folders, the
// program's folders, C:\Data\Reports and C:\Vault\Inner, with the checks and
// the attribute layer over it; message boxes, the advisor and the wizard are
// scripted.
#include "model/AttrCommands.h"
#include "model/FilterList.h"
#include "model/FolderChecks.h"
#include "model/FolderTree.h"
#include "model/UserList.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "support/FakeAdvisor.h"
#include "support/FakeMsgService.h"
#include "support/FakeProtectionWizard.h"
#include "support/FolderTreeTestAccess.h"

#include <gtest/gtest.h>

namespace checktest {

// The host reports this folder and the working folder, and SetUp creates both from the same
// constants, so the paths cannot drift apart.
inline const QString kHome = QStringLiteral("C:\\Program Files\\Quorvanta");
inline const QString kWorking = QStringLiteral("C:\\ProgramData\\Quorvanta");

class TestHost : public FolderTreeHost, public FolderCheckHost {
public:
    // FolderTreeHost
    QString GetHomeDir() const override { return kHome; }
    QString GetWorkingFolder() const override { return kWorking; }
    // FolderCheckHost
    const void* GetMainWnd() const override { return &m_mainWnd; }
    const void* GetViewWnd() const override { return &m_viewWnd; }
    int GetUserCount() const override { return m_userCount; }
    void SetModified(bool modified) override { m_modified = modified; }
    void RefreshListViews() override { ++m_refreshes; }
    void SelectItem(FolderNode* item, bool switchToTree) override
    {
        // Only the last selection is kept; a test that expects several must look between the
        // calls.
        m_selected = item;
        m_switched = switchToTree;
    }
    bool ShowUsbNotice(const void*) override
    {
        ++m_usbNotices;
        return true;
    }

    // Set by the test on its own; it does not follow the contents of m_users.
    int m_userCount = 1;
    bool m_modified = false;
    int m_refreshes = 0;
    FolderNode* m_selected = nullptr;
    bool m_switched = false;
    int m_usbNotices = 0;
    // Only the addresses of these two serve, as distinct window handles; the values are not used.
    int m_mainWnd = 0;
    int m_viewWnd = 0;
};

class CheckFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_fs.CreateStandardLayout(QStringLiteral("Admin"));
        m_fs.AddFolder(kHome);
        m_fs.AddFolder(kWorking);
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Reports"));
        m_fs.AddFile(QStringLiteral("C:\\Data\\notes.txt"));
        m_fs.AddFolder(QStringLiteral("C:\\Vault\\Inner"));
        m_fs.AddDrive(u'E', DRIVE_REMOVABLE);
        m_fs.AddFolder(QStringLiteral("E:\\Stick"));
        // A failure here ends SetUp with the item pointers still null, and the test body does not
        // run.
        ASSERT_TRUE(m_tree.ResetTree(nullptr));
        m_data = Item("C:\\Data");
        m_reports = Item("C:\\Data\\Reports");
        m_vault = Item("C:\\Vault");
        m_inner = Item("C:\\Vault\\Inner");
        m_windows = Item("C:\\Windows");
        // Needs m_data from above as its parent.
        m_file = m_tree.InsertFileItem(m_data, FolderInsertPos::AtLast(), QStringLiteral("notes.txt"));
        // Comes last, so that the effective values cover the file item just inserted.
        Recompute();
    }

    FolderNode* Item(const char* path) { return m_tree.FindItemByPath(QString::fromLatin1(path), true); }
    // The path is the letter and a colon, such as "E:", with no backslash.
    FolderNode* Drive(QChar letter) { return m_tree.FindItemByPath(QString(letter) + u':', false); }
    void Recompute() { m_tree.ComputeEffectiveAttributes(nullptr, m_users.GetCurrentUser(), 0, 0); }
    // Gives the item one password slot.
    void Lock(FolderNode* item)
    {
        // Writes slot 0 directly with a default hash, so no password is hashed. A second call for
        // the same item writes slot 0 again.
        EditData(item).EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER, FolderPwHash{}, QStringView());
        Recompute();
    }
    // Keeps the order of the requests and any repeats, so a test can compare the whole sequence.
    std::vector<int> MsgIds() const
    {
        std::vector<int> ids;
        for (const MsgRequest& r : m_msgs.Requests())
            ids.push_back(r.textId);
        return ids;
    }
    std::vector<unsigned> AdviceIds() const
    {
        std::vector<unsigned> ids;
        for (const FakeAdvisor::Call& c : m_advisor.calls)
            ids.push_back(c.textId);
        return ids;
    }

    MemWinFs m_fs;
    TestHost m_host;
    UserList m_users;
    // Members are built in the order declared and destroyed in reverse. The file system, host and
    // users must stay above the tree that refers to them, and each fake above the scoped object
    // that installs it.
    FolderTree m_tree{m_fs, &m_host, &m_users};
    FakeMsgService m_msgs;
    ScopedMsgService m_useMsgs{&m_msgs};
    FakeAdvisor m_advisor;
    ScopedAdvisor m_useAdvisor{&m_advisor};
    FakeProtectionWizard m_wizard;
    ScopedProtectionWizardService m_useWizard{&m_wizard};
    FolderChecks m_checks{m_tree, m_host};
    FilterList m_filters;
    AttrCommands m_attrs{m_checks, &m_filters};
    // Null until SetUp finds them in m_tree; the fixture does not delete them.
    FolderNode* m_data = nullptr;
    FolderNode* m_reports = nullptr;
    FolderNode* m_vault = nullptr;
    FolderNode* m_inner = nullptr;
    FolderNode* m_windows = nullptr;
    FolderNode* m_file = nullptr;
};

} // namespace checktest
