/*
 * Runs the dialogs in which a user picks files, folders, network locations or running programs,
 * and hands the choice back as text or nullopt. File dialogs work on host paths: HostStart turns a
 * Windows path into the host folder to open, and MapChoice turns the selection back. Folder and
 * network choices skip MapChoice, because their dialogs already deal in the program's own paths or
 * share names. The program list is built in two steps, from process ids to host executables and
 * from those to Windows paths. The shared state is the reference to the host file system, which
 * must outlive the service.
 */
#include "controls/QtBrowseService.h"

#include "controls/FolderBrowserDlg.h"
#include "controls/ModalRunner.h"
#include "controls/WindowHelpers.h"
#include "platform/HostWinFs.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The longest path accepted, counted in characters: 259 passes and 260 is refused.
constexpr int kWinPathMax = 259;
constexpr int kShareChars = 30;
} // namespace

// The empty result of WindowsPathOfHost stands for a path no drive holds. The message names the
// host path, since there may be no Windows path to show.
std::optional<QString> QtBrowseService::MapChoice(QWidget* owner, const HostMapping& mapping, const QString& hostPath)
{
    const QString path = WindowsPathOfHost(mapping, hostPath);
    if (path.isEmpty() || path.size() > kWinPathMax) {
        MsgFmt(owner, MB_OK | MB_ICONEXCLAMATION, IDS_BROWSE_OUTSIDE, {hostPath});
        return std::nullopt;
    }
    return path;
}

// Reads the parts in pairs of name and patterns and joins them with Qt's separator.
// "Text|*.x;*.y|All|*.*" becomes "Text (*.x *.y);;All (*.*)".
QString QtBrowseService::QtNameFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList out;
    // A last part without a partner is dropped, so a closing bar does no harm: "Text|*.x|" splits
    // into three parts and gives one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i];
        // Qt separates the patterns within one filter by spaces, not semicolons.
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        // A name that shows its patterns already is Qt's form as it stands.
        out.append(name.contains(u'(') ? name : QStringLiteral("%1 (%2)").arg(name, patterns));
    }
    return out.join(QStringLiteral(";;"));
}

// Falls back to the host folder of drive C: when the path is empty or maps to nothing, so the
// dialog has a starting place for a path that no longer fits a drive.
QString QtBrowseService::HostStart(const QString& windowsPath) const
{
    QString host = windowsPath.isEmpty() ? QString() : m_fs.HostPath(windowsPath);
    if (host.isEmpty())
        host = m_fs.Mapping().drives[2].hostFolder; // C:
    return host;
}

std::optional<QString> QtBrowseService::BrowseForFile(QWidget* owner, const BrowseFileRequest& r)
{
    // The start folder counts only when no path is given; a given path decides the start even if
    // it cannot be mapped.
    QString start = HostStart(r.path.isEmpty() ? r.startFolder : r.path);
    QFileDialog dlg(owner, PlainWindowTitle(r.title), start, QtNameFilter(r.filter));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving accepts a name that does not exist yet, while opening insists on an existing file.
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultExt.isEmpty())
        dlg.setDefaultSuffix(r.defaultExt);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    return MapChoice(owner, m_fs.Mapping(), dlg.selectedFiles().front());
}

std::optional<QString> QtBrowseService::BrowseForNetworkLocation(QWidget* owner, const BrowseFolderRequest& r)
{
    // The shares the mapping knows, or one typed as "\\server\share".
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("NetworkBrowser"));
    dlg.setWindowTitle(PlainWindowTitle(r.title));
    auto* combo = new QComboBox(&dlg);
    combo->setObjectName(QStringLiteral("NetworkLocation"));
    combo->setEditable(true);
    // Share names differ in length, so the width is tied to a character count instead of the
    // entries.
    KeepComboWidth(combo, kShareChars);
    auto* label = new QLabel(LoadString(IDS_NETWORK_LOCATION_LABEL), &dlg);
    label->setObjectName(QStringLiteral("NetworkLocationLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setBuddy(combo);
    for (const HostMapping::Share& share : m_fs.Mapping().shares)
        combo->addItem(share.unc);
    // This comes after the items are added, because the first item added to an empty box becomes
    // current and would replace the text. An empty path leaves the field blank rather than showing
    // the first share.
    combo->setCurrentText(r.path);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(label);
    layout->addWidget(combo);
    layout->addWidget(buttons);
    dlg.setMinimumWidth(360);
    if (RunModal(dlg) != QDialog::Accepted)
        return std::nullopt;
    // The combo box belongs to the dialog on the stack, so its text can still be read after the
    // run. The text is not checked against the known shares; one made of blanks alone counts as a
    // cancel.
    const QString chosen = combo->currentText().trimmed();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.left(kWinPathMax);
}

std::optional<QString> QtBrowseService::BrowseForFolder(QWidget* owner, const BrowseFolderRequest& r)
{
    if (r.networkOnly)
        return BrowseForNetworkLocation(owner, r);
    // The program's own drives and paths, never the host folders behind them.
    FolderBrowserDlg dlg(m_fs, r.title.isEmpty() ? GetLangString(IDL_BROWSE_FOLDER) : r.title, r.path, owner);
    if (RunModal(dlg) != QDialog::Accepted || dlg.SelectedPath().isEmpty())
        return std::nullopt;
    return dlg.SelectedPath();
}

// All or nothing: the first file that cannot be mapped shows its message and ends the whole
// choice, so a caller never gets part of a selection.
std::optional<QStringList> QtBrowseService::BrowseForFilesMulti(QWidget* owner, const QString& startFolder)
{
    QFileDialog dlg(owner, QString(), HostStart(startFolder));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFiles);
    if (RunModal(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return std::nullopt;
    QStringList out;
    for (const QString& host : dlg.selectedFiles()) {
        const std::optional<QString> path = MapChoice(owner, m_fs.Mapping(), host);
        if (!path)
            return std::nullopt;
        out.append(*path);
    }
    return out;
}

// Every process has a directory in /proc named by its number, where the link "exe" points to its
// executable. Entries such as "self" fail the number test. A link that cannot be read gives an
// empty string, which ProgramsOfExecutables drops.
QStringList QtBrowseService::RunningModules(const HostMapping& mapping, const QString& moduleFilter)
{
    QStringList executables;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        pid.toInt(&number);
        if (number)
            executables.append(QFileInfo(proc.filePath(pid + QStringLiteral("/exe"))).symLinkTarget());
    }
    return ProgramsOfExecutables(mapping, moduleFilter, executables);
}

QStringList QtBrowseService::ProgramsOfExecutables(const HostMapping& mapping, const QString& moduleFilter,
                                                   const QStringList& executables)
{
    const QStringList own = moduleFilter.split(u'|', Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& exe : executables) {
        // A program run from memory or deleted since ("/memfd:x (deleted)")
        // is no file on a drive.
        if (exe.isEmpty() || !QFileInfo(exe).isFile())
            continue;
        const QString path = WindowsPathOfHost(mapping, exe);
        if (path.isEmpty() || path.size() > kWinPathMax)
            continue;
        // The module name is the file name up to its first dot: "C:\Tools\QV64.exe" gives "QV64",
        // and "my.app.exe" gives "my". Filter entries must therefore be written without an
        // extension.
        const QString base = path.section(u'\\', -1).section(u'.', 0, 0);
        if (own.contains(base, Qt::CaseInsensitive))
            continue;
        // Several processes may run the same program. Paths that differ only in case count as one,
        // and the first spelling found is kept.
        if (!out.contains(path, Qt::CaseInsensitive))
            out.append(path);
    }
    std::sort(out.begin(), out.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return out;
}

std::optional<QString> QtBrowseService::BrowseForRunningModule(QWidget* owner, const QString& moduleFilter)
{
    QDialog dlg(owner);
    dlg.setObjectName(QStringLiteral("RunningModules"));
    dlg.setWindowTitle(LoadString(IDS_RUNNING_PROGRAMS));
    auto* list = new QListWidget(&dlg);
    list->setObjectName(QStringLiteral("list"));
    list->addItems(RunningModules(m_fs.Mapping(), moduleFilter));
    // Preselecting the first row lets OK work at once. An empty list has no current item, so OK
    // then ends like a cancel.
    if (list->count() > 0)
        list->setCurrentRow(0);
    auto* box = new QDialogButtonBox(&dlg);
    box->addButton(GetLangString(IDL_OK), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("1"));
    box->addButton(GetLangString(IDL_CANCEL), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(list);
    layout->addWidget(box);
    dlg.resize(560, 360);
    if (RunModal(dlg) != QDialog::Accepted || !list->currentItem())
        return std::nullopt;
    return list->currentItem()->text();
}
