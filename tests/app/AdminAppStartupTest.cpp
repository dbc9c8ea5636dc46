// The start-up sequence read as one call log: the normal start, each early
// end, the first run, the legacy document, the command line, and an end
// after the driver was loaded.
// Also covers AdminApp.cpp and StartupServices.cpp. The real run's wiring
// (RunAdminApp.cpp, QtMsgService.cpp, main.cpp) is run by the start-up
// benchmark and the screenshot scripts, not here.
#include "AdminAppFixture.h"

#include "platform/ConfigFileSync.h"
#include "platform/Crypto.h"
#include "platform/Resource.h"

#include <gtest/gtest.h>

#include <functional>

using namespace apptest;

namespace {
// Each test builds a fresh AppFixture, scripts what the outside services will answer, runs
// InitInstance and then checks the call log, the registry, the in-memory file system and the
// driver state. Answers have to be queued before the start, because the prompt and the boxes take
// them while InitInstance runs. StartNormally adds the default document, so tests about a missing
// one call InitInstance themselves. Tests of the exit clear the log after the start, so that what
// remains comes from ExitInstance. Tail cuts the log at the first entry equal to a given one and
// gives an empty list when there is none.
QStringList Tail(const QStringList& log, const QString& from)
{
    const qsizetype i = log.indexOf(from);
    return i < 0 ? QStringList() : log.mid(i);
}
} // namespace

TEST(AdminAppStartup, NormalStartRunsEveryStepInOrder)
{
    AppFixture f;
    ASSERT_TRUE(f.StartNormally());
    // The whole list is compared, so a call that is added, dropped or moved fails the test.
    // LogNames leaves out the arguments, which is why the path of the opened document is checked
    // separately below.
    const QStringList expected = {
        "SetAppUserModelId",
        "CreateAppInstance",
        "IsWow64",
        "IsPowerUser",
        "ActivatePrevWnd",
        "ActivatePrevDlg",
        "cqvp",
        "SetKeyPW",
        "IsSetupUser",
        "FindWindow",
        "GetDefaultWorkingFolder",
        "WorkingFolder",
        "ChangeWindowMessageFilter",
        "ChangeWindowMessageFilter",
        "ChangeWindowMessageFilter",
        "ChangeWindowMessageFilter",
        "IsEnabledProtection",
        "NT_CheckDriverIsInWorkingFolder",
        "GetInstallFolder",
        "GetDefaultFolderForQVA",
        "ImportSettings",
        "CheckForUpdates",
        "SetSetupUser",
        "LoadOptions",
        "StartSplash",
        "LoadMyDriver",
        "LoadStdProfileSettings",
        "RegisterShellFileTypes",
        "SetHomeDir",
        "RegisterVerbs",
        "GetDefaultFolderForQVA", // the default document's folder
        "GetDefaultFolderForQVA", // its legacy form
        "OpenDocument",
        "GetLocalPath",
        "SetupAdvisor",
        "StopSplash",
        "StartupDone",
    };
    EXPECT_EQ(f.startup.LogNames(), expected) << f.startup.Log().join('\n').toStdString();
    EXPECT_TRUE(f.startup.Log().contains("OpenDocument " + kDocPath));
    EXPECT_EQ(f.app->GetDocPath(), kDocPath);
    EXPECT_FALSE(f.app->m_bStartupPending);
    EXPECT_EQ(f.app->m_accountName, "alice");
    EXPECT_EQ(f.app->m_workingFolder, "C:\\ProgramData\\Arkenvalle\\Quorvanta\\Working");
    EXPECT_TRUE(f.fs.FolderExists(f.app->m_workingFolder));
    // The fixture cleared the driver's working folder, so equal values show that this start passed
    // the folder on.
    EXPECT_EQ(f.driver.State().workingFolder, f.app->m_workingFolder);
    EXPECT_FALSE(f.app->m_keyPw.m_kpwd.IsEmpty());
    EXPECT_EQ(f.app->m_keyPw.m_password, "master");
    // The application and the password service must hold the same block after the start.
    EXPECT_EQ(f.passwords.CachedKeyPW().m_kpwd, f.app->m_keyPw.m_kpwd);
    // The locked-folders list is the first view, and no box was shown.
    ASSERT_NE(CMainFrame::Get(), nullptr);
    EXPECT_EQ(CMainFrame::Get()->ViewMode(), CMainFrame::LockedView);
    EXPECT_TRUE(f.msgs.Requests().empty());
    EXPECT_EQ(f.app->GetProgressWindow(), nullptr);
}

TEST(AdminAppStartup, EachEarlyEndStopsAtItsStepAndTouchesNothingAtExit)
{
    // setUp changes a fresh fixture just before the start; lastCall is the full log entry,
    // arguments included, at which the start has to stop.
    struct Case {
        const char* name;
        std::function<void(AppFixture&)> setUp;
        QString lastCall;
    };
    const Case cases[] = {
        {"32-bit emulation", [](AppFixture& f) { f.startup.GetAnswers().isWow64 = true; }, "Msg 7060"},
        {"elevated copy started",
         [](AppFixture& f) {
             // Both answers are needed. Without power-user rights an elevated copy is tried, and
             // this start ends because that copy could be started; when it cannot, the start goes
             // on, as AnsweredQuestionsThatDoNotEndStartUpGoOn shows.
             f.startup.GetAnswers().isPowerUser = false;
             f.startup.GetAnswers().elevatedStartSucceeds = true;
             // The argument must reach the elevated copy: the log entry shows it after the program
             // name, separated by a bar.
             f.startup.SetCommandLine({"C:\\x.QV"});
         },
         "RunSatelliteFileElevated Qvanta64.exe|C:\\x.QV"},
        {"running copy found", [](AppFixture& f) { f.startup.GetAnswers().previousWindow = true; },
         "ActivatePrevWnd QvantaMainWnd32"},
        {"running copy's dialog found", [](AppFixture& f) { f.startup.GetAnswers().previousDialog = true; },
         "ActivatePrevDlg 110"},
        {"master password refused", [](AppFixture& f) { f.prompt.QueueAnswer(std::nullopt); }, "cqvp"},
        {"other account, Yes",
         [](AppFixture& f) {
             // The stored name differs from the running account, alice, and this raises box 135.
             // Yes ends the start here; No goes on and takes the product over.
             RegKey(StartupServices::kSetupKey).SetString(StartupServices::kSetupUserValue, "bob");
             f.msgs.QueueAnswer(IDYES);
         },
         "Msg 135"},
        {"other product, Cancel",
         [](AppFixture& f) {
             f.startup.GetAnswers().otherProductWindow = true;
             f.msgs.QueueAnswer(IDCANCEL);
         },
         "Msg 7058"},
        {"driver not in working folder, No",
         [](AppFixture& f) {
             // The state is copied, changed in one flag and set again, so the driver's other
             // values stay as they were.
             DriverState s = f.driver.State();
             s.driverInWorkingFolder = false;
             f.driver.SetState(s);
             f.msgs.QueueAnswer(IDNO);
         },
         "Msg 7046"},
        {"driver not in working folder, Yes",
         [](AppFixture& f) {
             DriverState s = f.driver.State();
             s.driverInWorkingFolder = false;
             f.driver.SetState(s);
             f.msgs.QueueAnswer(IDYES);
         },
         "DoFastExitWin 1|0"},
        {"update check asks to end", [](AppFixture& f) { f.startup.GetAnswers().updateCheck = 1; }, "CheckForUpdates"},
        {"driver not loaded", [](AppFixture& f) { f.driver.FailCall("LoadMyDriver"); }, "StopSplash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        // This comes before setUp, so that a case's own driver changes are not overwritten.
        f.SetDriver(false, false);
        c.setUp(f);
        // Queued after setUp, so the refused prompt of the master-password case is taken first and
        // this answer stays unused there. In cases that get past the gate it is the right
        // password.
        f.prompt.QueueAnswer(QStringLiteral("master"));
        EXPECT_FALSE(f.app->InitInstance());
        ASSERT_FALSE(f.startup.Log().isEmpty());
        EXPECT_EQ(f.startup.Log().last(), c.lastCall) << f.startup.Log().join('\n').toStdString();
        // The flag is still set after an early end and marks the start as unfinished. An end after
        // the driver was loaded finds it cleared, and its exit then runs in full.
        EXPECT_TRUE(f.app->m_bStartupPending);
        EXPECT_EQ(CMainFrame::Get(), nullptr);

        // The exit only clears the master-password cache.
        f.startup.ClearLog();
        f.app->ExitInstance();
        EXPECT_EQ(f.startup.LogNames(), QStringList{"ClearKeyPW"});
        // A full exit exports the settings to this file, so its absence shows that the export was
        // skipped.
        EXPECT_FALSE(f.fs.Exists(kDocFolder + "\\Qvanta.CFG"));
    }
}

TEST(AdminAppStartup, AnsweredQuestionsThatDoNotEndStartUpGoOn)
{
    AppFixture f;
    // The stored name is Bob and the account is alice, so the question about the other account
    // comes up.
    RegKey(StartupServices::kSetupKey).SetString(StartupServices::kSetupUserValue, "Bob");
    f.startup.GetAnswers().otherProductWindow = true;
    f.startup.GetAnswers().isPowerUser = false; // the elevated start fails
    // The boxes take their answers in queue order, so the No must stand before the OK.
    f.msgs.QueueAnswer(IDNO);                   // 135: manage the product as this account
    f.msgs.QueueAnswer(IDOK);                   // 7058: go on anyway
    ASSERT_TRUE(f.StartNormally());
    ASSERT_EQ(f.msgs.Requests().size(), 2u);
    EXPECT_EQ(f.msgs.Requests()[0].textId, 135);
    EXPECT_EQ(f.msgs.Requests()[0].style, MB_YESNO | MB_ICONINFORMATION);
    EXPECT_EQ(f.msgs.Requests()[0].args, (QStringList{"Bob", "alice", "Bob", "Bob", "alice"}));
    EXPECT_EQ(f.msgs.Requests()[1].textId, IDS_OTHER_PRODUCT);
    // The second button, Cancel, is the default, so pressing Enter without reading does not
    // continue beside the other product.
    EXPECT_EQ(f.msgs.Requests()[1].style, MB_OKCANCEL | MB_ICONERROR | MB_DEFBUTTON2);
    // This account manages the product from now on.
    EXPECT_EQ(RegKey(StartupServices::kSetupKey).GetString(StartupServices::kSetupUserValue), "alice");
}

TEST(AdminAppStartup, WrongMasterPasswordIsAskedAgainUntilRight)
{
    AppFixture f;
    // StartNormally queues the right password behind this one. The first question gets "guess",
    // the retry gets "master", and the start goes on.
    f.prompt.QueueAnswer(QStringLiteral("guess"));
    ASSERT_TRUE(f.StartNormally());
    EXPECT_EQ(f.prompt.Asked(), (std::vector<QString>{"ask", "ask-retry"}));
}

TEST(AdminAppStartup, FirstRunSetsTheMasterPasswordWritesAnEmptyConfigurationAndOpensIt)
{
    AppFixture f;
    // The fixture's constructor stored a master password; removing it makes this a first run.
    f.NoMasterPassword();
    f.prompt.QueueAnswer(QStringLiteral("Secret-1"));
    ASSERT_TRUE(f.app->InitInstance());

    // The gate asks nothing without a master password; the default document
    // asks for one while the block is all zero.
    EXPECT_EQ(f.prompt.Asked(), std::vector<QString>{"new"});
    const QStringList log = f.startup.Log();
    const QStringList expected = {"ChangeAdminPW",
                                  "GetDefaultFolderForQVA",
                                  "GetDefaultFolderForQVA",
                                  "OnFileNew",
                                  "NewDocument",
                                  "SaveDocument " + kDocPath,
                                  "DoSave",
                                  "OpenDocument " + kDocPath,
                                  "GetLocalPath Qvanta.chm"};
    // The comparison starts at the password question and covers as many entries as expected holds,
    // so later calls of the start do not matter here.
    EXPECT_EQ(Tail(log, "ChangeAdminPW").mid(0, expected.size()), expected) << log.join('\n').toStdString();
    EXPECT_EQ(log.count("ChangeAdminPW"), 1);
    EXPECT_EQ(f.fs.ReadFile(kDocPath).value_or(""), "<Quorvanta/>");
    ASSERT_NE(f.doc, nullptr);
    EXPECT_EQ(f.doc->GetPathName(), kDocPath);

    // The new block is stored enciphered under the new password only.
    const auto stored = f.passwords.ReadStoredBlock();
    ASSERT_TRUE(stored.has_value());
    KPWD opened;
    // Opening the stored block with the new password must give back the very block the application
    // holds in memory.
    ASSERT_TRUE(dkpwd(opened.data(), "Secret-1", stored->data()));
    EXPECT_EQ(opened, f.app->m_keyPw.m_kpwd);
    EXPECT_FALSE(f.app->m_keyPw.m_kpwd.IsEmpty());
}

TEST(AdminAppStartup, FirstRunWithTheMasterPasswordDeclinedStillStarts)
{
    AppFixture f;
    f.NoMasterPassword();
    // Nothing is queued, so the prompt counts as cancelled. The start has to succeed all the same.
    ASSERT_TRUE(f.app->InitInstance());
    // One question, one answer: the Cancel is not asked again before the
    // first view.
    EXPECT_EQ(f.prompt.Asked(), (std::vector<QString>{"new"}));
    EXPECT_TRUE(f.fs.FileExists(kDocPath));
    // Without a password the block stays all zero, although the document was written.
    EXPECT_TRUE(f.app->m_keyPw.m_kpwd.IsEmpty());
}

TEST(AdminAppStartup, LegacyDocumentIsLeftToTheOpenInsteadOfWritingANewOne)
{
    AppFixture f;
    f.prompt.QueueAnswer(QStringLiteral("master"));
    // The default document itself is missing. TestDoc does not read the legacy file, so its open
    // fails here; the test is about the path handed to the open and about no new file being
    // written before it.
    f.fs.AddFile(kDocFolder + "\\Quorvanta.QVA", "legacy");
    ASSERT_TRUE(f.app->InitInstance());
    const QStringList names = f.startup.LogNames();
    EXPECT_FALSE(names.contains("SaveDocument"));
    EXPECT_FALSE(names.contains("OnFileNew"));
    EXPECT_TRUE(f.startup.Log().contains("OpenDocument " + kDocPath));
}

TEST(AdminAppStartup, DefaultDocumentThatCannotBeWrittenIsReportedAndAnEmptyOneIsMade)
{
    AppFixture f;
    f.prompt.QueueAnswer(QStringLiteral("master"));
    f.fs.CreateFolder(kDocFolder);
    // The one scripted failure hits the writing of the default document, so the start reports it
    // and then tries to open a file that is not there.
    f.fs.FailNextWrite();
    ASSERT_TRUE(f.app->InitInstance());
    ASSERT_EQ(f.msgs.Requests().size(), 1u);
    EXPECT_EQ(f.msgs.Requests()[0].textId, IDS_CANNOT_CREATE_FILE);
    EXPECT_EQ(f.msgs.Requests()[0].args, QStringList{kDocPath});
    // Opening the missing file fails; an empty, unsaved document is made.
    EXPECT_TRUE(Tail(f.startup.Log(), "OpenDocument " + kDocPath).contains("NewDocument"));
    ASSERT_NE(f.doc, nullptr);
    // An empty path means the document belongs to no file yet, and it must not count as changed
    // either.
    EXPECT_TRUE(f.doc->GetPathName().isEmpty());
    EXPECT_FALSE(f.doc->IsModified());
    EXPECT_FALSE(f.fs.Exists(kDocPath));
}

TEST(AdminAppStartup, CommandLineDocumentIsIgnoredAndTheDefaultOneOpened)
{
    AppFixture f;
    f.startup.SetCommandLine({"D:\\Other.QV"});
    ASSERT_TRUE(f.StartNormally());
    EXPECT_TRUE(f.startup.Log().contains("OpenDocument " + kDocPath));
    // The whole log is searched as one text, so the other path may not appear in the arguments of
    // any call.
    EXPECT_FALSE(f.startup.Log().join('\n').contains("Other.QV"));
    // With arguments the freshly loaded driver does not mark the document.
    EXPECT_FALSE(f.doc->IsModified());
}

TEST(AdminAppStartup, FreshlyLoadedDriverMarksTheDocumentModified)
{
    struct Row {
        bool loadedBefore;
        bool modified;
    };
    // If the driver was not loaded before, this start loads it and the document becomes modified;
    // if it was already loaded, the document stays unmodified.
    for (Row row : {Row{false, true}, Row{true, false}}) {
        SCOPED_TRACE(row.loadedBefore);
        AppFixture f;
        f.SetDriver(row.loadedBefore, false);
        ASSERT_TRUE(f.StartNormally());
        EXPECT_EQ(f.doc->IsModified(), row.modified);
    }
}

TEST(AdminAppStartup, LeftoverBackupFolderIsRemoved)
{
    AppFixture f;
    const QString leftover = kInstallFolder + "-backup";
    // A read-only file two folders deep: the removal has to go down into subfolders and cope with
    // the attribute.
    f.fs.AddFile(leftover + "\\old\\deep\\a.txt", "x", FILE_ATTRIBUTE_READONLY);
    f.fs.AddFile(leftover + "\\b.txt", "y");
    ASSERT_TRUE(f.StartNormally());
    EXPECT_FALSE(f.fs.Exists(leftover));
    // The parent folder is shared with the installation and must survive the removal.
    EXPECT_TRUE(f.fs.FolderExists("C:\\Program Files\\Arkenvalle"));
}

TEST(AdminAppStartup, StartUpValuesOfTheRegistryAreCleared)
{
    AppFixture f;
    RegKey qvd("HKLM\\Software\\Arkenvalle\\QVD");
    // The value sits under HKLM and the toolbar values under HKCU, so both roots are covered.
    qvd.SetDWORD("RCU", 1);
    RegKey toolbar(kProductKey + "\\Quorvanta");
    toolbar.SetDWORD("Toolbar", 5);
    toolbar.SetDWORD("ToolbarSize", 32);
    ASSERT_TRUE(f.StartNormally());
    EXPECT_FALSE(qvd.HasValue("RCU"));
    // The normal start does not log this call, so it comes from the registry value set above.
    EXPECT_TRUE(f.startup.LogNames().contains("ResetCheck4Updates"));
    EXPECT_FALSE(toolbar.HasValue("Toolbar"));
    EXPECT_FALSE(toolbar.HasValue("ToolbarSize"));
}

TEST(AdminAppStartup, EndAfterTheDriverWasLoadedLeavesTheProtectionAsItWas)
{
    for (bool onAtStart : {true, false}) {
        SCOPED_TRACE(onAtStart);
        AppFixture f;
        // The driver is already loaded, and its on or off state at this moment is what the exit
        // has to restore.
        f.SetDriver(true, onAtStart);
        // The document can neither be opened nor made.
        f.failDocuments = true;
        // The failure flag above is read when the template makes a document, so it takes effect
        // although the application object already exists.
        f.prompt.QueueAnswer(QStringLiteral("master"));
        EXPECT_FALSE(f.app->InitInstance());
        // Unlike the early ends, this one has passed the driver step, and the cleared flag makes
        // the exit run in full.
        EXPECT_FALSE(f.app->m_bStartupPending);
        EXPECT_EQ(f.app->GetProgressWindow(), nullptr);

        f.startup.ClearLog();
        f.app->ExitInstance();
        // The exit ran in full: options saved, settings exported...
        EXPECT_TRUE(f.startup.LogNames().contains("SaveOptions"));
        EXPECT_TRUE(f.fs.FileExists(kDocFolder + "\\Qvanta.CFG"));
        // ... and the protection is what it was when the program started.
        EXPECT_EQ(f.driver.State().enabled, onAtStart);
    }
}
