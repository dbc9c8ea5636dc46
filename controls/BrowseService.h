#pragma once
// The file, folder and program browsers. Paths on both sides are Windows
// paths of the program's file system; in a run the dialogs show the host
// folders behind the mapped drives, and a choice that no drive holds, or one
// longer than a Windows path may be, is a cancel (with a message), never cut.
// Tests install a recording service that answers from a queue.
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

struct BrowseFileRequest {
    bool save = false;   // a save prompt, else one existing file
    QString path;        // initial name (in-out buffer of the original)
    QString startFolder; // where the browser opens; empty: its own choice
    QString filter;      // "Text (*.x)|*.x|Other|*.y", '|' separated pairs
    QString defaultExt;  // without the dot
    QString title;
};

struct BrowseFolderRequest {
    QString title;
    QString path;             // initial folder
    bool networkOnly = false; // rooted at the network: shares only
};

class BrowseService {
public:
    virtual ~BrowseService() = default;
    virtual std::optional<QString> BrowseForFile(QWidget* owner, const BrowseFileRequest& request) = 0;
    virtual std::optional<QString> BrowseForFolder(QWidget* owner, const BrowseFolderRequest& request) = 0;
    // Several existing files; full Windows paths.
    virtual std::optional<QStringList> BrowseForFilesMulti(QWidget* owner, const QString& startFolder) = 0;
    // A running program's executable; filter as "NAME1|NAME2" of modules to leave out or prefer.
    virtual std::optional<QString> BrowseForRunningModule(QWidget* owner, const QString& moduleFilter) = 0;
};

// The process-wide service; by default one that cancels every request until
// the program installs its dialogs.
BrowseService* GetBrowseService();
void SetBrowseService(BrowseService* service);

class ScopedBrowseService {
public:
    explicit ScopedBrowseService(BrowseService* s) : m_prev(GetBrowseService()) { SetBrowseService(s); }
    ~ScopedBrowseService() { SetBrowseService(m_prev); }
    ScopedBrowseService(const ScopedBrowseService&) = delete;
    ScopedBrowseService& operator=(const ScopedBrowseService&) = delete;

private:
    BrowseService* m_prev;
};
