#pragma once
// The configuration document: creates a new configuration, opens the ".QV"
// file with a fall-back to its backup copy and an import of the legacy
// archive, saves with a backup copy, queues the rule-file build after every
// save and applies the protection, reloads all settings, keeps the modified
// flag and decides whether the program may close. It holds no settings of
// its own: it orchestrates the holders it is given.
#include "model/DocHosts.h"
#include "model/FoldersSection.h"
#include "platform/Document.h"
#include "platform/Resource.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AdminPasswordService;
class AppOpts;
class FilterList;
class FolderTree;
class LegacyImporter;
class MissingItemService;
class QVTree;
class TrustedLists;
class UserList;
class XmlTreeItem;
class WinFs;
struct KEY_PW_DATA_EX;
struct KPWD;

// The objects that hold the settings while the program runs.
struct DocHolders {
    FolderTree& tree;
    UserList& users;
    FilterList& filters;
    TrustedLists& trusted;
    // The application's master-password record.
    KEY_PW_DATA_EX& appRecord;
    // The main frame's working copy of the block: the key of the
    // folder-password texts while the Folders section is written or read.
    KPWD& working;
};

// The services the document calls. The hosts may be left out and
// missingItems, verifier and legacyImporter may be null (a run without
// windows: nothing is asked, every missing item is kept, a stored block
// under another master password cannot be opened, and the document keeps an
// importer of its own).
struct DocServices {
    WinFs& fs;
    AppOpts& options;
    DocHosts hosts = {};
    MissingItemService* missingItems = nullptr;
    AdminPasswordService* verifier = nullptr;
    LegacyImporter* legacyImporter = nullptr;
};

class CAdminDoc : public CDocument {
public:
    CAdminDoc(const DocHolders& holders, const DocServices& services);
    ~CAdminDoc() override;

    // The process-wide document (set by the constructor, cleared by the
    // destructor).
    static CAdminDoc* Instance();

    // --- the framework's entry points
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    bool DoFileSave() override;
    bool SaveModified() override;
    bool CanCloseFrame(CFrameWnd* frame) override;
    void SetModifiedFlag(bool modified = true) override;

    // --- commands
    void OnFileSave();
    void OnFileSaveAs();
    void OnRefreshAll();

    // --- one configuration file through a fresh tree
    // error (may be null) receives the reason of a failure, with the line
    // and column where the text is not well-formed.
    bool LoadFromFile(const QString& path, QString* error = nullptr);
    // Reads path now: the next load of path applies what the file holds now,
    // whatever the save that comes before an open (SaveModified) does to it.
    // Dropped by DropReadAhead.
    void ReadAheadForOpen(const QString& path);
    void DropReadAhead() { m_readAhead.reset(); }
    // Writes the file completely and only then keeps the previous file as
    // the backup; queues the rule-file build on success.
    bool SaveToFile(const QString& path);
    // All sections in their fixed order. Gathering fails on an exception;
    // applying fails on a refused master-password block or malformed data,
    // and what the earlier sections applied stays.
    virtual bool GatherToTree(QVTree& tree);
    // The same with the Folders section left empty when folders is given; it
    // then gets that section's element.
    bool GatherSections(QVTree& tree, XmlTreeItem** folders);
    bool ApplyFromTree(QVTree& tree);

    // The path without its extension, "-prev.QV" appended, cut at 259
    // characters.
    static QString GetBackupPath(const QString& path);
    // The default document's path with the extension ".QVA"; exists (may be
    // null) tells whether that file is there.
    QString GetDefaultQvaPath(bool* exists = nullptr) const;
    // Deletes the document file and the legacy archive (the backup stays);
    // the document is then not modified.
    void DeleteDocumentFiles();

    // Consumed by the next SaveModified, which then saves nothing.
    bool m_bSkipNextSave = false;

    // Called whenever the modified flag changes (the caption's " *").
    void SetModifiedChangedCallback(std::function<void(bool)> callback) { m_modifiedChanged = std::move(callback); }

    FoldersSection& Folders() { return m_folders; }
    const DocHosts& Hosts() const { return m_services.hosts; }

private:
    // A configuration file's text, read within the size bound; nothing, with
    // the reason in why, when it cannot be read.
    std::optional<QByteArray> ReadConfigFile(const QString& path, QString& why) const;
    bool ImportLegacyArchive(const QString& qvaPath, QString* error);
    // Copies a file that failed to load to CorruptCopyName before anything
    // can replace it; the name it is kept under, empty when the copy failed.
    QString KeepDamagedCopy(const QString& path);
    // The rows are shown for the current user; the host selects the first.
    void FilterRowsLoaded();
    // Everything a load fills, back to a new configuration's state (not
    // marked modified), so that a second load starts clean.
    void ResetHolders();
    const void* Owner() const;
    DocAppHost& App() const { return m_services.hosts.App(); }
    DocCommandHost& Commands() const { return m_services.hosts.Commands(); }
    DocViewHost& Views() const { return m_services.hosts.Views(); }

    DocHolders m_holders;
    DocServices m_services;
    FoldersSection m_folders;
    std::unique_ptr<LegacyImporter> m_ownImporter;
    struct ReadAhead {
        QString path;
        std::optional<QByteArray> bytes;
        QString why; // when bytes is empty
    };
    std::optional<ReadAhead> m_readAhead;
    std::function<void(bool)> m_modifiedChanged;
};
