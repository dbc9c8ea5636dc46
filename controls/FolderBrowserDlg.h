#pragma once
// The folder browser of a real run: the program's drives and their folders
// as the program names them ("C:\", "C:\Users"), read through its file
// system, never the host folders behind them. Folders are listed when their
// branch is first opened.
#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class WinFs;

class FolderBrowserDlg : public QDialog {
    Q_OBJECT
public:
    // start is opened and selected as far as it exists.
    FolderBrowserDlg(const WinFs& fs, const QString& title, const QString& start, QWidget* parent = nullptr);

    // The selected folder's path; empty when none is selected.
    QString SelectedPath() const;
    // Selects path's folder, opening the branches on the way; false when
    // some level of it is not there (the deepest found is selected).
    bool SelectPath(const QString& path);

private:
    void FillChildren(QTreeWidgetItem* item);

    const WinFs& m_fs;
    QTreeWidget* m_tree;
    QLineEdit* m_path;
};
