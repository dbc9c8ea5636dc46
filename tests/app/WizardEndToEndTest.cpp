// The protection wizard in the running program: the real wizard over the
// real frame, driven through the modal seam, then Apply changes; the test
// ends on the saved configuration read back, Qvanta.QVP and the rule files.
// Also covers WizardFrameHost.cpp.
#include "ProgramFixture.h"
#include "app/WizardFrameHost.h"
#include "dialogs/ProtectionWizardDlg.h"
#include "model/FolderChecks.h"
#include "model/QvpFile.h"
#include "platform/CmdTarget.h"
#include "platform/Crypto.h"
#include "platform/HistList.h"
#include "platform/Resource.h"
#include "support/ScriptedModalRunner.h"
#include "support/WizardScript.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

namespace {

// Runs the protection wizard inside a started program and follows its result to disk. A test
// queues a script for the wizard's sheet and then triggers the wizard from the frame; the runner
// plays the script while that call is still running, so the queue must be filled first. Checks on
// the tree, the view and the modified flag come next, and Apply() last, because it leaves the
// document unmodified. The saved output is then read back and compared with what the script
// clicked.
struct WizardRun : FirstRun {
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner{&runner};
    WizardFrameHost host{*app};
    QtProtectionWizard wizard = MakeProgramWizard(host);
    // Declared after the wizard it points to, so it is destroyed first, while the wizard still
    // exists.
    ScopedProtectionWizardService useWizard{&wizard};

    WizardRun() : FirstRun(false)
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns from the function and does
        // not compile in a constructor.
        EXPECT_TRUE(Start());
        fs.CreateFolder(QStringLiteral("C:\\Vault"));
        fs.CreateFolder(QStringLiteral("C:\\Data"));
        // With the flag cleared after the setup, a modified document later can only come from what
        // the test itself did.
        Doc()->SetModifiedFlag(false);
    }
    FolderTree& Tree() const { return Settings().m_tree; }
    void Script(std::function<void(CProtectionSheet&)> script)
    {
        // The next modal dialog to run has to be the protection sheet, because the cast gives null
        // for any other dialog.
        runner.Queue([script](QDialog& d) { script(*qobject_cast<CProtectionSheet*>(&d)); });
    }
    void Apply()
    {
        EXPECT_EQ(RunCommand(*Frame(), kApplyChanges), CmdResult::Ran);
        // Work that the command posted has to run before the flag is looked at, or its effect on
        // the document would be missed.
        RunPostedWork();
        EXPECT_FALSE(Doc()->IsModified());
    }
};

using wizscript::Click;
using wizscript::Ctl;
using wizscript::Next;
using wizscript::PageOf;

TEST(WizardEndToEnd, LockAFolderTypedOnTheFirstPageThenApply)
{
    WizardRun run;
    // Starts in the other view, so that LockedView at the end proves that the wizard switched it.
    run.Frame()->SwitchView(CMainFrame::RestrictedView);
    const QString secret = QStringLiteral("Open Sesame");
    run.Script([&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
        QTest::keyClicks(Ctl<QComboBox>(s, IDC_WIZ_PATH_COMBO)->lineEdit(), QStringLiteral("C:\\Vault"));
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_METHOD);
        Click(s, IDC_WIZ_LOCK);
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_PASSWORD);
        // Nothing is chosen on this page: its default leads on to the page where the password is
        // typed twice.
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
        QTest::keyClicks(Ctl<QLineEdit>(s, IDC_WIZ_PASSWORD), secret);
        QTest::keyClicks(Ctl<QLineEdit>(s, IDC_WIZ_CONFIRM), secret);
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_PASSWORD_PROPS);
        Click(s, IDC_WIZ_READ_ONLY);     // read-only access
        Click(s, IDC_WIZ_CLEAR_HISTORY); // clear the history
        Next(s);
    });
    // Protect with the wizard: mask 255 on the tree's root.
    EXPECT_EQ(RunCommand(*run.Frame(), ID_PROTECT_WIZARD), CmdResult::Ran);
    RunPostedWork();
    EXPECT_EQ(run.runner.Runs().size(), 1u);

    FolderNode* vault = run.Tree().FindItemByPath(QStringLiteral("C:\\Vault"), false);
    ASSERT_NE(vault, nullptr);
    // The two clicks on the last page give READ_ONLY and CLEAR_HISTORY; ANY_LOCAL_USER is set
    // although the script never touches it.
    const uint32_t flags = FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_READ_ONLY | FOLDER_PW_CLEAR_HISTORY;
    ASSERT_TRUE(vault->Data().HasPasswords());
    const FolderPwEntry* e = vault->Data().GetPwList()->GetEntry(0);
    // The password is kept in three forms, as text, as hash and as the legacy lock, and all three
    // must come from the same typed text.
    EXPECT_EQ(e->GetText(), secret);
    EXPECT_EQ(e->GetHash(), CalcFolderPWHash(secret));
    EXPECT_EQ(e->GetFlags(), flags);
    EXPECT_EQ(vault->Data().GetLegacyLock(), Encode_New(secret));
    // Locking also changes the attributes at index 0, though this path shows no visibility or
    // access page. The pair becomes {3, 2}, against the {2, 3} that hidden with read-only gives in
    // the tests below.
    EXPECT_EQ(vault->Data().GetUserAttr(0), (AttrPair{3, 2}));
    EXPECT_EQ(run.Frame()->ViewMode(), CMainFrame::LockedView);
    EXPECT_TRUE(run.Doc()->IsModified());
    CSHistList history;
    history.Load(QStringLiteral("QSW_SelectFolder"));
    EXPECT_EQ(history.Items(), QStringList{QStringLiteral("C:\\Vault")});

    run.Apply();
    // The configuration keeps the text enciphered: never in the clear, and
    // read back under the master password.
    EXPECT_FALSE(run.DocText().contains(secret));
    ASSERT_TRUE(run.Doc()->OnOpenDocument(kDocPath));
    // Looked up again after the reload instead of reusing the old pointer, which belongs to the
    // tree as it was before.
    vault = run.Tree().FindItemByPath(QStringLiteral("C:\\Vault"), false);
    ASSERT_TRUE(vault && vault->Data().HasPasswords());
    EXPECT_EQ(vault->Data().GetPwList()->GetEntry(0)->GetText(), secret);
    // The driver's password file holds the folder's digest and flags.
    const auto records =
        ReadFolderPasswordFile(run.fs.ReadFile(run.WorkingFile(QString::fromLatin1(QVP_FILE_NAME))).value_or(""));
    // A password file that cannot be read arrives here as empty text, so it fails at this check or
    // at the search below.
    ASSERT_TRUE(records.has_value());
    const auto it = std::find_if(records->begin(), records->end(), [](const QvpFolderRecord& r) {
        return r.m_path.compare(QStringLiteral("C:\\Vault"), Qt::CaseInsensitive) == 0;
    });
    ASSERT_NE(it, records->end());
    // Exactly one entry is required before index 0 is read; in the pair the flags come first and
    // the digest second.
    ASSERT_EQ(it->m_entryCount, 1u);
    EXPECT_EQ(it->m_entries[0].first, flags);
    EXPECT_EQ(it->m_entries[0].second, CalcFolderPWHash(secret));
    EXPECT_EQ(it->m_legacyLock, Encode_New(secret));
}

TEST(WizardEndToEnd, RestrictForTheSecondUserThenApply)
{
    WizardRun run;
    AdminSettings& s = run.Settings();
    s.m_users.AppendUser(1, QStringLiteral("alice"));
    s.m_users.AppendUser(2, QStringLiteral("bob"));
    // The users were appended straight to the settings, so the frame's combo has to be filled
    // again to show them.
    run.Frame()->FillUserCombo();
    run.Frame()->SwitchView(CMainFrame::LockedView);
    FolderNode* data = run.Tree().FindItemByPath(QStringLiteral("C:\\Data"), true);
    ASSERT_NE(data, nullptr);
    run.Script([&](CProtectionSheet& sheet) {
        ASSERT_EQ(PageOf(sheet), IDD_WIZ_USER);
        auto* list = Ctl<QListWidget>(sheet, IDC_WIZ_USERS);
        // The two appended users follow one row that the page adds itself, so bob, user 2, is at
        // row 2.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(2)->text(), QStringLiteral("bob"));
        // List items are not widgets, so the click goes to the viewport at the place where the
        // item is drawn.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        Next(sheet);
        ASSERT_EQ(PageOf(sheet), IDD_WIZ_VISIBILITY);
        Click(sheet, IDC_VIS_HIDDEN); // hidden
        Next(sheet);
        ASSERT_EQ(PageOf(sheet), IDD_WIZ_ACCESS);
        Click(sheet, IDC_ACC_READ_ONLY); // read-only
        Next(sheet);
        EXPECT_FALSE(sheet.isVisible());
    });
    // Called directly rather than through a menu command; the script plays inside this call, which
    // returns true once the wizard is finished.
    EXPECT_TRUE(run.Frame()->Checks()->RestrictItem(data, nullptr, kCurrentUser));
    EXPECT_EQ(run.runner.Runs().size(), 1u);
    // The attributes land at index 2, that of the user clicked on the page, and index 0 keeps {0,
    // 0}.
    EXPECT_EQ(data->Data().GetUserAttr(2), (AttrPair{2, 3}));
    EXPECT_EQ(data->Data().GetUserAttr(0), (AttrPair{0, 0}));
    EXPECT_EQ(run.Frame()->ViewMode(), CMainFrame::RestrictedView);
    EXPECT_TRUE(run.Doc()->IsModified());

    run.Apply();
    const std::optional<RuleFileContent> bob = run.ReadRules(QStringLiteral("bob.QVD"));
    ASSERT_TRUE(bob.has_value());
    EXPECT_TRUE(bob->m_hiddenFolders.contains(QStringLiteral("C:\\Data"), Qt::CaseInsensitive))
        << bob->m_hiddenFolders.join(u'|').toStdString();
    // Read from Default.QVD, not from a file named after alice: bob's restriction must stay out of
    // these rules.
    const std::optional<RuleFileContent> alice = run.ReadRules(QStringLiteral("Default.QVD"));
    ASSERT_TRUE(alice.has_value());
    EXPECT_FALSE(alice->m_hiddenFolders.contains(QStringLiteral("C:\\Data"), Qt::CaseInsensitive));
}

TEST(WizardEndToEnd, ADroppedFileMissingFromTheTreeIsAddedAsAChange)
{
    // The file item that page 524 adds is a change of the document, like a
    // file added in the folder tree: kept when the wizard is cancelled.
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish);
        WizardRun run;
        const QString file = QStringLiteral("C:\\Data\\new.txt");
        ASSERT_TRUE(run.fs.WriteFileAtomic(file, "x"));
        // The file is on disk but not in the tree, so an item found later was added by the drop.
        ASSERT_EQ(run.Tree().FindItemByPath(file, false), nullptr);
        run.Script([&](CProtectionSheet& s) {
            ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
            EXPECT_EQ(Ctl<QComboBox>(s, IDC_WIZ_PATH_COMBO)->currentText(), file);
            Next(s);
            ASSERT_EQ(PageOf(s), IDD_WIZ_METHOD);
            if (!finish) {
                wizscript::Cancel(s);
                // Leaves the script, since the remaining steps need a sheet that is still open.
                return;
            }
            Next(s);
            ASSERT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
            Click(s, IDC_VIS_HIDDEN); // hidden
            Next(s);
            Click(s, IDC_ACC_READ_ONLY); // read-only
            Next(s);
        });
        // The drop reports 1 for a finished wizard and 0 for a cancelled one, yet the checks below
        // expect the item in both cases.
        EXPECT_EQ(run.Frame()->OnDropFile({QUrl::fromLocalFile(run.fs.HostPath(file))}), finish ? 1 : 0);
        const FolderNode* item = run.Tree().FindItemByPath(file, false);
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->Data().IsFile());
        // After a cancel the item keeps default attributes: only its being added survives, not a
        // restriction.
        EXPECT_EQ(item->Data().GetUserAttr(0), finish ? (AttrPair{2, 3}) : AttrPair{});
        EXPECT_TRUE(run.Doc()->IsModified());

        // Saved with the configuration.
        run.Apply();
        EXPECT_TRUE(run.DocText().contains(QStringLiteral("new.txt")));
    }
}

} // namespace
