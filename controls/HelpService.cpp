/*
 * Routes help requests to the installed service or, with none set, to the application object's
 * WinHelp; without an application object the default service drops the request.
 */
#include "controls/HelpService.h"

#include "controls/FrameWnd.h"
#include "controls/WinApp.h"

namespace {
class AppHelpService final : public HelpService {
public:
    void WinHelp(quintptr data, unsigned command) override
    {
        if (CWinApp* app = CWinApp::Instance())
            app->WinHelp(data, command);
    }
};
AppHelpService g_appHelp;
HelpService* g_help = nullptr;
} // namespace

HelpService* GetHelpService()
{
    return g_help ? g_help : &g_appHelp;
}
void SetHelpService(HelpService* service)
{
    // The service is not owned here; null brings the default back.
    g_help = service;
}
void RequestHelp(quintptr data, unsigned command)
{
    GetHelpService()->WinHelp(data, command);
}
