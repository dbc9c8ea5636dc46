/*
 * Holds one process-wide service pointer that starts at a do-nothing object; setting null restores
 * that object, so callers never get null.
 */
#include "platform/ShellService.h"

namespace {
class NullShellService : public ShellService {
public:
    void OpenFolder(const QString&) override {}
    void ShowInFolder(const QString&) override {}
};

NullShellService g_nullShell;
ShellService* g_shell = &g_nullShell;
} // namespace

ShellService* GetShellService()
{
    return g_shell;
}

void SetShellService(ShellService* service)
{
    g_shell = service ? service : &g_nullShell;
}
