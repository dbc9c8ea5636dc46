#pragma once
// What the main frame and its helper hosts ask of the application object.
// The application implements it and hands itself to the frame it makes. Each
// default is the answer of no application: no framework object and no
// outside services, the protection off, the monitor running, nothing shown.
#include <QString>
#include <QtGlobal>

struct AdminAppServices;
class AppOpts;
class CWinApp;

class CMainFrameHost {
public:
    virtual ~CMainFrameHost() = default;

    // The framework's side of the application: the idle pass, help, the
    // document template and the posted exit.
    virtual CWinApp* WinApp() { return nullptr; }
    // The file system, the driver, the start-up services and the key state.
    virtual const AdminAppServices* FrameServices() const { return nullptr; }
    // The option store.
    virtual AppOpts* Options() { return nullptr; }
    // Where the rule files go and the document they are built from.
    virtual QString WorkingFolder() const { return {}; }
    virtual QString DocumentPath() const { return {}; }

    // The application's cached protection state.
    virtual bool IsProtectionOn() const { return false; }
    virtual bool IsMonitorRunning() { return true; }
    // The registered message "ArkenvalleMessage": true when handled, with
    // the answer in result.
    virtual bool OnCompanyMessage(quintptr /*code*/, qintptr /*data*/, qintptr* /*result*/) { return false; }

    // The status bar's text; a null text puts the idle prompt back.
    virtual void SetStatusText(const QString& /*text*/ = QString()) {}
    virtual void SetStatusTextById(int /*id*/) {}
    // The removable-drive notice; true when shown.
    virtual bool ShowUsbNotice(const void* /*owner*/) { return false; }
    // The advisor's message; nonzero goes on.
    virtual int ShowAdvisorMessage(unsigned /*textId*/, int /*kind*/, int /*option*/,
                                   const QString& /*arg*/ = QString())
    {
        return 0;
    }
    // A service of the product without a counterpart here; featureId is the
    // text that names it to the user.
    virtual void ShowServiceNotAvailable(const void* /*owner*/, const QString& /*service*/, int /*featureId*/) {}
    // Marks the rule files stale, or current after the frame built them.
    virtual void SetDataFilesStale(bool /*stale*/) {}
    // Whether the last exit command closed the main window.
    virtual bool LastExitClosed() const { return false; }
};
