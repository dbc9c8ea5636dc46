// The whole program on its own document template and the host file system,
// in an empty data folder: the first start, Apply changes with the rule-file
// build and the driver's check of what it applies, and the close with
// unsaved changes. Only the questions are scripted.
// Also covers AdminDocTemplate.cpp, AdminDocHost.cpp, SMainFrame.cpp (the
// first placement) and dialogs/EnableProtectionDlg.cpp.
#include "ProgramFixture.h"
#include "app/SMainFrame.h"
#include "dialogs/EnableProtectionDlg.h"
#include "platform/RegStore.h"
#include "support/ScriptedModalRunner.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace {
int IndexOf(const QStringList& names, const QString& name)
{
    return int(names.indexOf(name));
}
} // namespace

TEST(FirstRun, AsksForAMasterPasswordAndOpensANewConfiguration)
{
    FirstRun run(false);
    ASSERT_TRUE(run.Start());

    // No master password was set: one question for a new one, and nothing
    // else is asked.
    EXPECT_EQ(run.prompt.Asked(), std::vector<QString>{QStringLiteral("new")});
    for (const MsgRequest& r : run.msgs.Requests())
        ADD_FAILURE() << "asked " << r.textId << " " << r.text.toStdString() << " " << r.args.join(u'|').toStdString();
    EXPECT_FALSE(run.app->m_keyPw.m_kpwd.IsEmpty());
    ASSERT_TRUE(run.passwords.ReadStoredBlock().has_value());

    // The new configuration is written to the default path in the sandbox
    // drive, and that file is the open document.
    EXPECT_EQ(run.app->GetDocPath(), kDocPath);
    ASSERT_NE(run.Doc(), nullptr);
    EXPECT_EQ(run.Doc()->GetPathName(), kDocPath);
    EXPECT_TRUE(QFileInfo::exists(run.fs.HostPath(kDocPath)));
    EXPECT_TRUE(run.fs.HostPath(kDocPath).startsWith(QDir(run.tmp.file(QStringLiteral("home"))).absolutePath()));
    EXPECT_TRUE(run.DocText().contains(QStringLiteral("<Filters>")));

    // The frame holds what the document read: Default alone and the built-in
    // filters.
    ASSERT_NE(run.Frame()->Settings(), nullptr);
    EXPECT_EQ(run.Settings().m_users.GetUserCount(), 1);
    EXPECT_GT(run.Settings().m_filters.GetRowCount(), 0);

    // The save posted the build, which ran from the message loop.
    EXPECT_FALSE(run.app->GetDataFilesStale());
    EXPECT_TRUE(run.ReadRules(QStringLiteral("Default.QVD")).has_value());
}

TEST(FirstRun, ApplyChangesSavesBuildsAndAppliesWhileProtected)
{
    for (const bool protectionOn : {true, false}) {
        SCOPED_TRACE(protectionOn ? "protection on" : "protection paused");
        FirstRun run(protectionOn);
        ASSERT_TRUE(run.Start());
        run.AddHiddenFolderFor(1, QStringLiteral("OFFICE\\clerk"), QStringLiteral("C:\\Users"));
        run.fs.DeleteFile(run.WorkingFile(QStringLiteral("Default.QVD")));
        run.driver.ClearCalls();

        EXPECT_EQ(RunCommand(*run.Frame(), kApplyChanges), CmdResult::Ran);
        RunPostedWork();

        EXPECT_FALSE(run.Doc()->IsModified());
        EXPECT_TRUE(run.DocText().contains(QStringLiteral("OFFICE\\clerk")));
        EXPECT_TRUE(run.msgs.Requests().empty());
        // Default.QVD and the clerk's own file, both whole rule files.
        EXPECT_TRUE(run.ReadRules(QStringLiteral("Default.QVD")).has_value());
        EXPECT_TRUE(run.ReadRules(QStringLiteral("OFFICE.clerk.QVD")).has_value());

        const QStringList calls = run.driver.CallNames();
        if (protectionOn) {
            // The build ran inside the save's waits, before the apply, and
            // the driver accepted what it read.
            EXPECT_EQ(run.pauses, std::vector<int>(5, 100));
            ASSERT_GE(IndexOf(calls, QStringLiteral("DoApplyProtection")), 0);
            EXPECT_LT(IndexOf(calls, QStringLiteral("WorkingFolder")),
                      IndexOf(calls, QStringLiteral("DoApplyProtection")));
            EXPECT_EQ(run.driver.LastValidationResult(), std::optional<bool>(true));

            // A damaged rule file is refused by the same check, said, and
            // built again from the document before the second apply.
            run.fs.WriteFileAtomic(run.WorkingFile(QStringLiteral("OFFICE.clerk.QVD")), QByteArray("\x00\x10", 2));
            EXPECT_TRUE(run.app->ApplyProtection());
            ASSERT_EQ(run.msgs.Requests().size(), 1u);
            EXPECT_EQ(run.msgs.Requests()[0].textId, IDS_RULES_REFUSED);
            EXPECT_TRUE(run.msgs.Requests()[0].args.value(0).contains(QStringLiteral("OFFICE.clerk.QVD")));
            EXPECT_TRUE(run.ReadRules(QStringLiteral("OFFICE.clerk.QVD")).has_value());
            EXPECT_EQ(run.driver.LastValidationResult(), std::optional<bool>(true));

            // Refused twice: said again, and the apply fails.
            run.msgs.Clear();
            run.driver.SetValidator([](const QString&, QString* error) {
                *error = QStringLiteral("Default.QVD: refused");
                return false;
            });
            EXPECT_FALSE(run.app->ApplyProtection());
            std::vector<int> ids;
            for (const MsgRequest& r : run.msgs.Requests())
                ids.push_back(r.textId);
            EXPECT_EQ(ids, (std::vector<int>{IDS_RULES_REFUSED, IDS_RULES_REFUSED_AGAIN}));
        } else {
            // Paused: the files take effect when the protection is resumed.
            EXPECT_TRUE(run.pauses.empty());
            EXPECT_EQ(IndexOf(calls, QStringLiteral("DoApplyProtection")), -1);
        }
    }
}

TEST(FirstRun, BuildCommandDoesNothingWhileSuspended)
{
    FirstRun run(false);
    ASSERT_TRUE(run.Start());
    const QString defaultFile = run.WorkingFile(QStringLiteral("Default.QVD"));
    run.fs.DeleteFile(defaultFile);
    run.app->SetDataFilesStale(true);

    // While the configuration is being reloaded nothing is written, and the
    // files stay marked stale.
    run.Frame()->m_bBuildSuspended = true;
    EXPECT_EQ(RunCommand(*run.Frame(), ID_BUILD_DATA_FILES), CmdResult::Ran);
    EXPECT_FALSE(run.fs.FileExists(defaultFile));
    EXPECT_TRUE(run.app->GetDataFilesStale());

    run.Frame()->m_bBuildSuspended = false;
    EXPECT_EQ(RunCommand(*run.Frame(), ID_BUILD_DATA_FILES), CmdResult::Ran);
    EXPECT_TRUE(run.fs.FileExists(defaultFile));
    EXPECT_FALSE(run.app->GetDataFilesStale());
}

TEST(FirstRun, CloseWithUnsavedChangesPausesSavesAndExitsWithTheDecision)
{
    struct Row {
        const char* name;
        Qt::KeyboardModifiers keys;
        int answer; // of the question whether to leave the protection on
        bool unloads;
        bool enabledAfterExit;
    };
    const Row rows[] = {
        {"leave it on", Qt::NoModifier, 1, false, true},
        {"leave it paused", Qt::NoModifier, 0, false, false},
        {"Ctrl+Alt unloads", Qt::ControlModifier | Qt::AltModifier, 1, true, false},
        {"Ctrl+Alt+Shift is no unload", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, 1, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FirstRun run(true);
        ASSERT_TRUE(run.Start());
        run.AddHiddenFolderFor(1, QStringLiteral("bob"), QStringLiteral("C:\\Users"));
        run.keys.m_modifiers = row.keys;
        run.driver.QueueEnableProtectionAnswer(row.answer);
        run.driver.ClearCalls();

        EXPECT_TRUE(run.Frame()->close());

        // Paused first, then saved without a question and the rule files
        // built, then decided.
        const std::vector<DriverCall>& calls = run.driver.Calls();
        const auto pause = std::find_if(calls.begin(), calls.end(), [](const DriverCall& c) {
            return c.name == QStringLiteral("DoEnableProtection");
        });
        ASSERT_NE(pause, calls.end());
        EXPECT_EQ(pause->args.value(0), QStringLiteral("0"));
        EXPECT_TRUE(run.msgs.Requests().empty());
        EXPECT_TRUE(run.DocText().contains(QStringLiteral("bob")));
        EXPECT_TRUE(run.ReadRules(QStringLiteral("bob.QVD")).has_value());

        const QStringList names = run.driver.CallNames();
        const QString decision = row.unloads ? QStringLiteral("DoUnload") : QStringLiteral("ShowDlgEnableProtection");
        const int paused = int(pause - calls.begin());
        const int built = IndexOf(names, QStringLiteral("WorkingFolder"));
        EXPECT_LT(paused, built);
        EXPECT_LT(built, IndexOf(names, decision));
        EXPECT_EQ(names.contains(QStringLiteral("DoUnload")), row.unloads);
        EXPECT_EQ(names.contains(QStringLiteral("ShowDlgEnableProtection")), !row.unloads);

        run.app->ExitInstance();
        EXPECT_EQ(run.driver.State().enabled, row.enabledAfterExit);
        EXPECT_EQ(run.driver.State().loaded, !row.unloads);
    }
}

TEST(RuleFileValidator, ReadsEveryRuleFileOfTheWorkingFolder)
{
    RuleWords sections[RULE_FILE_SECTIONS];
    RuleWords words;
    ASSERT_TRUE(AssembleRuleFile(sections, words, nullptr));
    const QByteArray good = RuleWordsToBytes(words);
    const QByteArray cut = good.left(good.size() - 2);

    struct Row {
        const char* name;
        QString folder;
        std::vector<std::pair<QString, QByteArray>> files;
        bool accepted;
        QString errorMentions;
    };
    const QString w = QStringLiteral("C:\\Work");
    const Row rows[] = {
        {"Default alone", w, {{QStringLiteral("Default.QVD"), good}}, true, {}},
        {"Default and a user, other files ignored",
         w,
         {{QStringLiteral("default.qvd"), good},
          {QStringLiteral("ann.QVD"), good},
          {QStringLiteral("Qvanta.QVP"), "x"}},
         true,
         {}},
        {"no working folder", QString(), {}, false, {}},
        {"working folder missing", QStringLiteral("C:\\Nowhere"), {}, false, {}},
        {"Default missing", w, {{QStringLiteral("ann.QVD"), good}}, false, QStringLiteral("Default.QVD")},
        {"a user's file cut short",
         w,
         {{QStringLiteral("Default.QVD"), good}, {QStringLiteral("ann.QVD"), cut}},
         false,
         QStringLiteral("ann.QVD")},
        {"an empty Default", w, {{QStringLiteral("Default.QVD"), QByteArray()}}, false, QStringLiteral("Default.QVD")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemWinFs fs;
        fs.AddDrive(u'C');
        fs.AddFolder(w);
        for (const auto& [name, bytes] : row.files)
            fs.AddFile(w + u'\\' + name, bytes);
        const DriverSim::Validator validate = MakeRuleFileValidator(fs);
        QString error;
        EXPECT_EQ(validate(row.folder, &error), row.accepted);
        EXPECT_EQ(error.isEmpty(), row.accepted);
        if (!row.errorMentions.isEmpty()) {
            EXPECT_TRUE(error.contains(row.errorMentions)) << error.toStdString();
        }
    }
}

TEST(FirstRun, EverythingMadeInTheDataFolderIsTheOwnersAloneWhateverTheUmask)
{
    const mode_t oldMask = ::umask(022);
    {
        FirstRun run(true);
        // A hive left world-readable by an earlier run and then damaged: the
        // copy set aside must be closed too.
        const QString hives = run.tmp.file(QStringLiteral("home/registry"));
        QDir().mkpath(hives);
        QFile damaged(hives + QStringLiteral("/HKCU.json"));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("{ not json");
        damaged.close();
        ::chmod(QFile::encodeName(damaged.fileName()).constData(), 0644);

        ASSERT_TRUE(run.Start());
        run.AddHiddenFolderFor(1, QStringLiteral("bob"), QStringLiteral("C:\\Users"));
        EXPECT_EQ(RunCommand(*run.Frame(), kApplyChanges), CmdResult::Ran);
        RunPostedWork();
        // A second save leaves the first file as the backup copy.
        run.Doc()->SetModifiedFlag(true);
        EXPECT_EQ(RunCommand(*run.Frame(), kApplyChanges), CmdResult::Ran);
        RunPostedWork();
        ASSERT_TRUE(run.fs.CreateFolder(QStringLiteral("C:\\Users\\made-by-the-program")));
        ASSERT_TRUE(run.fs.CopyFile(kDocPath, QStringLiteral("C:\\Users\\made-by-the-program\\copy.QV")));
        run.driver.QueueEnableProtectionAnswer(1);
        EXPECT_TRUE(run.Frame()->close());
        run.app->ExitInstance();

        const QString home = QDir(run.tmp.file(QStringLiteral("home"))).absolutePath();
        int files = 0;
        QStringList seen;
        std::function<void(const QString&)> walk = [&](const QString& folder) {
            struct stat st;
            ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << qPrintable(folder);
            const QFileInfoList entries =
                QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& e : entries) {
                if (e.isDir() && !e.isSymLink()) {
                    walk(e.absoluteFilePath());
                    continue;
                }
                ASSERT_EQ(::lstat(QFile::encodeName(e.absoluteFilePath()).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 077, 0u) << qPrintable(e.absoluteFilePath());
                seen.append(e.fileName());
                ++files;
            }
        };
        walk(home);
        // The hives, the damaged one set aside, the driver state, the
        // document with its backup, the settings file and the rule files.
        for (const char* name : {"HKCU.json", "HKLM.json", "HKCU.json.corrupt", "driver-state.json", "Quorvanta.QV",
                                 "Quorvanta-prev.QV", "Qvanta.CFG", "Default.QVD", "bob.QVD", "copy.QV"})
            EXPECT_TRUE(seen.contains(QString::fromLatin1(name))) << name << " in " << seen.join(u' ').toStdString();
        EXPECT_GE(files, 10);
    }
    ::umask(oldMask);
}

TEST(FirstRun, DamagedStoresAreToldAndKeptAndTheProgramGoesOn)
{
    const QByteArray junk("<Quorvanta><Users></Quorvanta> \x01 damaged");
    struct Row {
        const char* name;
        // The file damaged, relative to the data folder ("" for none).
        QString damaged;
        std::function<void(const QString& home, const QString& doc)> damage;
        std::vector<int> answers;     // of the messages, in order
        std::vector<int> messages;    // ids shown at start-up
        QString keptAs;               // relative to the data folder; holds junk
        bool bobKept;                 // the program runs with the earlier document
        bool applyRefusedThenRebuilt; // a damaged rule file is found by the driver
    };
    const QString docDir = QStringLiteral("sandbox/C/ProgramData/Arkenvalle/Quorvanta/");
    const QString work = docDir + QStringLiteral("Working/");
    auto junkAt = [&](const QString& relative) {
        return [relative, &junk](const QString& home, const QString&) { WriteHost(home + u'/' + relative, junk); };
    };
    const Row rows[] = {
        {"machine store",
         "registry/HKLM.json",
         junkAt("registry/HKLM.json"),
         {},
         {IDS_MACHINE_STORE_DAMAGED},
         "registry/HKLM.json.corrupt",
         true,
         false},
        {"user store",
         "registry/HKCU.json",
         junkAt("registry/HKCU.json"),
         {},
         {IDS_USER_STORE_DAMAGED},
         "registry/HKCU.json.corrupt",
         true,
         false},
        {"settings file",
         docDir + "Qvanta.CFG",
         junkAt(docDir + "Qvanta.CFG"),
         {},
         {IDS_SETTINGS_FILE_DAMAGED},
         docDir + "Qvanta.CFG.corrupt",
         true,
         false},
        {"document with a good backup",
         docDir + "Quorvanta.QV",
         junkAt(docDir + "Quorvanta.QV"),
         {IDYES},
         {IDL_LOAD_BACKUP, IDL_BACKUP_RESTORED},
         docDir + "Quorvanta.QV.corrupt",
         true,
         false},
        {"document and backup damaged",
         docDir + "Quorvanta.QV",
         [&](const QString& home, const QString& doc) {
             junkAt(docDir + "Quorvanta.QV")(home, doc);
             WriteHost(home + u'/' + docDir + "Quorvanta-prev.QV", "<Quorvanta>");
         },
         {IDYES},
         {IDL_LOAD_BACKUP, IDS_BACKUP_FAILED_KEPT},
         docDir + "Quorvanta.QV.corrupt",
         false,
         false},
        {"legacy archive cut short",
         docDir + "Quorvanta.QVA",
         [&](const QString& home, const QString&) {
             QFile::remove(home + u'/' + docDir + "Quorvanta.QV");
             WriteHost(home + u'/' + docDir + "Quorvanta.QVA", QByteArray("QVA\x05\x00", 5));
         },
         {},
         {IDS_IMPORT_FAILED},
         {},
         false,
         false},
        {"legacy archive of 5 GB",
         docDir + "Quorvanta.QVA",
         [&](const QString& home, const QString&) {
             QFile::remove(home + u'/' + docDir + "Quorvanta.QV");
             QFile big(home + u'/' + docDir + "Quorvanta.QVA");
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             ASSERT_TRUE(big.resize(5LL << 30)); // sparse: no disk, and never read
         },
         {},
         {IDS_IMPORT_FAILED},
         {},
         false,
         false},
        {"rule file newer than the document",
         work + "Default.QVD",
         junkAt(work + "Default.QVD"),
         {},
         {},
         {},
         true,
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testenv::KeptTempDir tmp;
        const QString home = QDir(tmp.path()).absoluteFilePath(QStringLiteral("home"));
        const QString doc = PrepareEarlierRun(home);
        row.damage(home, doc);
        const QString damaged = home + u'/' + row.damaged;
        const QByteArray damagedBefore = HostBytes(damaged);
        RegStore::Instance().DropCache();

        FirstRun run(true, home);
        for (const int answer : row.answers)
            run.msgs.QueueAnswer(answer);
        run.msgs.SetDefaultAnswer(IDOK);
        // The master password of the gate, a new one where the store lost
        // it, and the document's own.
        for (int i = 0; i < 3; ++i)
            run.prompt.QueueAnswer(QStringLiteral("master"));
        ASSERT_TRUE(run.Start());
        EXPECT_EQ(MessageIds(run.msgs), row.messages);
        const auto& requests = run.msgs.Requests();
        if (!requests.empty() && !row.keptAs.isEmpty()) {
            // The first message names the damaged file and where it is kept.
            const QString text = requests.front().args.join(u'|');
            EXPECT_TRUE(text.contains(QFileInfo(row.damaged).fileName())) << text.toStdString();
            EXPECT_TRUE(text.contains(QFileInfo(row.keptAs).fileName())) << text.toStdString();
        }
        if (row.messages.size() > 0 && row.messages[0] == IDL_LOAD_BACKUP) {
            // With the reader's reason and where in the file it is.
            EXPECT_TRUE(requests.front().args.value(1).contains(QStringLiteral("line 1, column")))
                << requests.front().args.value(1).toStdString();
        }
        if (!row.keptAs.isEmpty()) {
            EXPECT_EQ(HostBytes(home + u'/' + row.keptAs), junk);
        }
        EXPECT_EQ(run.Settings().m_users.GetUserCount() == 2, row.bobKept);
        if (row.messages == std::vector<int>{IDS_MACHINE_STORE_DAMAGED}) {
            // The gate was reset: the password is set again after the
            // message, and the document opens with its own.
            EXPECT_EQ(run.prompt.Asked().front(), QStringLiteral("new"));
        }
        if (row.name == std::string("document and backup damaged") ||
            row.name == std::string("legacy archive cut short")) {
            // Nothing was written over what the files still hold.
            EXPECT_EQ(HostBytes(damaged), damagedBefore);
        }
        if (row.name == std::string("document and backup damaged")) {
            // The damaged backup is kept too, before a save can replace it.
            EXPECT_EQ(HostBytes(home + u'/' + docDir + "Quorvanta-prev.QV.corrupt"), QByteArray("<Quorvanta>"));
            EXPECT_TRUE(requests.back().args.value(2).endsWith(QStringLiteral("Quorvanta-prev.QV.corrupt")));
        }
        if (row.name == std::string("document with a good backup")) {
            EXPECT_EQ(HostBytes(damaged), HostBytes(home + u'/' + docDir + "Quorvanta-prev.QV"));
        }

        if (row.applyRefusedThenRebuilt) {
            run.msgs.Clear();
            EXPECT_TRUE(run.app->ApplyProtection());
            EXPECT_EQ(MessageIds(run.msgs), std::vector<int>{IDS_RULES_REFUSED});
            EXPECT_TRUE(run.msgs.Requests().front().args.value(0).contains(QStringLiteral("Default.QVD")));
            EXPECT_EQ(run.driver.LastValidationResult(), std::optional<bool>(true));
            EXPECT_TRUE(run.ReadRules(QStringLiteral("Default.QVD")).has_value());
        }

        // The exit writes the settings file again; a copy set aside stays.
        run.driver.QueueEnableProtectionAnswer(1);
        EXPECT_TRUE(run.Frame()->close());
        run.app->ExitInstance();
        if (!row.keptAs.isEmpty()) {
            EXPECT_EQ(HostBytes(home + u'/' + row.keptAs), junk);
        }
        RegStore::Instance().DropCache();
    }
}

TEST(FirstRun, AMovedDataFolderStillOpensItsDocument)
{
    testenv::KeptTempDir tmp;
    const QString first = QDir(tmp.path()).absoluteFilePath(QStringLiteral("first"));
    PrepareEarlierRun(first);
    RegStore::Instance().DropCache();
    const QString moved = QDir(tmp.path()).absoluteFilePath(QStringLiteral("moved"));
    ASSERT_TRUE(QDir().rename(first, moved));

    FirstRun run(true, moved);
    run.prompt.QueueAnswer(QStringLiteral("master"));
    ASSERT_TRUE(run.Start());
    EXPECT_TRUE(run.msgs.Requests().empty());
    EXPECT_TRUE(run.fs.HostPath(kDocPath).startsWith(moved + u'/')) << run.fs.HostPath(kDocPath).toStdString();
    EXPECT_EQ(run.Settings().m_users.GetUserCount(), 2);
    EXPECT_EQ(run.Doc()->GetPathName(), kDocPath);
    RegStore::Instance().DropCache();
}

TEST(FirstRun, LeftoversOfInterruptedSavesGoAtStart)
{
    testenv::KeptTempDir tmp;
    const QString home = QDir(tmp.path()).absoluteFilePath(QStringLiteral("home"));
    const QString doc = PrepareEarlierRun(home);
    RegStore::Instance().DropCache();
    const QString docDir = QFileInfo(doc).absolutePath();
    const QStringList leftovers{home + "/registry/HKCU.json.aB3dE9", home + "/driver-state.json.Zz0000",
                                docDir + "/Quorvanta.QV.q1w2e3", docDir + "/Qvanta.CFG.XyZ123",
                                docDir + "/Working/Default.QVD.abcdef"};
    const QStringList others{docDir + "/notes.txt.abcdef", docDir + "/Quorvanta.QV.corrupt",
                             docDir + "/Working/Default.QVD"};
    for (const QString& f : leftovers + others)
        WriteHost(f, "x");
    FirstRun run(true, home);
    run.prompt.QueueAnswer(QStringLiteral("master"));
    ASSERT_TRUE(run.Start());
    for (const QString& f : leftovers)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString& f : others)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    RegStore::Instance().DropCache();
}

TEST(FirstRun, OneQuestionForTheMasterPasswordAndAWindowToWorkIn)
{
    FirstRun run(false);
    // Cancel: the start goes on without a master password, asked once.
    run.prompt.QueueAnswer(std::nullopt);
    ASSERT_TRUE(run.app->InitInstance());
    RunPostedWork();
    EXPECT_EQ(run.prompt.Asked(), std::vector<QString>{QStringLiteral("new")});
    EXPECT_TRUE(run.app->m_keyPw.m_kpwd.IsEmpty());

    // No stored placement: two thirds of the screen's work area, centred
    // (unless the window cannot be that small: the offscreen screen is).
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = DefaultFramePlacement(CurrentScreenAreas());
    EXPECT_EQ(placed.size(), QSize(work.width() * 2 / 3, work.height() * 2 / 3));
    EXPECT_LE((placed.center() - work.center()).manhattanLength(), 2);
    const QRect frame = run.Frame()->geometry();
    EXPECT_EQ(frame.topLeft(), placed.topLeft());
    EXPECT_EQ(frame.size(), placed.size().expandedTo(run.Frame()->minimumSizeHint()));
}

TEST(FirstRun, TheExitAsksWithADialogOfOursWhetherTheProtectionStaysOn)
{
    struct Row {
        const char* button;
        bool closes;
        bool enabledAfterExit;
    };
    for (const Row& row : {Row{"leaveOn", true, true}, Row{"switchOff", true, false}, Row{"cancel", false, true}}) {
        SCOPED_TRACE(row.button);
        FirstRun run(true);
        ASSERT_TRUE(run.Start());
        // The question of a running program, its buttons clicked.
        run.driver.SetEnableQuestion([](const void*, bool onNow) { return EnableProtectionDlg::Ask(onNow); });
        ScriptedModalRunner dialogs;
        ScopedModalRunner useDialogs(&dialogs);
        dialogs.Queue([&](QDialog& d) {
            auto& dlg = static_cast<EnableProtectionDlg&>(d);
            EXPECT_TRUE(dlg.TextLabel()->text().contains(QStringLiteral("protection is on")));
            QPushButton* button = dlg.findChild<QPushButton*>(QString::fromLatin1(row.button));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(dlg.isVisible());
        });
        EXPECT_EQ(run.Frame()->close(), row.closes);
        EXPECT_EQ(dialogs.Runs(), std::vector<QString>{QStringLiteral("EnableProtectionDlg")});
        if (!row.closes) {
            // Cancel keeps the program open; the next close asks again.
            run.driver.SetEnableQuestion({});
            run.driver.QueueEnableProtectionAnswer(1);
            EXPECT_TRUE(run.Frame()->close());
        }
        run.app->ExitInstance();
        EXPECT_EQ(run.driver.State().enabled, row.enabledAfterExit);
    }
}
