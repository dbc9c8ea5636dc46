#include "app/QtShellService.h"

#include "platform/HostWinFs.h"
#include "platform/WinPath.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void QtShellService::OpenHostFolder(const QString& windowsPath)
{
    const QString host = m_fs.HostPath(windowsPath);
    if (host.isEmpty() || !QFileInfo(host).isDir())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(host));
}

void QtShellService::OpenFolder(const QString& path)
{
    OpenHostFolder(path);
}

void QtShellService::ShowInFolder(const QString& path)
{
    OpenHostFolder(StripFileName(path));
}
