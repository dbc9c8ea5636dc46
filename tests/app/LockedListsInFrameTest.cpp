// The locked-folders and restricted lists as the running program's views 0
// and 1: made by the frame, filled from the settings' tree when shown, and a
// row's link reaches the checks and the wizard through the frame.
#include "ProgramFixture.h"
#include "model/FolderPwList.h"
#include "model/ProtectionWizard.h"
#include "support/FakeProtectionWizard.h"
#include "support/FolderTreeTestAccess.h"
#include "views/AdminViewLocked.h"

#include <QTest>

namespace {

TEST(LockedListsInFrame, TheFrameShowsBothListsAndALinkOpensTheWizardOnTheRow)
{
    FakeProtectionWizard wizard;
    ScopedProtectionWizardService useWizard{&wizard};
    FirstRun p(true);
    ASSERT_TRUE(p.Start());
    auto* locked = qobject_cast<CAdminViewLocked*>(p.Frame()->GetView(CMainFrame::LockedView));
    auto* restricted = qobject_cast<CAdminViewLocked*>(p.Frame()->GetView(CMainFrame::RestrictedView));
    ASSERT_NE(locked, nullptr);
    ASSERT_NE(restricted, nullptr);
    EXPECT_TRUE(locked->IsLockedList());
    EXPECT_FALSE(restricted->IsLockedList());

    // A folder with a password and one with a value of its own.
    ASSERT_TRUE(p.fs.CreateFolder(QStringLiteral("C:\\Vault")));
    ASSERT_TRUE(p.fs.CreateFolder(QStringLiteral("C:\\Shared")));
    FolderTree& tree = p.Settings().m_tree;
    FolderNode* vault = tree.FindItemByPath(QStringLiteral("C:\\Vault"), true);
    FolderNode* shared = tree.FindItemByPath(QStringLiteral("C:\\Shared"), true);
    ASSERT_NE(vault, nullptr);
    ASSERT_NE(shared, nullptr);
    EditData(vault).EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER, FolderPwHash{}, QStringView());
    tree.SetUserAttr(shared, 0, 2, 0);
    tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);

    p.Frame()->resize(800, 600);
    p.Frame()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.Frame()));
    p.Frame()->SwitchView(CMainFrame::RestrictedView);
    RunPostedWork();
    ASSERT_NE(restricted->List(), nullptr);
    ASSERT_TRUE(restricted->isVisible());
    bool sharedListed = false;
    for (int row = 0; row < restricted->List()->GetItemCount(); ++row) {
        const auto* data = static_cast<const LockedRowData*>(restricted->List()->GetItemData(row));
        sharedListed |= data && data->m_item == shared;
    }
    EXPECT_TRUE(sharedListed);

    p.Frame()->SwitchView(CMainFrame::LockedView);
    RunPostedWork();
    ASSERT_NE(locked->List(), nullptr);
    ASSERT_TRUE(locked->isVisible());
    const auto* first = static_cast<const LockedRowData*>(locked->List()->GetItemData(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_item, vault);

    // The row's password link: the checks pass, the wizard is asked for the
    // row's folder.
    wizard.QueueCancel();
    const QRect link = locked->List()->GetLinkRect(0, CAdminViewLocked::kListId + 9);
    ASSERT_FALSE(link.isEmpty());
    QTest::mouseClick(locked->List()->viewport(), Qt::LeftButton, {}, link.center());
    RunPostedWork();
    ASSERT_EQ(wizard.requests.size(), 1u);
    EXPECT_EQ(wizard.requests[0].item, vault);
    EXPECT_TRUE(vault->Data().HasPasswords());

    // Closing empties both lists.
    p.Frame()->PrepareClose();
    EXPECT_EQ(locked->List()->GetItemCount(), 0);
    EXPECT_EQ(restricted->List()->GetItemCount(), 0);
}

} // namespace
