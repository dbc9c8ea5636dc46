// The program's real services and its run; main() calls RunAdminApp.
#include "app/RunAdminApp.h"

#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "app/MasterPasswordDlg.h"
#include "app/PlaceholderView.h"
#include "app/QtMsgService.h"
#include "app/Resource.h"
#include "app/SingleInstance.h"
#include "app/StartupServices.h"
#include "controls/DocTemplate.h"
#include "controls/FrameWnd.h"
#include "platform/Document.h"
#include "platform/DriverSim.h"
#include "platform/HostWinFs.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {
// Until the configuration document is wired in: a document that makes the
// frame's other views when it is opened, as the configuration document does.
class StandInDocument : public CDocument {
public:
    bool OnNewDocument() override
    {
        MakeViews();
        return CDocument::OnNewDocument();
    }
    bool OnOpenDocument(const QString& path) override
    {
        MakeViews();
        return CDocument::OnOpenDocument(path);
    }

private:
    static void MakeViews()
    {
        if (CMainFrame* frame = CMainFrame::Get())
            frame->CreateViews();
    }
};

// Answers every password question with Cancel, so that a run without a
// person never blocks.
class CancelPasswordPrompt : public PasswordPrompt {
public:
    std::optional<QString> AskPassword(const void*, bool) override { return std::nullopt; }
    std::optional<QString> AskNewPassword(const void*) override { return std::nullopt; }
};
} // namespace

int RunAdminApp(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const bool exitAfterShow = qEnvironmentVariable("QVANTA_EXIT_AFTER_SHOW") == QLatin1String("1");

    QtMsgService messages;
    // Without a message service every box takes its default answer.
    ScopedMsgService useMessages(exitAfterShow ? nullptr : &messages);
    QtPasswordPrompt dialogs;
    CancelPasswordPrompt cancelAll;
    MasterPasswordService passwords(exitAfterShow ? static_cast<PasswordPrompt&>(cancelAll) : dialogs);

    HostWinFs fs;
    DriverSim driver;
    StartupServices startup(fs);
    startup.SetCommandLine(qapp.arguments().mid(1));
    SingleInstance single;
    startup.SetSingleInstance(&single);

    AdminAppServices services{fs, driver, startup, passwords, {}, &single};
    services.makeDocTemplate = [] {
        return std::make_unique<CSingleDocTemplate>(
            IDR_MAINFRAME, [] { return std::make_unique<StandInDocument>(); }, [] { return new CMainFrame; },
            [] { return new CPlaceholderView(QStringLiteral("Folder tree"), IDR_ACCEL_FOLDERS); });
    };
    CAdminApp app(services);

    int code = 0;
    if (app.InitInstance()) {
        if (exitAfterShow) {
            QTimer::singleShot(0, &app, [&app] {
                if (CFrameWnd* frame = app.GetMainWnd())
                    frame->repaint();
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                app.OnAppExit();
            });
        }
        code = QApplication::exec();
    }
    const int exitCode = app.ExitInstance();
    return code != 0 ? code : exitCode;
}
