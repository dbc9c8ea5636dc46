// The checks before restricting and locking, the system-folder advice and
// the wizard entry points.
#include "CheckFixture.h"

#include "platform/Resource.h"
#include "platform/Texts.h"

using namespace checktest;

namespace {

using FolderChecksTest = CheckFixture;

// The refusal comes from the lock on the folder above: m_inner gets no lock or values of its own
// here. One OK box is shown and the call ends before the wizard is asked for anything.
TEST_F(FolderChecksTest, RestrictingBelowALockedFolderIsRefusedWithoutAWizard)
{
    Lock(m_vault);
    EXPECT_FALSE(m_checks.RestrictItem(m_inner, nullptr, kCurrentUser));
    EXPECT_EQ(MsgIds(), std::vector<int>{40131});
    // The message is owned by the view window, while a wizard request carries the main window as
    // its parent.
    EXPECT_EQ(m_msgs.Requests()[0].owner, &m_host.m_viewWnd);
    EXPECT_EQ(m_msgs.Requests()[0].style, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(m_wizard.requests.empty());
}

TEST_F(FolderChecksTest, RestrictingALockedFolderAsksAndDefersTheResetToTheWizard)
{
    Lock(m_vault);
    // The pair 3,0 gives the vault values to lose besides its passwords, so the No and cancel
    // paths below can show that both survive.
    EditData(m_vault).SetUserAttr(0, 3, 0);
    Recompute();

    m_msgs.QueueAnswer(IDNO);
    EXPECT_FALSE(m_checks.RestrictItem(m_vault, nullptr, kCurrentUser));
    EXPECT_EQ(MsgIds(), std::vector<int>{IDL_UNRESTRICT_LOCKED_QUESTION});
    // MB_DEFBUTTON2 makes No the default button, so a stray Enter keeps the lock.
    EXPECT_EQ(m_msgs.Requests()[0].style, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    EXPECT_TRUE(m_wizard.requests.empty());

    // Yes, then the wizard is cancelled: passwords and values stay.
    m_msgs.QueueAnswer(IDYES);
    m_wizard.QueueCancel();
    EXPECT_FALSE(m_checks.RestrictItem(m_vault, nullptr, kCurrentUser));
    ASSERT_EQ(m_wizard.requests.size(), 1u);
    // A Yes does not clear the folder by itself. It only adds an entry to the list that travels
    // with the request, and that is why a cancel needs no undo.
    EXPECT_EQ(m_wizard.requests[0].resets, (ItemResets{{m_vault, ItemReset::Kind::Item}}));
    EXPECT_TRUE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{3, 0}));
    EXPECT_FALSE(m_host.m_modified);

    // Yes, and the wizard finishes: the reset runs first, then its result.
    m_msgs.QueueAnswer(IDYES);
    // This callback plays the finishing wizard, and its order matters. The reset turns 3,0 into an
    // empty pair, then visibility 3 is written, giving 0,3. Without the reset the pair would end
    // as 3,3, and with the reset last the new value would be wiped.
    m_wizard.QueueFinish([&](const WizardRequest& r) {
        m_checks.RunItemResets(r.resets);
        EXPECT_FALSE(m_vault->Data().HasPasswords());
        EXPECT_TRUE(m_attrs.SetAttr(r.item, uint16_t(r.slotOrUser), &r.item->Data(), {AttrHalf::Visibility, 3}));
        return true;
    });
    EXPECT_TRUE(m_checks.RestrictItem(m_vault, nullptr, kCurrentUser));
    EXPECT_FALSE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{0, 3}));
    EXPECT_TRUE(m_host.m_modified);
}

TEST_F(FolderChecksTest, RestrictionWizardHasAUserPageOnlyWithTwoUsersOrMore)
{
    // Current user 2 and the explicit user 5 below differ, so the requests show which of them was
    // passed on.
    m_users.SetCurrentUser(2);
    m_wizard.QueueCancel();
    m_wizard.QueueCancel();
    m_checks.OnRestrict(m_data);
    m_host.m_userCount = 2;
    m_checks.RestrictItem(m_data, nullptr, 5);
    ASSERT_EQ(m_wizard.requests.size(), 2u);
    EXPECT_EQ(m_wizard.requests[0].mask, 24u);
    EXPECT_EQ(m_wizard.requests[0].slotOrUser, 2); // the current user
    EXPECT_EQ(m_wizard.requests[0].item, m_data);
    EXPECT_EQ(m_wizard.requests[0].parent, &m_host.m_mainWnd);
    // With a second user the mask grows by the bit 4: 24 + 4 = 28. The rest of the mask stays as
    // it was for one user.
    EXPECT_EQ(m_wizard.requests[1].mask, 28u);
    EXPECT_EQ(m_wizard.requests[1].slotOrUser, 5);
}

TEST_F(FolderChecksTest, RestrictUpdateAndRootRefusal)
{
    EXPECT_FALSE(m_checks.OnUpdateRestrict(nullptr));
    EXPECT_FALSE(m_checks.OnUpdateRestrict(m_tree.GetRootItem()));
    EXPECT_TRUE(m_checks.OnUpdateRestrict(m_data));
    // The root and a null item are turned down silently, with neither a message nor a wizard, in
    // line with the update handler returning false for both.
    EXPECT_FALSE(m_checks.RestrictItem(m_tree.GetRootItem(), nullptr, kCurrentUser));
    EXPECT_FALSE(m_checks.RestrictItem(nullptr, nullptr, kCurrentUser));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_wizard.requests.empty());
}

TEST_F(FolderChecksTest, LockingAskesAboutOwnValuesThenValuesBelowAndANoLeavesAll)
{
    // Two separate obstacles to the lock: own values 2,0 on the folder itself, which bring
    // question 40130, and 0,3 on a folder below it, which brings 40134.
    EditData(m_data).SetUserAttr(0, 2, 0);
    EditData(m_reports).SetUserAttr(0, 0, 3);
    Recompute();

    m_msgs.QueueAnswer(IDYES);
    // The No comes after a Yes to the first question. The pair 2,0 must still be there afterwards,
    // which shows that an earlier Yes has no effect until all questions are passed.
    m_msgs.QueueAnswer(IDNO);
    EXPECT_FALSE(m_checks.LockItem(m_data, nullptr, -1, 192));
    EXPECT_EQ(MsgIds(), (std::vector<int>{40130, 40134}));
    EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{2, 0}));
    EXPECT_EQ(m_reports->Data().GetUserAttr(0), (AttrPair{0, 3}));
    EXPECT_TRUE(m_wizard.requests.empty());
    EXPECT_FALSE(m_host.m_modified);

    // Two Yes and a cancelled wizard: still all as before.
    m_msgs.QueueAnswer(IDYES);
    m_msgs.QueueAnswer(IDYES);
    m_wizard.QueueCancel();
    EXPECT_FALSE(m_checks.LockItem(m_data, nullptr, -1, 192));
    ASSERT_EQ(m_wizard.requests.size(), 1u);
    // One entry for each Yes, in the order of the questions: first the folder's own values, then
    // those below it.
    EXPECT_EQ(m_wizard.requests[0].resets,
              (ItemResets{{m_data, ItemReset::Kind::Item}, {m_data, ItemReset::Kind::RestrictedBelow}}));
    EXPECT_EQ(m_wizard.requests[0].mask, 192u);
    EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{2, 0}));
    EXPECT_EQ(m_reports->Data().GetUserAttr(0), (AttrPair{0, 3}));
    EXPECT_FALSE(m_host.m_modified);

    // Finishing resets both, then the wizard's password goes on.
    m_msgs.QueueAnswer(IDYES);
    m_msgs.QueueAnswer(IDYES);
    // The callback must run the resets before it applies the preset, because an Item reset
    // afterwards would empty the folder again. The preset leaves 3,2, and the old 2,0 has no part
    // in it.
    m_wizard.QueueFinish([&](const WizardRequest& r) {
        m_checks.RunItemResets(r.resets);
        EXPECT_TRUE(r.item->Data().IsEmpty());
        m_attrs.ApplyLockPreset(r.item, &r.item->Data());
        EditData(r.item).EnsurePwList();
        return true;
    });
    EXPECT_TRUE(m_checks.LockItem(m_data, nullptr, -1, 192));
    EXPECT_TRUE(m_reports->Data().IsEmpty());
    EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{3, 2}));
    EXPECT_EQ(m_data->Data().GetEffectiveAccess(), 3); // recomputed after the wizard
    EXPECT_TRUE(m_host.m_modified);
}

TEST_F(FolderChecksTest, LockingBelowALockedFolderIsRefused)
{
    Lock(m_vault);
    EXPECT_FALSE(m_checks.LockItem(m_inner, nullptr, -1, 192));
    EXPECT_EQ(MsgIds(), std::vector<int>{40133});
    // The locked folder itself goes on: its passwords are being edited.
    m_wizard.QueueCancel();
    m_checks.LockItem(m_vault, nullptr, 0, 64);
    // The count of one belongs to this second call, so it also proves that the refused call on
    // m_inner never reached the wizard.
    EXPECT_EQ(m_wizard.requests.size(), 1u);
}

TEST_F(FolderChecksTest, QuietChecksShowAskAndChangeNothing)
{
    Lock(m_vault);
    EditData(m_data).SetUserAttr(0, 2, 0);
    Recompute();
    // With true as the last argument, a case that would need a question counts as a refusal. The
    // locked vault could be restricted after a Yes, yet here it gives false just like m_inner,
    // which can't be restricted at all.
    EXPECT_FALSE(m_checks.CanRestrict(m_vault, nullptr, true));
    EXPECT_FALSE(m_checks.CanRestrict(m_inner, nullptr, true));
    EXPECT_FALSE(m_checks.CanLock(m_data, nullptr, true));
    // The removable drive passes, but its notice is held back too: the notice count below stays 0.
    EXPECT_TRUE(m_checks.CanRestrict(Drive(u'E'), nullptr, true));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_advisor.calls.empty());
    EXPECT_EQ(m_host.m_usbNotices, 0);
    EXPECT_TRUE(m_vault->Data().HasPasswords());
}

// No reset list is handed in here, so the check has nowhere to defer the reset and carries it out
// itself after the Yes. A caller that may still cancel must therefore pass a list, as the wizard
// path does.
TEST_F(FolderChecksTest, LoudCheckWithoutResetListResetsOnceItPasses)
{
    Lock(m_vault);
    m_msgs.QueueAnswer(IDYES);
    EXPECT_TRUE(m_checks.CanRestrict(m_vault, nullptr, false));
    EXPECT_FALSE(m_vault->Data().HasPasswords());
    EXPECT_TRUE(m_host.m_modified);
}

TEST_F(FolderChecksTest, RemovableDriveGetsTheNotice)
{
    m_wizard.QueueCancel();
    m_checks.RestrictItem(Drive(u'E'), nullptr, kCurrentUser);
    // The notice is given although the wizard is then cancelled, so it does not depend on the
    // outcome. The second call, on a folder of another drive, leaves the count at 1.
    EXPECT_EQ(m_host.m_usbNotices, 1);
    m_wizard.QueueCancel();
    m_checks.RestrictItem(m_data, nullptr, kCurrentUser);
    EXPECT_EQ(m_host.m_usbNotices, 1);
}

TEST_F(FolderChecksTest, ResetRestrictedItemsTakesTheItemAndEverythingRestrictedBelow)
{
    FolderNode* home = m_tree.FindItemByPath(kHome, false);
    ASSERT_NE(home, nullptr);
    // Below the starting folder, 3,0 counts as restricted and is reset. The starting folder holds
    // 1,1, which does not count, so it keeps its values even though the call names it.
    EditData(m_reports).SetUserAttr(0, 3, 0);
    EditData(m_data).SetUserAttr(0, 1, 1); // own values equal to 1,1: not restricted
    Recompute();
    m_checks.ResetRestrictedItems(m_data);
    EXPECT_TRUE(m_reports->Data().IsEmpty());
    EXPECT_FALSE(m_data->Data().IsEmpty());
    // An untouched preset (the program folder's 2,1) goes too.
    m_checks.ResetRestrictedItems(home);
    EXPECT_TRUE(home->Data().IsEmpty());
}

TEST_F(FolderChecksTest, PasswordWizardOnFilesSlotsAndNewSlots)
{
    // Files carry no passwords.
    EXPECT_FALSE(m_checks.OpenPasswordWizard(m_file, &m_file->Data(), -1, 192));
    EXPECT_TRUE(m_wizard.requests.empty());

    // Slot -1 on a folder with a set: the choose-password page is added and
    // 0 is passed; no new slot, so no advice.
    Lock(m_windows);
    m_wizard.QueueCancel();
    m_checks.OpenPasswordWizard(m_windows, &m_windows->Data(), -1, 192);
    ASSERT_EQ(m_wizard.requests.size(), 1u);
    // The page is added as one more bit, 192 + 32 = 224, and slot -1 is replaced by 0 so that the
    // wizard receives a real index.
    EXPECT_EQ(m_wizard.requests[0].mask, 192u + 32u);
    EXPECT_EQ(m_wizard.requests[0].slotOrUser, 0);
    EXPECT_TRUE(m_advisor.calls.empty());

    // A new slot is checked as if hidden were proposed.
    m_checks.OpenPasswordWizard(m_windows, &m_windows->Data(), 1, 192);
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40342});
    EXPECT_EQ(m_wizard.requests.size(), 1u); // the advice got No
    // Yes to both questions (the system item, then the Windows folder).
    m_advisor.answers = {1, 1};
    m_wizard.QueueCancel();
    m_checks.OpenPasswordWizard(m_windows, &m_windows->Data(), 1, 64);
    ASSERT_EQ(m_wizard.requests.size(), 2u);
    // With a slot given explicitly the mask arrives unchanged: 64, without the extra 32 that slot
    // -1 brings.
    EXPECT_EQ(m_wizard.requests[1].mask, 64u);
    EXPECT_EQ(m_wizard.requests[1].slotOrUser, 1);
}

// --- system-folder advice

struct AdviceCase {
    const char* path;
    uint8_t value;
    // Tells which half of the pair the value is proposed for: visibility when true, access when
    // false.
    bool isVisibility;
    unsigned advice; // 0: passes without advice
    int kind;
    QString name;
};

TEST_F(FolderChecksTest, EachAdviceRowGivesItsAdviceKindAndName)
{
    // This folder has no special path, so its row can be matched by the system attribute alone.
    m_fs.AddFolder(QStringLiteral("C:\\Data\\Sys"), FILE_ATTRIBUTE_SYSTEM);
    // Without their system attribute, so that their own rows answer.
    m_fs.SetFileAttributes(QStringLiteral("C:\\Windows"), 0);
    m_fs.SetFileAttributes(QStringLiteral("C:\\Windows\\System32"), 0);
    // Several folders appear on both sides of their limit. System32 passes with access 2 but not
    // with 3, and the program folder likewise, although visibility 2 on the latter already brings
    // 40341. The plain folder C:\Data passes even with visibility 3.
    const AdviceCase cases[] = {
        {"C:\\Data\\Sys", 2, false, 40342, 5, QStringLiteral("System")},
        {"C:\\Data\\Sys", 1, false, 0, 0, {}},
        {"C:", 2, false, 40344, 4, GetLangString(IDL_WINDOWS_DRIVE)},
        {"C:\\Users\\Admin", 3, true, 40344, 4, QStringLiteral("Users")},
        {"C:\\Users", 2, false, 40344, 4, QStringLiteral("Users")},
        {"C:\\Program Files\\Quorvanta", 3, false, 40340, 5, QString()},
        {"C:\\Program Files\\Quorvanta", 2, false, 0, 0, {}},
        {"C:\\Program Files\\Quorvanta", 2, true, 40341, 5, QString()},
        {"C:\\Windows", 2, false, 40342, 5, QStringLiteral("Windows")},
        {"C:\\Windows\\System32", 3, false, 40342, 5, QStringLiteral("System")},
        {"C:\\Windows\\System32", 2, false, 0, 0, {}},
        {"C:\\Users\\Admin\\Documents", 3, true, 40343, 5, GetLangString(IDL_DOCUMENTS)},
        {"C:\\Users\\Admin\\Documents", 2, true, 0, 0, {}},
        {"C:\\Users\\Admin\\Desktop", 2, true, 40343, 5, GetLangString(IDL_DESKTOP)},
        {"C:\\Program Files", 3, false, 40342, 5, GetLangString(IDL_PROGRAM_FILES_FILTER)},
        {"C:\\Program Files (x86)", 2, true, 40342, 5, GetLangString(IDL_PROGRAM_FILES_FILTER)},
        {"C:\\Users\\Public\\Desktop", 3, false, 40343, 5, GetLangString(IDL_DESKTOP)},
        {"C:\\Data", 3, true, 0, 0, {}},
    };
    for (const AdviceCase& c : cases) {
        SCOPED_TRACE(c.path);
        // Calls pile up in the advisor, so they are cleared for each row. Otherwise the count of
        // one below would fail from the second advice on.
        m_advisor.calls.clear();
        FolderNode* item = m_tree.FindItemByPath(QString::fromLatin1(c.path), true);
        ASSERT_NE(item, nullptr);
        const bool passed = m_checks.CheckSystemFolder(item, c.value, c.isVisibility);
        if (c.advice == 0) {
            EXPECT_TRUE(passed);
            // Passing is not enough as proof, because a Yes to a question passes as well. The
            // empty call list shows that nothing was asked.
            EXPECT_TRUE(m_advisor.calls.empty());
            continue;
        }
        EXPECT_FALSE(passed); // the scripted advisor answers 0
        ASSERT_EQ(m_advisor.calls.size(), 1u);
        EXPECT_EQ(m_advisor.calls[0].textId, c.advice);
        EXPECT_EQ(m_advisor.calls[0].kind, c.kind);
        EXPECT_EQ(m_advisor.calls[0].option, 1);
        EXPECT_EQ(m_advisor.calls[0].arg, c.name);
    }
    // A proposed value selects nothing.
    EXPECT_EQ(m_host.m_selected, nullptr);
}

TEST_F(FolderChecksTest, AYesToAQuestionPassesButAnInformationAlwaysRefuses)
{
    m_advisor.answers = {1, 1};
    EXPECT_TRUE(m_checks.CheckSystemFolder(m_windows, 3, true));
    // In the table above C:\Users gets kind 4, while C:\Windows gets kind 5, the kind that a Yes
    // can pass.
    EXPECT_FALSE(m_checks.CheckSystemFolder(Item("C:\\Users"), 3, true));
}

TEST_F(FolderChecksTest, AMissingItemIsNoSystemFolder)
{
    // In the tree but gone from the disk: no attributes, no advice.
    FolderNode* ghost = m_tree.InsertFolderItem(m_data, FolderInsertPos::AtLast(), QStringLiteral("Ghost"));
    EXPECT_TRUE(m_checks.CheckSystemFolder(ghost, 3, true));
    EXPECT_TRUE(m_advisor.calls.empty());
}

TEST_F(FolderChecksTest, WholeTreeCheckAsksAboutAHiddenWindowsFolderAndSelectsIt)
{
    // A null item means the whole tree is checked by the values it already holds, so the 0
    // proposes nothing. With no folder hidden by the test, no advice comes up.
    EXPECT_TRUE(m_checks.CheckSystemFolder(nullptr, 0, true));
    EXPECT_TRUE(m_advisor.calls.empty());

    EditData(m_windows).SetUserAttr(0, 0, 3);
    Recompute();
    EXPECT_FALSE(m_checks.CheckSystemFolder(nullptr, 0, true));
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40342});
    EXPECT_EQ(m_advisor.calls[0].arg, "Windows");
    // The folder found is selected and the view switched, so the user sees what the question is
    // about. A check of a proposed value does not do this.
    EXPECT_EQ(m_host.m_selected, m_windows);
    EXPECT_TRUE(m_host.m_switched);

    // Yes goes on to the rows after it.
    m_advisor.calls.clear();
    m_advisor.answers = {1};
    EXPECT_TRUE(m_checks.CheckSystemFolder(nullptr, 0, true));
    // One question is enough here, whereas passing the same folder directly brings two.
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40342});
}

} // namespace
