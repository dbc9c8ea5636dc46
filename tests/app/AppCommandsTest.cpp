// The application's commands on the whole program, triggered as a user
// does (toolbar buttons, menu commands through the router, keys), ending on
// the saved configuration, the rule files, the driver and the option store.
// Also covers AdminAppCommands.cpp, HostHtmlHelp.cpp and
// dialogs/DlgAbout.cpp.
#include "CommandRun.h"

#include "app/HostHtmlHelp.h"
#include "app/MainBars.h"
#include "controls/HotKeyCtrl.h"
#include "controls/ModalRunner.h"
#include "controls/WindowHelpers.h"
#include "dialogs/DlgSettings.h"
#include "model/FilterList.h"
#include "model/QvpFile.h"
#include "platform/AppOpts.h"
#include "platform/MessagePump.h"
#include "platform/RegKey.h"
#include "platform/RegStore.h"
#include "platform/Resource.h"
#include "platform/WinPath.h"
#include "support/FolderTreeTestAccess.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// These tests run the whole application and trigger its commands through buttons, keys and the
// command router, then check what reached the document file, the rule files, the driver and the
// option store. Answers for boxes, file prompts and dialogs are queued before the command that
// needs them. Changes are mostly made straight in the settings tree, after which the test marks
// the document modified itself. Commands may post work, so the posted work has to run before
// results are read. SettingsRun, further down, adds scripts that operate the settings dialog while
// it is open.
struct CommandsRun : CommandRun {
    using CommandRun::CommandRun;
    // As a user clicks it: the bar shows the state of the last idle pass.
    void ClickToolbar(int id)
    {
        // The idle pass brings the buttons up to date. Without it a button could still be disabled
        // from an earlier state, and Qt ignores a click on a disabled button.
        app->RunIdleLoop();
        CMainTB* bar = Frame()->MainToolBar();
        ASSERT_NE(bar, nullptr);
        // ButtonWidget takes a position in the bar, so the command id is translated first.
        QToolButton* button = bar->ButtonWidget(bar->CommandToIndex(id));
        ASSERT_NE(button, nullptr) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        // A command such as Apply posts the save, so the work is run here and callers can check
        // the result at once.
        RunPostedWork();
    }
    bool ToolbarChecked(int id)
    {
        // The check mark is refreshed in the idle pass, so reading it without one could give the
        // state before the last command.
        app->RunIdleLoop();
        CMainTB* bar = Frame()->MainToolBar();
        return bar->ButtonWidget(bar->CommandToIndex(id))->isChecked();
    }
    QString Status() const { return Frame()->GetMessageText(); }
    // The whole entry has to match, arguments included; a bare name finds just those calls that
    // were logged without arguments.
    bool LogHas(const QString& entry) const { return startup.Log().contains(entry); }
    // A folder on the disk with a value of the Default user, saved.
    FolderNode* SavedFolderWithValue(const QString& path)
    {
        fs.CreateFolder(path);
        // Tests pass true where the folder may not be in the tree yet, and false where they want
        // to see whether it is there.
        FolderNode* item = Settings().m_tree.FindItemByPath(path, true);
        // The arguments after the node are the user, the access value and the visibility value.
        // Here user 0 gets visibility 3 and no access value, while (0, 2, 0) elsewhere sets access
        // 2.
        Settings().m_tree.SetUserAttr(item, 0, 0, 3);
        // The tree was changed directly, so the document is marked by hand before the save.
        Doc()->SetModifiedFlag(true);
        EXPECT_TRUE(Doc()->DoFileSave());
        RunPostedWork();
        return item;
    }
};

// ---------------------------------------------------------------- pause and resume

TEST(AppCommands, ResumeSavesAndBuildsTheRuleFilesBeforeTheDriverGetsThem)
{
    enum Trigger { Button132, Toggle34606 };
    struct Case {
        const char* name;
        bool deleteDefaultRules;
        bool stale;
        Trigger trigger;
    };
    // Each case has one reason to rebuild, a missing file or a stale mark, so each reason has to
    // be enough by itself. The two cases also cover the two ways to resume.
    const Case cases[] = {
        {"Default.QVD missing, button", true, false, Button132},
        {"stale rule files, toggle", false, true, Toggle34606},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandsRun run(false);
        RunPostedWork();
        run.app->SetDataFilesStale(c.stale);
        if (c.deleteDefaultRules)
            run.fs.DeleteFile(run.WorkingFile("Default.QVD"));
        else
            ASSERT_TRUE(run.fs.FileExists(run.WorkingFile("Default.QVD")));
        // The document has to be unmodified here; otherwise the save of a changed configuration
        // could be what rebuilds the rule files.
        ASSERT_FALSE(run.Doc()->IsModified());
        // Calls made during the start are dropped, so the order checked below is that of this
        // resume.
        run.driver.ClearCalls();
        if (c.trigger == Button132)
            run.ClickToolbar(ID_RESUME);
        else
            EXPECT_EQ(run.Run(ID_TOGGLE_PROTECTION), CmdResult::Ran);

        EXPECT_TRUE(run.driver.State().enabled);
        EXPECT_TRUE(run.app->m_bProtectionOn);
        EXPECT_FALSE(run.Doc()->IsModified());
        EXPECT_FALSE(run.app->GetDataFilesStale());
        EXPECT_TRUE(run.ReadRules("Default.QVD").has_value());
        // The driver simulation checked the rules it was given and accepted them, so they were
        // complete when it received them.
        EXPECT_EQ(run.driver.LastValidationResult(), std::optional<bool>(true))
            << run.driver.LastValidationError().toStdString();
        EXPECT_EQ(run.Status(), GetLangString(IDL_PROMPT_PROTECTION_ON));
        const QStringList calls = run.driver.CallNames();
        // lastIndexOf gives -1 for a missing call, and -1 is not greater than any index, so this
        // proves both that ProcessCtxMenu was called and that it came after the first switch-on.
        EXPECT_GT(calls.lastIndexOf("ProcessCtxMenu"), calls.indexOf("DoEnableProtection"));
        // The two buttons show one state between them: resume is down while the protection is on,
        // pause while it is off.
        EXPECT_TRUE(run.ToolbarChecked(ID_RESUME));
        EXPECT_FALSE(run.ToolbarChecked(ID_PAUSE));
    }
}

TEST(AppCommands, PauseAndResumeButtonsDoNothingWhenTheStateAlreadyMatches)
{
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "resume while on" : "pause while off");
        CommandsRun run(on);
        // Starts with an empty call list, so any switching found below was caused by the click.
        run.driver.ClearCalls();
        const QString before = run.Status();
        run.ClickToolbar(on ? ID_RESUME : ID_PAUSE);
        EXPECT_FALSE(run.driver.CallNames().contains("DoEnableProtection"));
        EXPECT_EQ(run.driver.State().enabled, on);
        // Even the status text has to stay, because a message would suggest that something had
        // been switched.
        EXPECT_EQ(run.Status(), before);
    }
}

TEST(AppCommands, PauseSwitchesOffWithoutSaving)
{
    CommandsRun run(true);
    // An unsaved change is present, so a pause that saved would clear the flag and be noticed.
    run.Doc()->SetModifiedFlag(true);
    run.ClickToolbar(ID_PAUSE);
    EXPECT_FALSE(run.driver.State().enabled);
    EXPECT_TRUE(run.Doc()->IsModified());
    EXPECT_EQ(run.Status(), GetLangString(IDL_PROMPT_PROTECTION_OFF));
}

TEST(AppCommands, FailedResumeChangesNothingAndShowsNoStatus)
{
    // One failure for each stage of a resume: the driver, the check of the configuration and the
    // save.
    enum Failure { DriverNotLoaded, SystemFolderRefused, SaveFailed };
    for (Failure f : {DriverNotLoaded, SystemFolderRefused, SaveFailed}) {
        SCOPED_TRACE(int(f));
        CommandsRun run(false);
        const QString before = run.Status();
        if (f == DriverNotLoaded) {
            run.driver.FailCall("LoadMyDriver", -1);
        } else if (f == SystemFolderRefused) {
            // The Windows folder hidden for everyone: the advisor is asked and
            // answers 0.
            FolderNode* windows = run.Settings().m_tree.FindItemByPath("C:\\Windows", true);
            run.Settings().m_tree.SetUserAttr(windows, 0, 0, 3);
            // The value is first set on the node and then worked into the attributes from its
            // parent down, for user 0.
            run.Settings().m_tree.RecomputeFromParent(windows, 0);
            run.Doc()->SetModifiedFlag(true);
        } else {
            // Without a change there would be nothing to save, and the scripted write failure
            // would not be met by this resume.
            run.Doc()->SetModifiedFlag(true);
            run.fs.FailNextWrite();
        }
        // Called directly instead of through a button, because the return value is part of the
        // check.
        EXPECT_FALSE(run.app->ToggleProtection());
        RunPostedWork();
        EXPECT_FALSE(run.driver.State().enabled);
        EXPECT_FALSE(run.app->m_bProtectionOn);
        // The success message may not appear after any of the failures, even where the status text
        // is allowed to change.
        EXPECT_NE(run.Status(), GetLangString(IDL_PROMPT_PROTECTION_ON));
        if (f != SystemFolderRefused) { // the refusal selects the folder it is about
            EXPECT_EQ(run.Status(), before);
        }
        if (f == SystemFolderRefused) {
            // Shows that the advisor was really asked, so the resume did not fail for some other
            // reason.
            EXPECT_FALSE(run.advisor.calls.empty());
            EXPECT_TRUE(run.Doc()->IsModified()); // not saved
        }
        if (f == SaveFailed) {
            // After a failed save the change exists in memory alone, so the document must still
            // count as modified.
            EXPECT_TRUE(run.Doc()->IsModified());
        }
    }
}

TEST(AppCommands, ToggleTextFollowsTheStateAndOnlyAButtonIsChecked)
{
    for (bool on : {false, true}) {
        CommandsRun run(on);
        QAction item;
        CCmdUI menu(ID_TOGGLE_PROTECTION);
        // With a menu item attached, the update sets the text alone and leaves the check at -1,
        // untouched. The same command without a menu is treated as a button below and gets 1 or 0.
        menu.m_pMenu = &item;
        run.Frame()->OnCmdMsg(ID_TOGGLE_PROTECTION, CmdCall::Update, &menu);
        EXPECT_EQ(menu.Text(), GetLangString(on ? IDL_PAUSE_PROTECTION : IDL_RESUME_PROTECTION));
        EXPECT_EQ(menu.Check(), -1);
        CCmdUI button(ID_TOGGLE_PROTECTION);
        run.Frame()->OnCmdMsg(ID_TOGGLE_PROTECTION, CmdCall::Update, &button);
        EXPECT_EQ(button.Check(), on ? 1 : 0);
        EXPECT_EQ(button.Text(), GetLangString(on ? IDL_PAUSE_PROTECTION : IDL_RESUME_PROTECTION));
        EXPECT_EQ(run.ToolbarChecked(ID_RESUME), on);
        EXPECT_EQ(run.ToolbarChecked(ID_PAUSE), !on);
        // Lock all depends on the same state and is offered while the protection is on.
        EXPECT_EQ(IsCommandEnabled(*run.Frame(), ID_LOCK_ALL), on);
    }
}

// ---------------------------------------------------------------- apply, discard, remove all

TEST(AppCommands, ApplyAndDiscardOnlyWhileModified)
{
    CommandsRun run;
    // A freshly started run has nothing to apply or discard, so both commands start out disabled.
    EXPECT_FALSE(IsCommandEnabled(*run.Frame(), ID_APPLY_CHANGES));
    EXPECT_FALSE(IsCommandEnabled(*run.Frame(), ID_DISCARD_CHANGES));
    run.Doc()->SetModifiedFlag(true);
    EXPECT_TRUE(IsCommandEnabled(*run.Frame(), ID_APPLY_CHANGES));
    EXPECT_TRUE(IsCommandEnabled(*run.Frame(), ID_DISCARD_CHANGES));
    // Apply posts the save.
    run.fs.CreateFolder("C:\\Zebra");
    FolderNode* item = run.Settings().m_tree.FindItemByPath("C:\\Zebra", true);
    run.Settings().m_tree.SetUserAttr(item, 0, 2, 0);
    // This checks the button's path as well: it has to be enabled by the idle pass, and the save
    // it posts is run before the next line.
    run.ClickToolbar(ID_APPLY_CHANGES);
    EXPECT_FALSE(run.Doc()->IsModified());
    EXPECT_TRUE(run.DocText().contains("Zebra"));
}

TEST(AppCommands, DiscardReadsTheSavedFileBackKeepingViewAndSelection)
{
    CommandsRun run;
    FolderNode* kept = run.SavedFolderWithValue("C:\\Data");
    // The file text at this point is the reference that the discard has to bring back.
    const QString saved = run.DocText();
    // The tree was changed directly, so the effective attributes are computed before the list view
    // is opened.
    run.Settings().m_tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    run.Tree()->SelectItem(kept, false);
    // A view whose rows list the selected folder: a list's selection is the
    // tree's.
    run.Frame()->SwitchView(CMainFrame::RestrictedView);
    // The changes: a value of a new folder, the saved folder's value gone.
    run.fs.CreateFolder("C:\\Data\\New");
    FolderNode* added = run.Settings().m_tree.FindItemByPath("C:\\Data\\New", true);
    run.Settings().m_tree.SetUserAttr(added, 0, 3, 0);
    // Zero for both values takes away what was saved for this folder, so the discard has to
    // restore a value as well as drop one.
    run.Settings().m_tree.SetUserAttr(kept, 0, 0, 0);
    run.Doc()->SetModifiedFlag(true);
    // The rule file is removed on purpose: if it is back afterwards, the discard has built rules
    // it should not have built.
    run.fs.DeleteFile(run.WorkingFile("Default.QVD"));

    run.msgs.QueueAnswer(IDNO);
    EXPECT_EQ(run.Run(ID_DISCARD_CHANGES), CmdResult::Ran);
    // After No the changes are still there, and the same command can be given again.
    EXPECT_TRUE(run.Doc()->IsModified());

    run.msgs.QueueAnswer(IDYES);
    EXPECT_EQ(run.Run(ID_DISCARD_CHANGES), CmdResult::Ran);
    EXPECT_EQ(run.MsgIds(), (std::vector<int>{IDL_DISCARD_QUESTION, IDL_DISCARD_QUESTION}));
    EXPECT_FALSE(run.Doc()->IsModified());
    EXPECT_EQ(run.DocText(), saved);
    // The node is looked up by path again, because the tree was read back in the meantime and the
    // earlier pointers are not relied on.
    FolderNode* data = run.Settings().m_tree.FindItemByPath("C:\\Data", false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(FolderTree::GetItemData(data)->GetUserAttrOrDefault(0).m_visibility, 3);
    FolderNode* again = run.Settings().m_tree.FindItemByPath("C:\\Data\\New", false);
    // A node left without values is as good as no node, since it carries nothing into the
    // configuration.
    EXPECT_TRUE(!again || FolderTree::GetItemData(again)->IsEmpty());
    EXPECT_EQ(run.Frame()->ViewMode(), int(CMainFrame::RestrictedView));
    EXPECT_EQ(run.Tree()->GetSelectedPath(), "C:\\Data");
    EXPECT_FALSE(run.fs.FileExists(run.WorkingFile("Default.QVD"))); // no rule file written
    // Both flags must be down once the discard is over; left set, they would reach into the next
    // build or save.
    EXPECT_FALSE(run.Frame()->m_bBuildSuspended);
    EXPECT_FALSE(run.Doc()->m_bSkipNextSave);
}

TEST(AppCommands, RemoveAllWhileProtectedLeavesAnEmptySavedConfigurationPaused)
{
    CommandsRun run(true);
    run.SavedFolderWithValue("C:\\Data");
    run.SavedFolderWithValue("C:\\Data\\More"); // a second save keeps a backup
    const QString backup = CAdminDoc::GetBackupPath(kDocPath);
    ASSERT_TRUE(run.fs.FileExists(backup));
    // A legacy configuration is put beside the document. It has to go too, or the old settings
    // would still be on the disk after the removal.
    const QString legacy = run.app->GetDefaultQvaPath();
    run.fs.WriteFileAtomic(legacy, "QVA");
    DriverState state = run.driver.State();
    // The driver is given an unlocked folder, so the check that its list is emptied has something
    // to show.
    state.unlockFolders = QStringList{"C:\\Data"};
    run.driver.SetState(state);
    run.Frame()->SwitchView(CMainFrame::FiltersView);
    // The rule file is deleted so that finding it later proves the removal wrote it anew; a
    // discard leaves it missing.
    run.fs.DeleteFile(run.WorkingFile("Default.QVD"));

    run.msgs.QueueAnswer(IDNO);
    run.Run(ID_REMOVE_ALL);
    // The first answer was No, so the second folder must still be in the file.
    EXPECT_TRUE(run.DocText().contains("More"));

    run.msgs.QueueAnswer(IDYES);
    run.Run(ID_REMOVE_ALL);
    EXPECT_EQ(run.MsgIds(), (std::vector<int>{IDL_REMOVE_ALL_QUESTION, IDL_REMOVE_ALL_QUESTION}));
    EXPECT_FALSE(run.driver.State().enabled);
    EXPECT_FALSE(run.app->m_bProtectionOn);
    EXPECT_FALSE(run.fs.FileExists(legacy));
    // The backup survives the removal. OpeningTheBackupCopyRestoresItAcrossARestart relies on this
    // to bring everything back.
    EXPECT_TRUE(run.fs.FileExists(backup));
    EXPECT_TRUE(run.fs.FileExists(kDocPath));
    EXPECT_FALSE(run.DocText().contains("More"));
    EXPECT_FALSE(run.Doc()->IsModified());
    EXPECT_TRUE(run.ReadRules("Default.QVD").has_value());
    EXPECT_TRUE(run.driver.State().unlockFolders.isEmpty());
    EXPECT_TRUE(run.driver.CallNames().contains("ClearAllUnlockExe"));
    // The view is kept although everything it could show has been reset.
    EXPECT_EQ(run.Frame()->ViewMode(), int(CMainFrame::FiltersView));
}

// ---------------------------------------------------------------- open, lock all, password

TEST(AppCommands, OpenByCtrlAltOSavesTheCurrentConfigurationFirstAndAppliesTheOpenedOne)
{
    CommandsRun run;
    run.SavedFolderWithValue("C:\\Data");
    const QString other = "C:\\ProgramData\\Arkenvalle\\Quorvanta\\Other.QV";
    // The copy is taken while the configuration holds just Data. Later and Zebra come afterwards,
    // so either name in the final document would mean that two configurations were mixed.
    ASSERT_TRUE(run.fs.CopyFile(kDocPath, other));
    const std::optional<QByteArray> otherBytes = run.fs.ReadFile(other);
    run.SavedFolderWithValue("C:\\Data\\Later");
    // A change to the current configuration, then Ctrl+Alt+O.
    run.fs.CreateFolder("C:\\Zebra");
    FolderNode* zebra = run.Settings().m_tree.FindItemByPath("C:\\Zebra", true);
    run.Settings().m_tree.SetUserAttr(zebra, 0, 2, 0);
    run.Doc()->SetModifiedFlag(true);
    // The name is queued first, because the file prompt opens while the key is being handled.
    run.fileDialogs.QueueFileName(other);
    QTest::keyClick(run.Frame(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
    RunPostedWork();
    ASSERT_FALSE(run.fileDialogs.Proposed().empty());
    // The prompt starts from the current document's path.
    EXPECT_EQ(run.fileDialogs.Proposed().back(), kDocPath);
    // The change was saved before the open, and is the backup copy now.
    const QString backup = CAdminDoc::GetBackupPath(kDocPath);
    // Two saves happen in this open: the first writes Zebra into the default document, and the
    // second writes the opened configuration and moves the first result to the backup.
    EXPECT_TRUE(QString::fromUtf8(run.fs.ReadFile(backup).value_or("")).contains("Zebra"));
    // The configuration opened is the current one, in the default document.
    EXPECT_EQ(run.Doc()->GetPathName(), kDocPath);
    // The application and the document each keep a path, and neither may follow the file that was
    // chosen.
    EXPECT_EQ(run.app->GetDocPath(), kDocPath);
    EXPECT_FALSE(run.Doc()->IsModified());
    EXPECT_TRUE(run.DocText().contains("Data"));
    // Nothing of the configuration in the window mixes with it.
    EXPECT_FALSE(run.DocText().contains("Later"));
    EXPECT_FALSE(run.DocText().contains("Zebra"));
    FolderNode* again = run.Settings().m_tree.FindItemByPath("C:\\Zebra", false);
    EXPECT_TRUE(!again || FolderTree::GetItemData(again)->IsEmpty());
    // The chosen file is a source to read from, so its bytes must be the same as before.
    EXPECT_EQ(run.fs.ReadFile(other), otherBytes);
    EXPECT_TRUE(run.ReadRules("Default.QVD").has_value());

    // A cancelled prompt opens nothing.
    const QString before = run.DocText();
    // No name is queued this time, so the prompt counts as cancelled.
    run.Run(ID_FILE_OPEN);
    EXPECT_EQ(run.Doc()->GetPathName(), kDocPath);
    EXPECT_EQ(run.DocText(), before);
}

// Restoring the backup copy of the configuration after everything was
// removed: the backup is read before the save that comes first replaces it,
// and what it holds is the configuration of the next start.
TEST(AppCommands, OpeningTheBackupCopyRestoresItAcrossARestart)
{
    testenv::KeptTempDir tmp;
    // The home folder lives outside the inner block, so the second start finds the disk and
    // registry the first run left behind.
    const QString home = tmp.file(QStringLiteral("home"));
    const QString backup = CAdminDoc::GetBackupPath(kDocPath);
    {
        CommandsRun run(false, home);
        FilterList& filters = run.Settings().m_filters;
        ASSERT_GE(filters.GetRowCount(), 2);
        // The change goes through the frame, with no folder and the row's own data, so it also
        // marks the document modified, as the check before the open confirms.
        auto changeFilter = [&](int row, uint8_t access) {
            ASSERT_TRUE(run.Frame()->SetAttr(nullptr, 0, filters.GetRowItemData(row), {AttrHalf::Access, access}));
        };
        // A locked folder, applied; a filter changed, applied: the backup
        // holds the locked folder.
        run.fs.CreateFolder("C:\\Vault");
        FolderNode* vault = run.Settings().m_tree.FindItemByPath("C:\\Vault", true);
        // A password for user 0 is what makes this a locked folder.
        EditData(vault).EnsurePwList().SetPassword(0, u"pw", FOLDER_PW_ANY_LOCAL_USER);
        run.Doc()->SetModifiedFlag(true);
        run.ClickToolbar(ID_APPLY_CHANGES);
        // The second save pushes the first one into the backup. After it the document holds Vault
        // and the changed filter, and the backup holds Vault without that change.
        changeFilter(0, 2);
        run.ClickToolbar(ID_APPLY_CHANGES);
        ASSERT_TRUE(QString::fromUtf8(run.fs.ReadFile(backup).value_or("")).contains("Vault"));
        // Everything removed, then a filter changed and not applied.
        run.msgs.QueueAnswer(IDYES);
        run.Run(ID_REMOVE_ALL);
        ASSERT_FALSE(run.DocText().contains("Vault"));
        changeFilter(1, 3);
        ASSERT_TRUE(run.Doc()->IsModified());
        // The attribute text is taken now, before the open replaces the filters, so that it can be
        // looked for in the backup file later.
        const QString unsaved = QStringLiteral("Attr=\"%1\"").arg(filters.GetRowItemData(1)->FormatAttrText());

        // The chosen file is the one the save before the open overwrites. Had it been read after
        // that save, Vault would be lost.
        run.fileDialogs.QueueFileName(backup);
        QTest::keyClick(run.Frame(), Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        RunPostedWork();

        // The locked folder is back in the window, the document and the
        // folder-password file; the change made after the removal is the
        // backup copy now.
        FolderNode* back = run.Settings().m_tree.FindItemByPath("C:\\Vault", false);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->Data().HasPasswords());
        EXPECT_TRUE(run.DocText().contains("Vault"));
        EXPECT_FALSE(run.Doc()->IsModified());
        const QString kept = QString::fromUtf8(run.fs.ReadFile(backup).value_or(""));
        // The backup has changed roles: it held Vault before the open and now holds the state
        // after the removal, with the filter change that was never applied.
        EXPECT_FALSE(kept.contains("Vault"));
        EXPECT_TRUE(kept.contains(unsaved)) << kept.toStdString();
        const auto records =
            ReadFolderPasswordFile(run.fs.ReadFile(run.WorkingFile(QString::fromLatin1(QVP_FILE_NAME))).value_or(""));
        ASSERT_TRUE(records.has_value());
        // One folder has one password, so exactly one record is expected.
        EXPECT_EQ(records->size(), 1u);

        // The first program is closed and its exit run before the second starts, so both never
        // work on the same home folder at once.
        EXPECT_TRUE(run.Frame()->close());
        run.app->ExitInstance();
    }
    // Without this the second start could get registry values kept in memory instead of those
    // stored under the home folder.
    RegStore::Instance().DropCache();
    // The next start reads what was opened and applied.
    FirstRun again(false, home);
    ASSERT_TRUE(again.Start());
    FolderNode* vault = again.Settings().m_tree.FindItemByPath("C:\\Vault", false);
    ASSERT_NE(vault, nullptr);
    EXPECT_TRUE(vault->Data().HasPasswords());
    EXPECT_EQ(again.Doc()->GetPathName(), kDocPath);
}

TEST(AppCommands, AFailedOpenLeavesTheSavedConfigurationInTheWindow)
{
    CommandsRun run;
    run.SavedFolderWithValue("C:\\Data");
    const QString damaged = "C:\\ProgramData\\Arkenvalle\\Quorvanta\\Damaged.QV";
    // The elements are never closed, so the file exists and can be read, but it is not well-formed
    // XML.
    ASSERT_TRUE(run.fs.WriteFileAtomic(damaged, "<Quorvanta><Users>"));
    run.fs.CreateFolder("C:\\Zebra");
    // A change not yet saved, to show that the save before the open keeps it even though the open
    // fails.
    run.Settings().m_tree.SetUserAttr(run.Settings().m_tree.FindItemByPath("C:\\Zebra", true), 0, 2, 0);
    run.Doc()->SetModifiedFlag(true);
    run.fileDialogs.QueueFileName(damaged);
    run.msgs.QueueAnswer(IDNO); // no backup copy of the damaged file
    run.Run(ID_FILE_OPEN);
    // Exactly one box: the question about the backup. After No, the application goes back to its
    // own document without asking more.
    EXPECT_EQ(run.MsgIds(), std::vector<int>{IDL_LOAD_BACKUP});
    // The change was saved first and is what the window shows.
    EXPECT_TRUE(run.DocText().contains("Zebra"));
    EXPECT_EQ(run.Doc()->GetPathName(), kDocPath);
    EXPECT_EQ(run.app->GetDocPath(), kDocPath);
    EXPECT_FALSE(run.Doc()->IsModified());
    FolderNode* zebra = run.Settings().m_tree.FindItemByPath("C:\\Zebra", false);
    ASSERT_NE(zebra, nullptr);
    // The value 2 set above is back in the tree, so the window shows the saved configuration and
    // not the half-read file.
    EXPECT_EQ(FolderTree::GetItemData(zebra)->GetUserAttrOrDefault(0).m_access, 2);
}

TEST(AppCommands, AltPThenXExitsWithoutUnloadingTheProtection)
{
    CommandsRun run;
    run.Frame()->show();
    run.Frame()->activateWindow();
    // A popup and its keys need an active window, so the test waits for that instead of sending
    // keys too early.
    ASSERT_TRUE(QTest::qWaitForWindowActive(run.Frame()));
    QTest::keyClick(run.Frame(), Qt::Key_P, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // The popup must be that of the first menu, which shows that Alt+P reached the menu bar and
    // not some other control.
    EXPECT_EQ(popup, run.Frame()->GetMenu()->actions()[0]->menu());
    // From here the popup has the keyboard, so the key is sent to it and not to the frame.
    QTest::keyClick(popup, Qt::Key_X);
    RunPostedWork();
    EXPECT_TRUE(run.app->LastExitClosed());
    // The frame may already be gone after the exit, so the pointer is tested before it is asked
    // for its visibility.
    EXPECT_FALSE(run.Frame() && run.Frame()->isVisible());
    EXPECT_FALSE(run.driver.CallNames().contains("DoUnload"));
}

TEST(AppCommands, LockAllBothWays)
{
    {
        CommandsRun run(true);
        EXPECT_EQ(run.Run(ID_LOCK_ALL), CmdResult::Ran);
        EXPECT_EQ(run.Status(), GetLangString(IDL_LOCK_ALL_DONE));
        run.driver.FailCall("DoLockAll");
        run.Run(ID_LOCK_ALL);
        // The list covers both runs, so one request means that the successful run showed no box.
        ASSERT_EQ(run.msgs.Requests().size(), 1u);
        EXPECT_EQ(run.msgs.Requests()[0].textId, IDL_LOCK_ALL_FAILED);
        EXPECT_EQ(run.msgs.Requests()[0].style, uint32_t(MB_OK | MB_ICONERROR));
    }
    CommandsRun paused(false);
    // While paused the router reports the command as disabled, so its handler is not run and no
    // box is needed.
    EXPECT_EQ(paused.Run(ID_LOCK_ALL), CmdResult::Disabled);
}

TEST(AppCommands, ChangedMasterPasswordMarksTheDocumentModified)
{
    CommandsRun run;
    // With no answer queued the prompt counts as cancelled, and a cancelled change must leave the
    // document alone.
    run.Run(ID_MASTER_PASSWORD); // cancelled
    EXPECT_FALSE(run.Doc()->IsModified());
    run.prompt.QueueAnswer(QStringLiteral("newer"));
    run.Run(ID_MASTER_PASSWORD);
    EXPECT_TRUE(run.Doc()->IsModified());
    // Set at the first start, so the menu asks for a change.
    EXPECT_EQ(run.prompt.Asked(), (std::vector<QString>{"new", "change", "change"}));
}

// ---------------------------------------------------------------- settings

struct SettingsRun : CommandsRun {
    DlgSettings* dlg = nullptr; // while its script runs
    template <class T = QWidget> T* Item(CPropertyPage& page, int id)
    {
        // The cast gives null when the control is missing or of another type, so T has to fit the
        // control.
        return qobject_cast<T*>(GetDlgItem(&page, id));
    }
    void Click(CPropertyPage& page, int id)
    {
        QWidget* w = GetDlgItem(&page, id);
        ASSERT_NE(w, nullptr) << id;
        // A check box reacts on its mark and label, not on its full width. A click in the middle
        // of a wide one could miss, so it goes 6 pixels from the left edge at half height.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }
    // The key goes to the tab bar, which moves to the next page and wraps from the last to the
    // first.
    void CtrlTab() { QTest::keyClick(dlg->GetSheet().tabBar(), Qt::Key_Tab, Qt::ControlModifier); }
    // The real button is used, so the checks that can keep the dialog open run as well.
    void Ok() { QTest::mouseClick(GetDlgItem(dlg, IDOK), Qt::LeftButton); }
    // Queues a script that gets the settings dialog.
    void Queue(std::function<void(DlgSettings&)> script)
    {
        // The script is copied because it runs later, when the dialog opens. Test variables it
        // captures by reference are still alive then, since the command returns after the dialog
        // has closed.
        runner.Queue([this, script](QDialog& d) {
            dlg = qobject_cast<DlgSettings*>(&d);
            ASSERT_NE(dlg, nullptr);
            script(*dlg);
        });
    }
    AppOpts Stored() const
    {
        // A new object is loaded from the store, so callers see what was written and not what the
        // running application has in memory.
        AppOpts stored;
        stored.Load();
        return stored;
    }
};

TEST(AppCommands, SettingsOnTheirWidgetsEndInTheOptionStoreAndTheDriver)
{
    SettingsRun run;
    run.app->m_opts.ProtectionOptions().Set(PO_TRAY_ICON | PO_FLASH_WHEN_PAUSED | PO_ICON_ALL_USERS, true);
    run.app->m_opts.SetLastSettingsPage(0);
    SetCheck4UpdatesSettings(true, 3);
    // These start as false and are set inside the script, so a script that did not run cannot pass
    // the checks after it.
    bool disabled = false, marksKept = false, openAfterBadHours = false;
    bool focusOnHours = false;
    run.Queue([&](DlgSettings& d) {
        // The dialog opens on page 0, as stored above, so two steps lead to page 2, the icon page.
        run.CtrlTab();
        run.CtrlTab();
        EXPECT_EQ(d.GetSheet().GetActiveIndex(), 2);
        run.Click(d.m_icon, IDC_SETTINGS_SHOW_ICON);
        disabled = true;
        // The four settings that depend on the icon are greyed together; one that stayed enabled
        // would turn the result false.
        for (int id : {IDC_SETTINGS_NOTIFICATIONS, IDC_SETTINGS_FLASH_WHEN_PAUSED, IDC_SETTINGS_HIDE_WHEN_PROTECTED,
                       IDC_SETTINGS_ALL_USERS})
            disabled = disabled && !GetDlgItem(&d.m_icon, id)->isEnabled();
        // Greyed boxes keep their marks: two were switched on before and one was not, and none may
        // change with the icon.
        marksKept = run.Item<QCheckBox>(d.m_icon, IDC_SETTINGS_FLASH_WHEN_PAUSED)->isChecked() &&
                    run.Item<QCheckBox>(d.m_icon, IDC_SETTINGS_ALL_USERS)->isChecked() &&
                    !run.Item<QCheckBox>(d.m_icon, IDC_SETTINGS_HIDE_WHEN_PROTECTED)->isChecked();
        run.CtrlTab();
        run.Click(d.m_options, IDC_SETTINGS_PURGE);
        auto* hours = run.Item<QLineEdit>(d.m_options, IDC_SETTINGS_PURGE_HOURS);
        hours->clear();
        QTest::keyClicks(hours, "40000");
        // 40000 is refused: a box appears, the dialog stays open and the focus returns to the
        // field. The 0 typed afterwards is accepted and stored.
        run.Ok();
        openAfterBadHours = d.isVisible();
        focusOnHours = d.focusWidget() == hours;
        hours->clear();
        QTest::keyClicks(hours, "0");
        // The options page has index 3, so one step wraps to 0 and the next reaches 1, the hot-key
        // page. This is why the last page stored is 1.
        run.CtrlTab();
        run.CtrlTab(); // wraps to the first page, then the hot key
        run.Click(d.m_hotKey, IDC_SETTINGS_USE_HOT_KEY);
        // Ctrl+Alt+K is stored in two parts: the virtual key 0x4B, which is K, and the two
        // modifier flags.
        QTest::keyClick(run.Item(d.m_hotKey, IDC_SETTINGS_HOT_KEY), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        run.Ok();
    });
    // The logs are cleared before the command, so the notices and driver calls checked below
    // belong to this OK.
    run.startup.ClearLog();
    run.driver.ClearCalls();
    run.Run(ID_SETTINGS);
    ASSERT_EQ(run.runner.Runs().size(), 1u);
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(marksKept);
    EXPECT_TRUE(openAfterBadHours);
    EXPECT_TRUE(focusOnHours);
    EXPECT_EQ(run.MsgIds(), (std::vector<int>{61714}));

    const AppOpts stored = run.Stored();
    const CSOptsLoader& po = stored.ProtectionOptions();
    EXPECT_FALSE(po.Get(PO_TRAY_ICON));
    // The flag outlives the switched-off icon, so the user's choice is there again when the icon
    // comes back.
    EXPECT_TRUE(po.Get(PO_FLASH_WHEN_PAUSED));
    EXPECT_TRUE(po.Get(PO_PURGE_SESSIONS));
    EXPECT_TRUE(po.Get(PO_HOT_KEY));
    EXPECT_EQ(stored.HotKeyVirtualKey(), 0x4B);
    EXPECT_EQ(stored.HotKeyModifiers(), HOTKEYF_CONTROL | HOTKEYF_ALT);
    EXPECT_EQ(stored.PurgeInterval(), 0);
    EXPECT_EQ(stored.LastSettingsPage(), 1);
    bool check = false;
    int frequency = -1;
    GetCheck4UpdatesSettings(&check, &frequency);
    EXPECT_TRUE(check);
    EXPECT_EQ(frequency, 3); // OK keeps the frequency the list opened with

    const QStringList calls = run.driver.CallNames();
    EXPECT_EQ(calls.count("RegisterDriverForSafeMode"), 2); // the query, then the registration
    EXPECT_TRUE(calls.contains("Register"));
    EXPECT_FALSE(run.driver.State().safeMode);
    for (const char* entry : {"SaveOptions", "SetupPW_Cache", "SendMyCompanyMsg QVKEY_SRVC_WND|71",
                              "SendMyCompanyMsg TB_Icon|71", "VendrakeMon_UpdateOptions"})
        EXPECT_TRUE(run.LogHas(entry)) << entry;
    // The status line must be back at its idle text once the dialog has closed.
    EXPECT_EQ(run.Status(), run.Frame()->GetMessageString(AFX_IDS_IDLEMESSAGE));
}

TEST(AppCommands, CancelledSettingsRefreshOnlyTheSafeModeBit)
{
    SettingsRun run;
    DriverState state = run.driver.State();
    // The driver says on while the options say off. Opening the dialog has to take over the
    // driver's answer, even when the user cancels.
    state.safeMode = true;
    run.driver.SetState(state);
    run.app->m_opts.AdminOptions().Set(AO_SAFE_MODE, false);
    const uint32_t ao = run.app->m_opts.AdminOptions().Value();
    const uint32_t po = run.app->m_opts.ProtectionOptions().Value();
    run.Queue([&](DlgSettings& d) {
        // A real change is made before the cancel, so the unchanged value below shows that it was
        // thrown away.
        run.Click(d.m_protection, IDC_SETTINGS_RESUME_ON_LOCK);
        d.reject();
    });
    run.startup.ClearLog();
    run.Run(ID_SETTINGS);
    // Compared as a whole number: the old bits plus the safe-mode bit, so a change in another bit
    // would fail too.
    EXPECT_EQ(run.app->m_opts.AdminOptions().Value(), ao | AO_SAFE_MODE);
    EXPECT_EQ(run.app->m_opts.ProtectionOptions().Value(), po);
    // Neither the password cache nor the monitor may be told of new options, because none were
    // accepted.
    EXPECT_FALSE(run.LogHas("SetupPW_Cache"));
    EXPECT_FALSE(run.LogHas("VendrakeMon_UpdateOptions"));
}

TEST(AppCommands, SafeModeYesOpensItsHelpPageAndHistoryNoUnchecks)
{
    SettingsRun run;
    // Each result starts as the opposite of what is expected, so a script that did not run fails
    // the test.
    bool safeAfterYes = true, safeAfterNo = false, historyAfterNo = true;
    run.Queue([&](DlgSettings& d) {
        // The box opens inside the click, so its answer has to be queued before it.
        run.msgs.QueueAnswer(IDYES);
        run.Click(d.m_protection, IDC_SETTINGS_SAFE_MODE);
        safeAfterYes = run.Item<QCheckBox>(d.m_protection, IDC_SETTINGS_SAFE_MODE)->isChecked();
        // The two questions work in opposite ways: No keeps safe mode checked, while No to
        // clearing the history takes the mark away again.
        run.msgs.QueueAnswer(IDNO);
        run.Click(d.m_protection, IDC_SETTINGS_SAFE_MODE);
        safeAfterNo = run.Item<QCheckBox>(d.m_protection, IDC_SETTINGS_SAFE_MODE)->isChecked();
        run.msgs.QueueAnswer(IDNO);
        run.Click(d.m_protection, IDC_SETTINGS_CLEAR_HISTORY);
        historyAfterNo = run.Item<QCheckBox>(d.m_protection, IDC_SETTINGS_CLEAR_HISTORY)->isChecked();
        // The sheet's own Help button.
        QTest::mouseClick(GetDlgItem(&d, ID_HELP), Qt::LeftButton);
        run.Ok();
    });
    run.Run(ID_SETTINGS);
    EXPECT_FALSE(safeAfterYes);
    EXPECT_TRUE(safeAfterNo);
    EXPECT_FALSE(historyAfterNo);
    EXPECT_EQ(run.MsgIds(), (std::vector<int>{IDL_SETTINGS_SAFE_MODE_QUESTION, IDL_SETTINGS_SAFE_MODE_QUESTION,
                                              IDS_CLEAR_HISTORY_QUESTION}));
    // The first page comes from the Yes to the safe-mode question and the second from the Help
    // button, so the order is fixed.
    EXPECT_EQ(run.help.pages, (QStringList{"users-guide_safe-mode.htm", "users-guide_dlg-settings.htm"}));
    // Safe mode kept checked: registered with the driver.
    EXPECT_TRUE(run.driver.State().safeMode);
    EXPECT_TRUE(run.Stored().AdminOptions().Get(AO_SAFE_MODE));
}

TEST(AppCommands, KeepSkipPromptCanBeSwitchedBackOnOnly)
{
    struct Case {
        uint32_t bits;
        bool checked;
        bool enabled;
    };
    // If either bit is set, the box is unchecked and can be checked. With neither set, it is
    // checked and greyed, so the prompt cannot be switched off here.
    for (const Case& c :
         {Case{AO_ALWAYS_KEEP_MISSING, false, true}, Case{AO_ALWAYS_SKIP_MISSING, false, true}, Case{0, true, false}}) {
        SCOPED_TRACE(c.bits);
        SettingsRun run;
        // Both bits are cleared first, so each case starts from the same state and then sets just
        // its own bit; the last case sets none.
        run.app->m_opts.AdminOptions().Set(AO_ALWAYS_KEEP_MISSING | AO_ALWAYS_SKIP_MISSING, false);
        run.app->m_opts.AdminOptions().Set(c.bits, c.bits != 0);
        // Page 3 is the options page, so the box can be clicked without changing pages.
        run.app->m_opts.SetLastSettingsPage(3);
        // Both start as the opposite of the expected value, so they have to be read from the real
        // box.
        bool checked = !c.checked, enabled = !c.enabled;
        run.Queue([&](DlgSettings& d) {
            auto* box = run.Item<QCheckBox>(d.m_options, IDC_SETTINGS_PROMPT_KEEP_SKIP);
            checked = box->isChecked();
            enabled = box->isEnabled();
            if (enabled)
                run.Click(d.m_options, IDC_SETTINGS_PROMPT_KEEP_SKIP);
            run.Ok();
        });
        run.Run(ID_SETTINGS);
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(enabled, c.enabled);
        // Checking the box clears whichever bit was set, and the other one must not be set
        // instead.
        EXPECT_FALSE(run.Stored().AdminOptions().Get(AO_ALWAYS_KEEP_MISSING));
        EXPECT_FALSE(run.Stored().AdminOptions().Get(AO_ALWAYS_SKIP_MISSING));
    }
}

TEST(AppCommands, StoredLastPageOutOfRangeOpensTheFirstPage)
{
    SettingsRun run;
    // The value is written straight to the registry, as if it had been damaged there. The dialog
    // has pages 0 to 3, so 9 points to none of them.
    RegKey(QString::fromLatin1(AppOpts::kDefaultKey)).SetDWORD("LastSettingsPage", 9);
    ASSERT_TRUE(run.app->m_opts.Load());
    // -1 is no page, so the 0 checked at the end must come from the open dialog.
    int opened = -1;
    run.Queue([&](DlgSettings& d) {
        opened = d.GetSheet().GetActiveIndex();
        d.reject();
    });
    run.Run(ID_SETTINGS);
    EXPECT_EQ(opened, 0);
}

// ---------------------------------------------------------------- help, advice, tools, about

TEST(AppCommands, HelpCommandsAndF1OpenTheWelcomePageAndNestedRequestsAreIgnored)
{
    CommandsRun run;
    for (int id : {ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP})
        EXPECT_EQ(run.Run(id), CmdResult::Ran) << id;
    QTest::keyClick(run.Frame(), Qt::Key_F1);
    RunPostedWork();
    // Three commands and the F1 key make four requests, and all of them open the same page.
    EXPECT_EQ(run.help.pages, QStringList(4, "users-guide_welcome.htm"));
    // The flag stands for a help request still in progress. The next one is dropped, so the count
    // stays at four.
    run.app->m_bInHelp = true;
    run.Run(ID_HELP);
    EXPECT_EQ(run.help.pages.size(), 4);
}

TEST(AppCommands, RestoreHiddenMessagesResetsTheAdvisorAndTheDriveNotice)
{
    CommandsRun run;
    run.app->m_opts.AdminOptions().Set(AO_NO_DRIVE_NOTICE, true);
    // With the option set, the notice is not shown and the call returns false; after the reset the
    // same call returns true.
    EXPECT_FALSE(run.app->ShowUsbNotice(run.Frame()));
    run.msgs.QueueAnswer(IDCANCEL);
    run.Run(ID_RESTORE_MESSAGES);
    // Cancel leaves both parts alone: the advisor is not reset and the notice stays switched off.
    EXPECT_EQ(run.advisor.resets, 0);
    EXPECT_TRUE(run.app->m_opts.AdminOptions().Get(AO_NO_DRIVE_NOTICE));
    run.msgs.QueueAnswer(IDOK);
    run.Run(ID_RESTORE_MESSAGES);
    EXPECT_EQ(run.advisor.resets, 1);
    EXPECT_FALSE(run.app->m_opts.AdminOptions().Get(AO_NO_DRIVE_NOTICE));
    EXPECT_EQ(run.MsgIds(), (std::vector<int>{IDL_RESTORE_MESSAGES_QUESTION, IDL_RESTORE_MESSAGES_QUESTION}));
    EXPECT_TRUE(run.app->ShowUsbNotice(run.Frame()));
}

TEST(AppCommands, WindowsToolsOnlyTheFileManagerHasACounterpart)
{
    CommandsRun run;
    for (int id : {ID_TOOL_POLICY_EDITOR, ID_TOOL_REGISTRY_EDITOR, ID_TOOL_CONTROL_PANEL, ID_TOOL_EXPLORER})
        run.Run(id);
    // The file manager opens the host folder behind drive C:, so the expected path is taken from
    // the file system and not written out.
    const QString cHost = run.fs.HostPath("C:\\");
    EXPECT_TRUE(run.LogHas("ShellExecute GPEDIT.MSC"));
    EXPECT_TRUE(run.LogHas("ShellExecute RegEdit.exe"));
    EXPECT_TRUE(run.LogHas("ShellExecute Control.exe"));
    EXPECT_TRUE(run.LogHas("ShellExecute Explorer.exe"));
    // All four tools are logged as started, but this filtered list must have exactly one entry,
    // the one host folder opened.
    EXPECT_EQ(run.startup.Log().filter("OpenHostPath"), QStringList{"OpenHostPath " + cHost});
    EXPECT_TRUE(run.msgs.Requests().empty());
    // The return value tells whether the tool could be opened on this host: true for 4 and false
    // for 2.
    EXPECT_TRUE(run.app->RunWindowsTool(4));
    EXPECT_FALSE(run.app->RunWindowsTool(2));
}

TEST(AppCommands, ServicesWithoutCounterpartSaySoInPlainWords)
{
    CommandsRun run;
    const struct {
        int id;
        const char* service; // the call log's name
        const char* feature; // what the box says
    } cases[] = {
        {ID_CHECK_UPDATES, "DoCheckForUpdates", "check for updates"},           {ID_SUPPORT, "DoSupport", "support"},
        {ID_IMPROVE_TRANSLATION, "GoOnline_ImproveTranslation", "translation"}, {ID_WEB_SITE, "DoHomePage", "web site"},
        {ID_EMERGENCY_RECOVERY, "DoMakeERU", "emergency recovery disk"},
    };
    for (const auto& c : cases) {
        // The boxes of the previous case are dropped, so the count of one belongs to this command.
        run.msgs.Clear();
        // The translation command is only ever posted.
        PostCommand(run.Frame(), c.id);
        RunPostedWork();
        ASSERT_EQ(run.msgs.Requests().size(), 1u) << c.service;
        EXPECT_EQ(run.msgs.Requests()[0].textId, IDS_SERVICE_NOT_AVAILABLE);
        // The text is put together with its arguments, as the user would read it, because the name
        // of the feature may come from them.
        const QString shown = FormatMsg(MsgText(IDS_SERVICE_NOT_AVAILABLE), run.msgs.Requests()[0].args);
        EXPECT_TRUE(shown.contains(QLatin1String(c.feature), Qt::CaseInsensitive)) << shown.toStdString();
        // The internal call name belongs in the log and must not reach the user.
        EXPECT_FALSE(shown.contains(QLatin1String(c.service))) << shown.toStdString();
        EXPECT_TRUE(run.LogHas(c.service));
    }
}

TEST(AppCommands, AboutByTheKeysHeld)
{
    CommandsRun run;
    bool shown = false;
    // The three hooks replace the splash window by one variable, so the command can ask whether it
    // is up, show it and take it down.
    run.startup.m_isSplashShown = [&] { return shown; };
    run.startup.m_startSplash = [&](int) { shown = true; };
    run.startup.m_stopSplash = [&] { shown = false; };
    run.runner.QueueAccept();
    run.Run(ID_APP_ABOUT);
    // With no key held the command opens one dialog, and with all three held the other; Ctrl
    // alone, further down, shows the splash instead.
    run.keys.m_modifiers = Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
    run.runner.QueueAccept();
    run.Run(ID_APP_ABOUT);
    EXPECT_EQ(run.runner.Runs(), (std::vector<QString>{"Dlg7197", "Dlg7199"}));
    run.keys.m_modifiers = Qt::ControlModifier;
    run.Run(ID_APP_ABOUT);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(run.LogHas("StartSplash 499"));
    CCmdUI ui(ID_APP_ABOUT);
    run.Frame()->OnCmdMsg(ID_APP_ABOUT, CmdCall::Update, &ui);
    // While the splash is up the command is shown as checked, so giving it again is expected to
    // take the splash down.
    EXPECT_EQ(ui.Check(), 1);
    run.Run(ID_APP_ABOUT);
    EXPECT_FALSE(shown);
    // Still two dialogs, so neither of the last two commands opened another.
    EXPECT_EQ(run.runner.Runs().size(), 2u);
}

TEST(AppCommands, WizardFromTheRootOrTheSelectedFolder)
{
    CommandsRun run;
    run.fs.CreateFolder("C:\\Data");
    FolderNode* data = run.Settings().m_tree.FindItemByPath("C:\\Data", true);
    // A folder is selected before both commands, so the first one shows that the general wizard
    // ignores the selection.
    run.Tree()->SelectItem(data, false);
    run.Run(ID_PROTECT_WIZARD);
    run.Run(ID_PROTECT_SELECTED_WIZARD);
    ASSERT_EQ(run.wizard.requests.size(), 2u);
    EXPECT_EQ(run.wizard.requests[0].mask, 255u);
    EXPECT_EQ(run.wizard.requests[0].item, run.Settings().m_tree.GetRootItem());
    EXPECT_EQ(run.wizard.requests[1].item, data);
    // The request names no particular slot or user and no path; the item alone says which folder
    // is meant.
    EXPECT_EQ(run.wizard.requests[1].slotOrUser, -1);
    EXPECT_TRUE(run.wizard.requests[1].path.isEmpty());
}

} // namespace

namespace {

TEST(AppCommands, HelpPagesOpenFromTheHelpFolderOrAreNamedInABox)
{
    FirstRun run(false);
    ASSERT_TRUE(run.Start());
    QStringList opened;
    // The hook records the path and reports success, so no viewer is started during the test.
    run.startup.m_openHostPath = [&](const QString& hostPath) {
        opened.append(hostPath);
        return true;
    };
    HostHtmlHelpService help(run.startup);
    // Declared after the service it points to, so it is taken down first and the service outlives
    // its use.
    ScopedHtmlHelpService useHelp(&help);
    const QString page = "C:\\Program Files\\Arkenvalle\\Quorvanta\\Help\\users-guide_welcome.htm";
    // Boxes shown during the start are dropped, so the count below starts at zero.
    run.msgs.Clear();
    run.Frame()->OnCmdMsg(ID_HELP_FINDER, CmdCall::Run, nullptr);
    ASSERT_EQ(run.msgs.Requests().size(), 1u);
    EXPECT_EQ(run.msgs.Requests()[0].textId, IDS_HELP_PAGE_MISSING);
    // The page does not exist yet, so the box names it by file name alone and nothing is opened.
    EXPECT_EQ(run.msgs.Requests()[0].args, QStringList{"users-guide_welcome.htm"});
    EXPECT_TRUE(opened.isEmpty());

    ASSERT_TRUE(run.fs.CreateFolder(StripFileName(page)));
    ASSERT_TRUE(run.fs.WriteFileAtomic(page, "<html/>"));
    run.Frame()->OnCmdMsg(ID_HELP_FINDER, CmdCall::Run, nullptr);
    // The page is now there, and the viewer gets its path on the host and not the one on drive C:.
    EXPECT_EQ(opened, QStringList{run.fs.HostPath(page)});
    // The count is still one from the first try, so the second try showed no box.
    EXPECT_EQ(run.msgs.Requests().size(), 1u);
}

} // namespace
