#include "app/FileDialogService.h"

#include "platform/HostWinFs.h"
#include "platform/Resource.h"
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

QString QtFileDialogService::GetSaveFileName(const void*, const QString& proposed)
{
    // The document string's filter: "Quorvanta configuration (*.QV)".
    QString filter = LoadString(IDR_MAINFRAME).section(u'\n', 3, 3);
    if (filter.isEmpty())
        filter = QStringLiteral("Quorvanta configuration (*.QV)");
    // The owner pointer is only an identity; the dialog belongs to the
    // active window.
    QWidget* parent = QApplication::activeWindow();
    const QString chosen =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), m_fs.HostPath(proposed), filter);
    return chosen.isEmpty() ? QString() : WindowsPathOfHost(m_fs.Mapping(), chosen);
}
