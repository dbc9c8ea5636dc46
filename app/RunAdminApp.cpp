// The program's real services and its run; main() calls RunAdminApp.
#include "app/RunAdminApp.h"

#include "app/AdminApp.h"
#include "app/FileDialogService.h"
#include "app/HostHtmlHelp.h"
#include "app/KeyStateService.h"
#include "app/QtMsgService.h"
#include "app/QtShellService.h"
#include "app/SingleInstance.h"
#include "app/Splash.h"
#include "app/StartupServices.h"
#include "app/WizardFrameHost.h"
#include "controls/AdvisorDlg.h"
#include "controls/FrameWnd.h"
#include "controls/QtBrowseService.h"
#include "dialogs/DlgSpecFolder.h"
#include "dialogs/EnableProtectionDlg.h"
#include "dialogs/MasterPasswordDlg.h"
#include "dialogs/ProtectionWizardDlg.h"
#include "platform/DriverSim.h"
#include "platform/HostWinFs.h"
#include "platform/LargeBlocks.h"

#include <QApplication>
#include <QDesktopServices>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {
// Answers every password question with Cancel, so that a run without a
// person never blocks.
class CancelPasswordPrompt : public PasswordPrompt {
public:
    std::optional<QString> AskPassword(const void*, bool) override { return std::nullopt; }
    std::optional<QString> AskNewPassword(const void*, NewPasswordKind) override { return std::nullopt; }
};

// Cancels every file dialog, for the same reason.
class CancelFileDialogService : public FileDialogService {
public:
    QString GetSaveFileName(const void*, const QString&) override { return {}; }
    QString GetOpenFileName(const void*, const QString&) override { return {}; }
};
} // namespace

int RunAdminApp(int argc, char** argv)
{
    KeepLargeBlocksInHeap();
    QApplication qapp(argc, argv);
    // Qt hands the larger fills of a paint to helper threads. The program's
    // paints are small: one helper serves them, rather than one made per
    // core at the first paint, each of them waited for.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const bool exitAfterShow = qEnvironmentVariable("QVANTA_EXIT_AFTER_SHOW") == QLatin1String("1");

    QtMsgService messages;
    // Without a message service every box takes its default answer.
    ScopedMsgService useMessages(exitAfterShow ? nullptr : &messages);
    // Remembered advice lives beside the program's other settings.
    QtAdvisor advisor(QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta\\Advisor"));
    ScopedAdvisor useAdvisor(exitAfterShow ? nullptr : &advisor);
    QtPasswordPrompt dialogs;
    CancelPasswordPrompt cancelAll;
    MasterPasswordService passwords(exitAfterShow ? static_cast<PasswordPrompt&>(cancelAll) : dialogs);

    // The sandbox drive C: is made on the first run.
    HostWinFs fs;
    DriverSim driver;
    // The exit's question is a dialog of ours; a run without a person keeps
    // the driver's own answer (leave the protection on).
    if (!exitAfterShow)
        driver.SetEnableQuestion([](const void*, bool onNow) { return EnableProtectionDlg::Ask(onNow); });
    StartupServices startup(fs);
    startup.SetCommandLine(qapp.arguments().mid(1));
    SingleInstance single;
    startup.SetSingleInstance(&single);

    QtFileDialogService fileDialogs(fs);
    QtBrowseService browsers(fs);
    ScopedBrowseService useBrowsers(exitAfterShow ? nullptr : &browsers);
    QtShellService shell(fs);
    ScopedShellService useShell(exitAfterShow ? nullptr : &shell);
    QtSpecialFolderService specialFolders(fs);
    ScopedSpecialFolderService useSpecialFolders(exitAfterShow ? nullptr : &specialFolders);
    CancelFileDialogService cancelFileDialogs;
    KeyStateService keys;
    // The splash lives on this thread; start-up shows and stops it.
    SetSplashEnvironment({&keys, {}, kSplashTimeoutMs});
    startup.m_startSplash = [](int bitmap) { StartSplash(bitmap); };
    startup.m_stopSplash = [] { StopSplash(); };
    startup.m_isSplashShown = [] { return IsSplashShown(); };
    // The file manager, the browser for the help pages.
    if (!exitAfterShow)
        startup.m_openHostPath = [](const QString& hostPath) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(hostPath));
        };
    HostHtmlHelpService help(startup);
    ScopedHtmlHelpService useHelp(exitAfterShow ? nullptr : &help);

    AdminAppServices services{fs, driver, startup, passwords, {}, &single};
    services.fileDialogs = exitAfterShow ? static_cast<FileDialogService*>(&cancelFileDialogs) : &fileDialogs;
    services.keys = &keys;
    CAdminApp app(services);
    // The wizard works on the main frame that the application makes.
    WizardFrameHost wizardHost(app);
    QtProtectionWizard wizard = MakeProgramWizard(wizardHost);
    ScopedProtectionWizardService useWizard(exitAfterShow ? nullptr : &wizard);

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
