#pragma once
// The application object with every outside service scripted: an in-memory
// file system with drive C:, the driver simulation, the start-up services,
// the master password with a scripted prompt and the message boxes. The
// document stands in for the configuration document: it writes and reads
// its file on the file system and records what it did in the call log.
#include "TestEnv.h"
#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "app/StartupServices.h"
#include "controls/DocTemplate.h"
#include "model/AdminSettings.h"
#include "model/MasterPasswordService.h"
#include "platform/Document.h"
#include "platform/DriverSim.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "support/FakeMsgService.h"
#include "support/FakePasswordPrompt.h"

#include <QCoreApplication>

#include <functional>
#include <memory>

namespace apptest {

inline const QString kDocFolder = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta");
inline const QString kDocPath = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta\\Quorvanta.QV");
inline const QString kInstallFolder = QStringLiteral("C:\\Program Files\\Arkenvalle\\Quorvanta");
inline const QString kProductKey = QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta");

struct TestDoc : CDocument {
    using CCmdTarget::AddUpdate;
    WinFs& fs;
    StartupServices& log;
    bool failDocuments = false;
    bool refuseClose = false;
    // Runs inside the open, as a long load that lets events through does.
    std::function<void()> duringLoad;
    TestDoc(WinFs& f, StartupServices& l) : fs(f), log(l) {}
    // As the configuration document does, the frame's other views are made
    // when a document is made or opened.
    static void MakeViews()
    {
        if (CMainFrame* frame = CMainFrame::Get())
            frame->CreateViews();
    }
    bool OnNewDocument() override
    {
        MakeViews();
        log.Record(QStringLiteral("NewDocument"));
        return !failDocuments && CDocument::OnNewDocument();
    }
    bool OnOpenDocument(const QString& path) override
    {
        MakeViews();
        log.Record(QStringLiteral("OpenDocument"), {path});
        if (duringLoad)
            duringLoad();
        return !failDocuments && fs.FileExists(path) && CDocument::OnOpenDocument(path);
    }
    bool OnSaveDocument(const QString& path) override
    {
        log.Record(QStringLiteral("SaveDocument"), {path});
        return fs.WriteFileAtomic(path, "<Quorvanta/>") && CDocument::OnSaveDocument(path);
    }
    // As the configuration document does: the close needs the exit decision.
    bool CanCloseFrame(CFrameWnd* frame) override
    {
        if (refuseClose || !CDocument::CanCloseFrame(frame))
            return false;
        if (!CAdminApp::Get()->DecideProtectionOnExit())
            return false;
        if (CMainFrame* main = CMainFrame::Get())
            main->PrepareClose();
        return true;
    }
};

// An 80-byte block stored under password, as a master password set earlier.
inline KPWD StoreMasterPassword(MasterPasswordService& passwords, const QString& password)
{
    KPWD plain;
    MakeKpwd(plain.data());
    KPWD enciphered;
    ekpwd(enciphered.data(), password, plain.data());
    passwords.WriteStoredBlock(enciphered);
    return plain;
}

struct AppFixture {
    testenv::KeptTempDir tmp;
    FakeMsgService msgs;
    ScopedMsgService useMsgs{&msgs};
    MemWinFs fs;
    DriverSim driver{tmp.file(QStringLiteral("driver.json"))};
    StartupServices startup{fs};
    FakePasswordPrompt prompt;
    MasterPasswordService passwords{prompt};
    TestDoc* doc = nullptr;
    bool failDocuments = false;
    std::function<void()> duringLoad;
    std::unique_ptr<CAdminApp> app;

    AppFixture()
    {
        RegKey::DeleteKey(QStringLiteral("HKCU\\Software\\Arkenvalle"));
        RegKey::DeleteKey(QStringLiteral("HKLM\\Software\\Arkenvalle"));
        fs.CreateStandardLayout(QStringLiteral("alice"));
        DriverState state;
        state.workingFolder.clear();
        driver.SetState(state);
        // A master password set on an earlier run, unless a test clears it.
        StoreMasterPassword(passwords, QStringLiteral("master"));
        NewApp();
    }
    // A new application object over the same services, as at the next start
    // of the program. As the program's template does, each document comes
    // with new settings, which the frame holds and its views show.
    void NewApp()
    {
        app.reset();
        QCoreApplication::processEvents();
        AdminAppServices services{fs, driver, startup, passwords, {}, nullptr};
        services.makeDocTemplate = [this] {
            auto settings = std::make_shared<std::shared_ptr<AdminSettings>>();
            auto frame = std::make_shared<CMainFrame*>();
            return std::make_unique<CSingleDocTemplate>(
                IDR_MAINFRAME,
                [this, settings] {
                    *settings = std::make_shared<AdminSettings>(fs, nullptr, kInstallFolder);
                    auto d = std::make_unique<TestDoc>(fs, startup);
                    d->failDocuments = failDocuments;
                    d->duringLoad = duringLoad;
                    doc = d.get();
                    return d;
                },
                [this, settings, frame] {
                    *frame = new CMainFrame(*app);
                    (*frame)->SetSettings(*settings);
                    return *frame;
                },
                [frame] { return (*frame)->MakeFolderTreeView(); });
        };
        app = std::make_unique<CAdminApp>(services);
    }
    ~AppFixture()
    {
        app.reset();
        QCoreApplication::processEvents();
    }

    void NoMasterPassword()
    {
        RegKey(QString::fromLatin1(MasterPasswordService::kStoreKey)).DeleteValue(QStringLiteral("KeyPW"));
    }
    // A normal start: the master password given and the default document
    // already there.
    bool StartNormally()
    {
        prompt.QueueAnswer(QStringLiteral("master"));
        fs.AddFile(kDocPath, "<Quorvanta/>");
        return app->InitInstance();
    }
    void SetDriver(bool loaded, bool enabled, bool registered = false)
    {
        DriverState s = driver.State();
        s.loaded = loaded;
        s.enabled = enabled;
        s.registered = registered;
        driver.SetState(s);
    }
};

} // namespace apptest
