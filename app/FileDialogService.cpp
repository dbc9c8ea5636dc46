#include "app/FileDialogService.h"

#include "platform/HostWinFs.h"
#include "platform/Texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

QString FakeFileDialogService::GetSaveFileName(const void*, const QString& proposed)
{
    m_proposed.push_back(proposed);
    if (m_names.empty())
        return {};
    QString name = m_names.front();
    m_names.pop_front();
    return name;
}

QString WindowsPathOfHost(const HostMapping& mapping, const QString& hostPath)
{
    const QString path = QDir::cleanPath(hostPath);
    int best = -1;
    QString bestRelative;
    qsizetype bestLength = -1;
    for (int i = 0; i < int(mapping.drives.size()); ++i) {
        const QString folder = mapping.drives[i].hostFolder;
        if (folder.isEmpty())
            continue;
        const QString root = QDir::cleanPath(folder);
        const QString relative = QDir(root).relativeFilePath(path);
        if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) ||
            QDir::isAbsolutePath(relative))
            continue;
        if (root.size() > bestLength) {
            best = i;
            bestLength = root.size();
            bestRelative = relative == QLatin1String(".") ? QString() : relative;
        }
    }
    if (best < 0)
        return {};
    return QChar(u'A' + best) + QStringLiteral(":\\") + QString(bestRelative).replace(u'/', u'\\');
}

QString QtFileDialogService::GetSaveFileName(const void*, const QString& proposed)
{
    // The document string's filter: "Quorvanta configuration (*.QV)".
    QString filter = LoadString(128).section(u'\n', 3, 3);
    if (filter.isEmpty())
        filter = QStringLiteral("Quorvanta configuration (*.QV)");
    // The owner pointer is only an identity; the dialog belongs to the
    // active window.
    QWidget* parent = QApplication::activeWindow();
    const QString chosen =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), m_fs.HostPath(proposed), filter);
    return chosen.isEmpty() ? QString() : WindowsPathOfHost(m_fs.Mapping(), chosen);
}
