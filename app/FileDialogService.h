#pragma once
// The file dialogs of the program. Paths on both sides are Windows paths of
// the program's file system; the dialog of a real run shows the host folders
// behind them.
#include <QString>

class HostWinFs;
struct HostMapping;

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The Save As prompt for a configuration document, proposing proposed;
    // empty when cancelled.
    virtual QString GetSaveFileName(const void* owner, const QString& proposed) = 0;
    // The Open prompt for an existing configuration document (title string
    // 61440), starting at proposed (a file or a folder with "*.QV"); empty
    // when cancelled.
    virtual QString GetOpenFileName(const void* owner, const QString& proposed) = 0;
};

// The Qt dialog over the host folders of the mapped drives. A name chosen
// outside every mapped drive cannot be used and counts as a cancel.
class QtFileDialogService : public FileDialogService {
public:
    explicit QtFileDialogService(const HostWinFs& fs) : m_fs(fs) {}
    QString GetSaveFileName(const void* owner, const QString& proposed) override;
    QString GetOpenFileName(const void* owner, const QString& proposed) override;

private:
    const HostWinFs& m_fs;
};
