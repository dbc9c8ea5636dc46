/*
 * Both public calls end in one helper, which maps the Windows path to a host path and passes it to
 * the opener as a file URL.
 */
#include "app/QtShellService.h"

#include "platform/HostWinFs.h"
#include "platform/WinPath.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QtShellService::QtShellService(const HostWinFs& fs, UrlOpener open) : m_fs(fs), m_open(std::move(open))
{
    // Calling an empty std::function would throw.
    if (!m_open)
        m_open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void QtShellService::OpenHostFolder(const QString& windowsPath)
{
    const QString host = m_fs.HostPath(windowsPath);
    // Files are refused here, not only unmapped paths.
    if (host.isEmpty() || !QFileInfo(host).isDir())
        return;
    m_open(QUrl::fromLocalFile(host));
}

void QtShellService::OpenFolder(const QString& path)
{
    OpenHostFolder(path);
}

void QtShellService::ShowInFolder(const QString& path)
{
    OpenHostFolder(StripFileName(path));
}
