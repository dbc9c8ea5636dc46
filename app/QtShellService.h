#pragma once
// The shell of a real run: the host folder behind a mapped Windows path is
// opened with the desktop's file manager. A path no drive holds opens
// nothing; nothing is ever run as a command line.
#include "platform/ShellService.h"

#include <QUrl>

#include <functional>

class HostWinFs;

class QtShellService : public ShellService {
public:
    // open: hands a folder's file URL to the desktop (QDesktopServices by
    // default; tests record it instead).
    using UrlOpener = std::function<void(const QUrl&)>;
    explicit QtShellService(const HostWinFs& fs, UrlOpener open = {});
    void OpenFolder(const QString& path) override;
    // The host has no portable "select": the holding folder is opened.
    void ShowInFolder(const QString& path) override;

private:
    void OpenHostFolder(const QString& windowsPath);
    const HostWinFs& m_fs;
    UrlOpener m_open;
};
