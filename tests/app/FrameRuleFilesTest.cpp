// The main frame's rule-file build over scripted application services and an
// in-memory file system, with no application object behind the frame: the
// files are built from the frame's settings into the working folder the
// application names, and the frame reports through the application.
#include "TestEnv.h"
#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "app/MainFrameHost.h"
#include "app/StartupServices.h"
#include "controls/WinApp.h"
#include "model/AdminSettings.h"
#include "model/DataFilesBuild.h"
#include "model/MasterPasswordService.h"
#include "model/RuleFile.h"
#include "platform/CmdTarget.h"
#include "platform/DriverSim.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "support/FakeMsgService.h"
#include "support/FakePasswordPrompt.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kWork = QStringLiteral("C:\\Work");
const QString kDoc = QStringLiteral("C:\\Docs\\Quorvanta.QV");

// The application as the frame sees it, every answer scripted.
struct FakeFrameApp : CMainFrameHost {
    testenv::KeptTempDir tmp;
    MemWinFs fs;
    DriverSim driver{tmp.file(QStringLiteral("driver.json"))};
    StartupServices startup{fs};
    FakePasswordPrompt prompt;
    MasterPasswordService passwords{prompt};
    AdminAppServices services{fs, driver, startup, passwords, {}, nullptr};
    CWinApp* winApp = nullptr;
    QStringList status;
    bool stale = true;

    CWinApp* WinApp() override { return winApp; }
    const AdminAppServices* FrameServices() const override { return &services; }
    QString WorkingFolder() const override { return kWork; }
    QString DocumentPath() const override { return kDoc; }
    void SetStatusText(const QString& text) override { status << (text.isNull() ? QStringLiteral("idle") : text); }
    void SetStatusTextById(int id) override { status << QString::number(id); }
    void SetDataFilesStale(bool s) override { stale = s; }
};

// A frame over the fake application with settings in which OFFICE\clerk
// has C:\Data hidden.
struct FrameSetup {
    FakeMsgService msgs;
    ScopedMsgService useMsgs{&msgs};
    FakeFrameApp app;
    std::shared_ptr<AdminSettings> settings;
    std::unique_ptr<CMainFrame> frame;

    FrameSetup()
    {
        app.fs.CreateStandardLayout(QStringLiteral("alice"));
        app.fs.CreateFolder(QStringLiteral("C:\\Data"));
        app.fs.CreateFolder(QStringLiteral("C:\\Docs"));
        app.fs.AddFile(kDoc, "<Quorvanta/>");
        settings = std::make_shared<AdminSettings>(app.fs, nullptr, app.startup.ProgramFolder());
        // As a new document starts: the drives and the presets.
        EXPECT_TRUE(settings->m_tree.ResetTree(&settings->m_trusted));
        settings->m_users.AppendUser(1, QStringLiteral("OFFICE\\clerk"));
        if (FolderNode* data = settings->m_tree.FindItemByPath(QStringLiteral("C:\\Data"), true))
            settings->m_tree.SetUserAttr(data, 1, 0, 3);
        else
            ADD_FAILURE() << "no item for C:\\Data";
        frame = std::make_unique<CMainFrame>(app);
        frame->SetSettings(settings);
    }
    std::optional<RuleFileContent> Rules(const QString& name) const
    {
        const std::optional<QByteArray> bytes = app.fs.ReadFile(kWork + u'\\' + name);
        return bytes ? ReadRuleFile(*bytes) : std::nullopt;
    }
};

TEST(FrameRuleFiles, BuildWritesTheSettingsIntoTheApplicationsWorkingFolder)
{
    FrameSetup s;
    EXPECT_EQ(s.frame->BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0), DataFilesResult::Done);

    const auto clerk = s.Rules(QStringLiteral("OFFICE.clerk.QVD"));
    const auto standard = s.Rules(QStringLiteral("Default.QVD"));
    ASSERT_TRUE(clerk.has_value());
    ASSERT_TRUE(standard.has_value());
    EXPECT_TRUE(clerk->m_hiddenFolders.contains(QStringLiteral("C:\\DATA")))
        << clerk->m_hiddenFolders.join(u' ').toStdString();
    EXPECT_FALSE(standard->m_hiddenFolders.contains(QStringLiteral("C:\\DATA")));
    // The application showed the build and put the idle prompt back; the
    // driver was told where the files are.
    EXPECT_EQ(s.app.status, (QStringList{QString::number(IDS_BUILDING_DATA_FILES), QStringLiteral("idle")}));
    EXPECT_EQ(s.app.driver.State().workingFolder, kWork);
    EXPECT_TRUE(s.msgs.Requests().empty());
}

TEST(FrameRuleFiles, BuildCommandBuildsUnlessSuspendedAndMarksTheFilesCurrent)
{
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "suspended" : "running");
        // The framework's object alone: no document to save.
        CWinApp framework;
        FrameSetup s;
        s.app.winApp = &framework;
        s.frame->SetBuildSuspended(suspended);
        EXPECT_EQ(RunCommand(*s.frame, ID_BUILD_DATA_FILES), CmdResult::Ran);
        EXPECT_EQ(s.Rules(QStringLiteral("OFFICE.clerk.QVD")).has_value(), !suspended);
        EXPECT_EQ(s.app.stale, suspended);
    }
}

TEST(FrameRuleFiles, WithoutApplicationServicesNothingIsBuilt)
{
    FrameSetup s;
    CMainFrameHost noApplication;
    CMainFrame frame(noApplication);
    frame.SetSettings(s.settings);
    EXPECT_EQ(frame.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::NoDocument);
    EXPECT_FALSE(s.app.fs.FolderExists(kWork));
}

} // namespace
