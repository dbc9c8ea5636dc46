#pragma once
// The browsers of a real run: Qt's file and folder dialogs over the host
// folders behind the mapped drives, and a list of the running programs. A
// choice is mapped back to its Windows path; one that no drive holds, or
// that is longer than a Windows path may be (259 characters), is a cancel
// with a message, never cut. The dialogs run through the modal-run seam.
#include "controls/BrowseService.h"

struct HostMapping;
class HostWinFs;

class QtBrowseService : public BrowseService {
public:
    explicit QtBrowseService(const HostWinFs& fs) : m_fs(fs) {}
    std::optional<QString> BrowseForFile(QWidget* owner, const BrowseFileRequest& request) override;
    std::optional<QString> BrowseForFolder(QWidget* owner, const BrowseFolderRequest& request) override;
    std::optional<QStringList> BrowseForFilesMulti(QWidget* owner, const QString& startFolder) override;
    // Lists the executables of the running processes that have a Windows
    // path; moduleFilter names ("QVANTA64|QV64") are the product's own
    // modules, which are left out (they are always trusted).
    std::optional<QString> BrowseForRunningModule(QWidget* owner, const QString& moduleFilter) override;

    // The Windows path of a host choice; nullopt (after the message) when no
    // drive holds it or it is too long.
    static std::optional<QString> MapChoice(QWidget* owner, const HostMapping& mapping, const QString& hostPath);
    // The running processes' executables with a Windows path, without the
    // filtered modules, sorted without regard to case, each once.
    static QStringList RunningModules(const HostMapping& mapping, const QString& moduleFilter);
    // The same for the host executables given: those that are files on a
    // drive, by their Windows paths.
    static QStringList ProgramsOfExecutables(const HostMapping& mapping, const QString& moduleFilter,
                                             const QStringList& executables);
    // "Text (*.x)|*.x|Other|*.y" as a Qt name filter "Text (*.x);;Other (*.y)".
    static QString QtNameFilter(const QString& filter);

private:
    // The network's browser: a share of the mapping or one typed.
    std::optional<QString> BrowseForNetworkLocation(QWidget* owner, const BrowseFolderRequest& request);
    QString HostStart(const QString& windowsPath) const;

    const HostWinFs& m_fs;
};
