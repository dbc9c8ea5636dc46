/*
 * Opens a page of the install folder's Help directory through the host callback; when the page has
 * no host path or does not exist, or the callback is unset or fails, a box names the page instead.
 */
#include "app/HostHtmlHelp.h"

#include "app/StartupServices.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

void HostHtmlHelpService::ShowHelpPage(QWidget* owner, const QString& page)
{
    const QString path = MakePath(MakePath(m_startup.GetInstallFolder(), QStringLiteral("Help")), page);
    const QString hostPath = m_startup.HostPathOf(path);
    if (!hostPath.isEmpty() && m_startup.Fs().FileExists(path) && m_startup.m_openHostPath &&
        m_startup.m_openHostPath(hostPath))
        return;
    MsgFmt(owner, MB_OK | MB_ICONINFORMATION, IDS_HELP_PAGE_MISSING, {page});
}
