/*
 * Shows Qt's open and save dialogs for callers that deal in Windows paths: the proposed path is
 * mapped to a host path first, and the chosen file is mapped back afterwards. A cancelled dialog
 * gives an empty string.
 */
#include "app/FileDialogService.h"

#include "controls/ModalRunner.h"
#include "platform/HostWinFs.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {
// The document string's filter: "Quorvanta configuration (*.QV)".
QString DocumentFilter()
{
    // Field 3, counted from zero, of the newline-separated string; a missing field comes back
    // empty and selects the built-in text.
    QString filter = LoadString(IDR_MAINFRAME).section(u'\n', 3, 3);
    return filter.isEmpty() ? QStringLiteral("Quorvanta configuration (*.QV)") : filter;
}
} // namespace

QString QtFileDialogService::GetOpenFileName(const void*, const QString& proposed)
{
    // "*.QV" names no file: the dialog starts in its folder.
    QString start = proposed;
    // The five characters cut are the backslash and "*.QV": "C:\Data\*.QV" becomes "C:\Data".
    if (start.endsWith(QLatin1String("\\*.QV"), Qt::CaseInsensitive))
        start.chop(5);
    QWidget* parent = ModalOwner();
    const QString chosen =
        QFileDialog::getOpenFileName(parent, LoadString(AFX_IDS_OPENFILE), m_fs.HostPath(start), DocumentFilter());
    return chosen.isEmpty() ? QString() : WindowsPathOfHost(m_fs.Mapping(), chosen);
}

QString QtFileDialogService::GetSaveFileName(const void*, const QString& proposed)
{
    const QString filter = DocumentFilter();
    // The owner pointer is only an identity.
    QWidget* parent = ModalOwner();
    const QString chosen =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), m_fs.HostPath(proposed), filter);
    return chosen.isEmpty() ? QString() : WindowsPathOfHost(m_fs.Mapping(), chosen);
}
