#pragma once
// Records what the program asked the shell to show.
#include "platform/ShellService.h"

#include <QStringList>

class FakeShellService : public ShellService {
public:
    void OpenFolder(const QString& path) override { calls << QStringLiteral("open ") + path; }
    void ShowInFolder(const QString& path) override { calls << QStringLiteral("select ") + path; }
    QStringList calls;
};
