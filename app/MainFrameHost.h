#pragma once
// What the main frame asks of the application object. The application
// implements it beside CWinApp; without one the frame assumes the protection
// is off and the monitor runs.
#include <QtGlobal>

class CMainFrameHost {
public:
    virtual ~CMainFrameHost() = default;
    // The application's cached protection state.
    virtual bool IsProtectionOn() const = 0;
    virtual bool IsMonitorRunning() = 0;
    // The registered message "ArkenvalleMessage": true when handled, with
    // the answer in result.
    virtual bool OnCompanyMessage(quintptr code, qintptr data, qintptr* result) = 0;
};
