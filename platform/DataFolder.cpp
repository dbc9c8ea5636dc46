#include "DataFolder.h"

#include <QDir>
#include <QStandardPaths>

QString DataFolder()
{
    QString folder = qEnvironmentVariable("QVANTA_HOME");
    if (folder.isEmpty()) {
        // Not AppLocalDataLocation itself: that one depends on the organisation
        // and application names, which a test or a tool may set differently.
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (folder.isEmpty())
            folder = QDir::homePath() + QStringLiteral("/.local/share");
        folder += QStringLiteral("/Quorvanta");
    }
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    QDir().mkpath(folder);
    return folder;
}
