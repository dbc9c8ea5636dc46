#pragma once
// Help requests of dialogs and windows. The framework hands a dialog's help
// as 0x20000 + its dialog id with HELP_CONTEXT; by default a request goes to
// the application object's WinHelp. Tests install a recording service.
#include <QtGlobal>

constexpr unsigned HELP_CONTEXT = 0x0001;
constexpr quintptr kDialogHelpBase = 0x20000;

class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void WinHelp(quintptr data, unsigned command) = 0;
};

// The process-wide service; by default the one forwarding to CWinApp::WinHelp.
HelpService* GetHelpService();
void SetHelpService(HelpService* service);

// Asks for help through the current service.
void RequestHelp(quintptr data, unsigned command = HELP_CONTEXT);
// A dialog's help: 0x20000 + its id, HELP_CONTEXT.
inline void RequestDialogHelp(int dialogId)
{
    RequestHelp(kDialogHelpBase + quintptr(dialogId), HELP_CONTEXT);
}

class ScopedHelpService {
public:
    explicit ScopedHelpService(HelpService* s) : m_prev(GetHelpService()) { SetHelpService(s); }
    ~ScopedHelpService() { SetHelpService(m_prev); }
    ScopedHelpService(const ScopedHelpService&) = delete;
    ScopedHelpService& operator=(const ScopedHelpService&) = delete;

private:
    HelpService* m_prev;
};
