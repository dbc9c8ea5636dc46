#pragma once
// Opening a folder or file of the program's file system for the person at
// the machine (the shell's "open" and "select in its folder"). The program
// installs one that shows the host folder behind a mapped path; tests
// install a recording one. By default nothing is opened.
#include <QString>

class ShellService {
public:
    virtual ~ShellService() = default;
    // Shows the folder.
    virtual void OpenFolder(const QString& path) = 0;
    // Shows the folder that holds path, with it selected where the host can.
    virtual void ShowInFolder(const QString& path) = 0;
};

ShellService* GetShellService();
void SetShellService(ShellService* service);

class ScopedShellService {
public:
    explicit ScopedShellService(ShellService* s) : m_prev(GetShellService()) { SetShellService(s); }
    ~ScopedShellService() { SetShellService(m_prev); }
    ScopedShellService(const ScopedShellService&) = delete;
    ScopedShellService& operator=(const ScopedShellService&) = delete;

private:
    ShellService* m_prev;
};
