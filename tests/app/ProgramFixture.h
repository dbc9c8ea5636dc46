#pragma once
// The whole program on its own document template and the host file system,
// in an empty data folder; only the questions are scripted.
#include "TestEnv.h"
#include "app/AdminApp.h"
#include "app/FileDialogService.h"
#include "app/MainFrame.h"
#include "app/StartupServices.h"
#include "model/AdminSettings.h"
#include "model/CAdminDoc.h"
#include "model/DataFilesBuild.h"
#include "model/FolderTree.h"
#include "model/MasterPasswordService.h"
#include "model/RuleFile.h"
#include "model/RuleFileValidator.h"
#include "platform/DriverSim.h"
#include "platform/HostWinFs.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"
#include "support/FakeFileDialogService.h"
#include "support/FakeKeyState.h"
#include "support/FakeMsgService.h"
#include "support/FakePasswordPrompt.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString kDocPath = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta\\Quorvanta.QV");
const QString kWorkingFolder = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta\\Working");
constexpr int kApplyChanges = 57603;

// Points the data folder (registry hives, sandbox drive, driver state)
// somewhere else for the lifetime of the object.
class ScopedDataFolder {
public:
    explicit ScopedDataFolder(const QString& path) : m_old(qgetenv("QVANTA_HOME"))
    {
        qputenv("QVANTA_HOME", QDir(path).absolutePath().toUtf8());
    }
    ~ScopedDataFolder() { qputenv("QVANTA_HOME", m_old); }

private:
    QByteArray m_old;
};

void RunPostedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The program over a file system of type Fs: the host's (a fresh sandbox
// C:) or an in-memory one, which prepare fills before the program is made.
template <typename Fs> struct ProgramOn {
    testenv::KeptTempDir tmp;
    ScopedDataFolder home{tmp.file(QStringLiteral("home"))};
    FakeMsgService msgs;
    ScopedMsgService useMsgs{&msgs};
    Fs fs; // made after the data folder moved: C: is a fresh sandbox
    DriverSim driver;
    StartupServices startup{fs};
    FakePasswordPrompt prompt;
    MasterPasswordService passwords{prompt};
    FakeFileDialogService fileDialogs;
    FakeKeyState keys;
    std::vector<int> pauses;
    std::unique_ptr<CAdminApp> app;

    // home: the data folder of an earlier run to start again in.
    explicit ProgramOn(bool protectionOn, const QString& homePath = {}, const std::function<void(Fs&)>& prepare = {})
        : home(homePath.isEmpty() ? tmp.file(QStringLiteral("home")) : homePath)
    {
        if (prepare)
            prepare(fs);
        DriverState state;
        state.loaded = protectionOn;
        state.enabled = protectionOn;
        driver.SetState(state);
        AdminAppServices services{fs, driver, startup, passwords, {}, nullptr};
        services.fileDialogs = &fileDialogs;
        services.keys = &keys;
        services.sleep = [this](int ms) { pauses.push_back(ms); };
        app = std::make_unique<CAdminApp>(services);
    }
    ~ProgramOn()
    {
        app.reset();
        QCoreApplication::processEvents();
    }

    // Start-up with the new master password given when it is asked for, and
    // the work it posted done.
    bool Start()
    {
        prompt.QueueAnswer(QStringLiteral("master"));
        const bool started = app->InitInstance();
        RunPostedWork();
        return started;
    }
    CMainFrame* Frame() const { return CMainFrame::Get(); }
    CAdminDoc* Doc() const { return CAdminDoc::Instance(); }
    AdminSettings& Settings() const { return *Frame()->Settings(); }
    QString WorkingFile(const QString& name) const { return kWorkingFolder + u'\\' + name; }
    std::optional<RuleFileContent> ReadRules(const QString& name) const
    {
        const std::optional<QByteArray> bytes = fs.ReadFile(WorkingFile(name));
        return bytes ? ReadRuleFile(*bytes) : std::nullopt;
    }
    QString DocText() const { return QString::fromUtf8(fs.ReadFile(kDocPath).value_or(QByteArray())); }
    // A user with a folder of its own hidden: a change the document keeps.
    void AddHiddenFolderFor(uint16_t id, const QString& user, const QString& folder)
    {
        Settings().m_users.AppendUser(id, user);
        FolderNode* item = Settings().m_tree.FindItemByPath(folder, true);
        ASSERT_NE(item, nullptr);
        Settings().m_tree.SetUserAttr(item, id, 0, 3);
        Doc()->SetModifiedFlag(true);
    }
};

using FirstRun = ProgramOn<HostWinFs>;

// A data folder after one run: a master password, a user "bob" with a hidden
// folder, the document saved twice (so that its backup holds bob too), the
// rule files, and the settings file written at exit.
inline QString PrepareEarlierRun(const QString& home)
{
    FirstRun run(true, home);
    EXPECT_TRUE(run.Start());
    run.AddHiddenFolderFor(1, QStringLiteral("bob"), QStringLiteral("C:\\Users"));
    RunCommand(*run.Frame(), kApplyChanges);
    RunPostedWork();
    run.Doc()->SetModifiedFlag(true);
    RunCommand(*run.Frame(), kApplyChanges);
    RunPostedWork();
    run.driver.QueueEnableProtectionAnswer(1);
    EXPECT_TRUE(run.Frame()->close());
    run.app->ExitInstance();
    return run.fs.HostPath(kDocPath);
}

inline QByteArray HostBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(1 << 20) : QByteArray();
}

inline void WriteHost(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline std::vector<int> MessageIds(const FakeMsgService& msgs)
{
    std::vector<int> ids;
    for (const MsgRequest& r : msgs.Requests())
        ids.push_back(r.textId);
    return ids;
}

} // namespace
