// The whole program on its own document template and the host file system,
// in an empty data folder: the first start, Apply changes with the rule-file
// build and the driver's check of what it applies, and the close with
// unsaved changes. Only the questions are scripted.
#include "ProgramFixture.h"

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

            // A damaged rule file is refused by the same check.
            run.fs.WriteFileAtomic(run.WorkingFile(QStringLiteral("OFFICE.clerk.QVD")), QByteArray("\x00\x10", 2));
            EXPECT_FALSE(run.app->ApplyProtection());
            EXPECT_TRUE(run.driver.LastValidationError().contains(QStringLiteral("OFFICE.clerk.QVD")));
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
