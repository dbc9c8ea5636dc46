#include "model/CAdminDoc.h"

#include "model/ConfigSections.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/LegacyImport.h"
#include "model/MasterPassword.h"
#include "model/MissingItemService.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/MsgService.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"
#include "platform/XmlTree.h"

#include <algorithm>
#include <exception>

namespace {
CAdminDoc* g_document = nullptr;

constexpr int kMaxPathChars = MAX_PATH - 1;
// Apply changes waits this many times this long for the queued rule-file
// build before it applies the protection.
constexpr int kPumpRounds = 5;
constexpr int kPumpPauseMs = 100;

// Without a dialog every missing item of the legacy archive is kept.
class KeepEveryItem : public MissingItemService {
public:
    FindFolderAnswer AskMissingItem(const QString&, bool) override
    {
        FindFolderAnswer answer;
        answer.keepIt = true;
        return answer;
    }
};
} // namespace

CAdminDoc::CAdminDoc(const DocHolders& holders, const DocServices& services)
    : m_holders(holders), m_services(services), m_folders(holders.tree, holders.working, services.fs, services.options,
                                                          services.missingItems, services.hosts, &holders.trusted)
{
    g_document = this;
    m_folders.SetModifiedCallback([this](bool modified) { SetModifiedFlag(modified); });
    m_promptSaveName = [this](const CDocument& doc) { return Views().PromptSaveAsName(doc); };

    AddCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    AddCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    AddCommand(ID_REFRESH_ALL, [this] { OnRefreshAll(); });
    AddUpdate(ID_FILE_SAVE, [](CCmdUI& ui) { ui.Enable(true); });
    AddUpdate(ID_FILE_SAVE_AS, [](CCmdUI& ui) { ui.Enable(true); });
    AddUpdate(ID_MODIFIED_PANE, [this](CCmdUI& ui) {
        ui.SetText(IsModified() ? QStringLiteral(" *") : QString());
        ui.ContinueRouting();
    });
    AddUpdate(IDS_USER_PANE, [this](CCmdUI& ui) {
        const QString account = App().GetAccountName();
        if (!account.isEmpty())
            ui.SetText(FormatMsg(MsgText(IDS_USER_PANE_FORMAT), {account}));
        ui.ContinueRouting();
    });
}

CAdminDoc::~CAdminDoc()
{
    if (g_document == this)
        g_document = nullptr;
}

CAdminDoc* CAdminDoc::Instance()
{
    return g_document;
}

const void* CAdminDoc::Owner() const
{
    return Views().GetMainWnd();
}

void CAdminDoc::SetModifiedFlag(bool modified)
{
    const bool changed = IsModified() != modified;
    CDocument::SetModifiedFlag(modified);
    if (changed && m_modifiedChanged)
        m_modifiedChanged(modified);
}

// ---------------------------------------------------------------- file names

QString CAdminDoc::GetBackupPath(const QString& path)
{
    return (StripExtension(path) + QStringLiteral("-prev.QV")).left(kMaxPathChars);
}

QString CAdminDoc::GetDefaultQvaPath(bool* exists) const
{
    const QString doc = App().GetDefaultDocPath();
    const QString qva = doc.isEmpty() ? QString() : (StripExtension(doc) + QStringLiteral(".QVA")).left(kMaxPathChars);
    if (exists)
        *exists = !qva.isEmpty() && m_services.fs.FileExists(qva);
    return qva;
}

// ---------------------------------------------------------------- sections

bool CAdminDoc::GatherToTree(QVTree& tree)
{
    return GatherSections(tree, nullptr);
}

bool CAdminDoc::GatherSections(QVTree& tree, XmlTreeItem** folders)
{
    try {
        AddRootSection(tree);
        SavePasswordRecord(tree, m_holders.appRecord, m_holders.working);
        SaveUserList(tree, m_holders.users);
        if (folders)
            *folders = m_folders.AddEmptyFoldersSection(tree);
        else
            m_folders.SaveFolders(tree);
        SaveToXml(tree, m_holders.filters);
        SaveTrustedPrograms(tree, m_holders.trusted);
        SaveTrustedUsers(tree, m_holders.trusted);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool CAdminDoc::ApplyFromTree(QVTree& tree)
{
    // The password section first: the Folders section deciphers its texts
    // with the block read here.
    if (!LoadPasswordRecord(tree, m_holders.appRecord, m_holders.working, m_services.verifier, Owner()))
        return false;
    FolderTree::QuietFills quiet(m_holders.tree);
    try {
        LoadUserList(tree, m_holders.users);
        m_folders.LoadFolders(tree);
        LoadFromXml(tree, m_holders.filters);
        FilterRowsLoaded();
        LoadTrustedPrograms(tree, m_holders.trusted);
        LoadTrustedUsers(tree, m_holders.trusted);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

std::optional<QByteArray> CAdminDoc::ReadConfigFile(const QString& path, QString& why) const
{
    const std::optional<WinFindData> info = m_services.fs.GetFindData(path);
    if (!info) {
        why = QStringLiteral("the file is not there");
        return std::nullopt;
    }
    if (qint64(info->nFileSize) > XMLTREE_MAX_SIZE) {
        why = QStringLiteral("the file is larger than %1 bytes").arg(XMLTREE_MAX_SIZE);
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = m_services.fs.ReadFile(path, XMLTREE_MAX_SIZE);
    if (!bytes && (why = m_services.fs.FileProblem(path)).isEmpty())
        why = QStringLiteral("the file cannot be read");
    return bytes;
}

void CAdminDoc::ReadAheadForOpen(const QString& path)
{
    ReadAhead ahead;
    ahead.path = path;
    ahead.bytes = ReadConfigFile(path, ahead.why);
    m_readAhead = std::move(ahead);
}

bool CAdminDoc::LoadFromFile(const QString& path, QString* error)
{
    QVTree tree;
    Views().UpdateMainWindow();
    QString why;
    bool read = false;
    {
        // The text goes once it is read: the sections are applied without it.
        std::optional<QByteArray> bytes;
        if (m_readAhead && m_readAhead->path == path) {
            bytes = std::move(m_readAhead->bytes);
            why = m_readAhead->why;
            m_readAhead.reset();
        } else {
            bytes = ReadConfigFile(path, why);
        }
        if (bytes)
            read = ReadTreeFromBuffer(tree, std::move(*bytes), &why);
    }
    if (read && !ApplyFromTree(tree))
        why = QStringLiteral("a section of the configuration is malformed, or its master password was not given");
    App().SetStatusText(QString());
    if (error)
        *error = why;
    return why.isEmpty();
}

bool CAdminDoc::SaveToFile(const QString& path)
{
    WinFs& fs = m_services.fs;
    // The folder items, nearly all of the file, go into the text straight
    // from the folder tree; the last file's size tells about how large the
    // text will be.
    const std::optional<WinFindData> last = fs.GetFindData(path);
    QByteArray bytes;
    {
        QVTree tree;
        XmlTreeItem* folders = nullptr;
        if (!GatherSections(tree, &folders))
            return false;
        try {
            bytes = WriteTreeToBuffer(
                tree, folders, [this](XmlTextWriter& out) { m_folders.WriteFolders(out); },
                last ? size_t(std::min<uint64_t>(last->nFileSize, XMLTREE_MAX_SIZE)) : 0);
        } catch (const std::exception&) {
            return false;
        }
    }
    // The previous file becomes the backup only once the new one is
    // complete, so that a failed save leaves the document file as it was.
    std::optional<QByteArray> previous;
    if (fs.FileExists(path))
        previous = fs.ReadFile(path, XMLTREE_MAX_SIZE);
    if (!fs.WriteFileAtomic(path, bytes))
        return false;
    if (previous)
        fs.WriteFileAtomic(GetBackupPath(path), *previous);
    Commands().PostCommand(ID_BUILD_DATA_FILES);
    return true;
}

// ---------------------------------------------------------------- new and open

void CAdminDoc::ResetHolders()
{
    m_holders.users.ResetUserList();
    m_holders.trusted.ResetTrustedUsers();
    m_holders.filters.DeleteAllRows();
    m_holders.working.Clear();
    m_holders.tree.ResetTree(&m_holders.trusted);
}

bool CAdminDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return false;
    m_holders.users.ResetUserList();
    m_holders.trusted.ResetTrustedUsers();
    m_holders.tree.ResetTree(&m_holders.trusted);
    m_holders.filters.ResetToBuiltIn();
    SetModifiedFlag(true);
    return true;
}

bool CAdminDoc::ImportLegacyArchive(const QString& qvaPath, QString* error)
{
    LegacyImporter* importer = m_services.legacyImporter;
    if (!importer) {
        if (!m_ownImporter)
            m_ownImporter = std::make_unique<LegacyImporter>();
        importer = m_ownImporter.get();
    }
    KeepEveryItem keepEveryItem;
    MissingItemService& missing = m_services.missingItems ? *m_services.missingItems : keepEveryItem;
    LegacyImportTargets targets{m_holders.users, m_holders.tree, m_holders.filters, m_holders.trusted};
    LegacyImportServices services(m_services.fs, missing, m_services.hosts.app);
    if (DocCommandHost* commands = m_services.hosts.commands)
        services.m_pump = [commands] { commands->PumpWaitingMessages(); };
    if (!ImportLegacyDocument(qvaPath, *importer, targets, services, error))
        return false;
    FilterRowsLoaded();
    return true;
}

void CAdminDoc::FilterRowsLoaded()
{
    m_holders.filters.RefreshAllRows(m_holders.users.GetCurrentUser());
    Views().FilterRowsLoaded();
}

QString CAdminDoc::KeepDamagedCopy(const QString& path)
{
    WinFs& fs = m_services.fs;
    const QString aside = CorruptCopyName(path, [&fs](const QString& name) { return fs.FileExists(name); });
    // A file too large to copy is moved aside instead: nothing may replace
    // it before a person has looked at it.
    return fs.CopyFile(path, aside, true) || fs.RenameFile(path, aside, false) ? aside : QString();
}

bool CAdminDoc::OnOpenDocument(const QString& path)
{
    DocWaitCursor wait(Views());
    Views().CreateViews();
    App().SetDocPath(path);
    WinFs& fs = m_services.fs;

    if (!fs.FileExists(path)) {
        // No configuration yet: the legacy archive, when there is one, is
        // read while the document keeps the path asked for, so that the
        // next save writes the configuration file.
        bool exists = false;
        const QString qva = GetDefaultQvaPath(&exists);
        if (!exists || !CDocument::OnOpenDocument(path))
            return false;
        QString why;
        if (!ImportLegacyArchive(qva, &why)) {
            MsgFmt(Owner(), MB_OK | MB_ICONEXCLAMATION, IDS_IMPORT_FAILED, {qva, why});
            return false;
        }
    } else if (QString why; !LoadFromFile(path, &why)) {
        // Kept before anything can replace it: the backup below, or the next
        // save, which makes the file the backup copy.
        const QString kept = KeepDamagedCopy(path);
        const int answer = kept.isEmpty()
                               ? MsgFmt(Owner(), MB_YESNO | MB_ICONEXCLAMATION, IDS_LOAD_BACKUP_NO_COPY, {path, why})
                               : MsgFmt(Owner(), MB_YESNO | MB_ICONEXCLAMATION, IDL_LOAD_BACKUP, {path, why, kept});
        if (answer != IDYES)
            return false;
        const QString backup = GetBackupPath(path);
        // Nothing of the damaged file may survive into the result.
        ResetHolders();
        if (!LoadFromFile(backup, &why)) {
            // Kept as well: the next save would write the document over it.
            const QString backupKept = fs.FileExists(backup) ? KeepDamagedCopy(backup) : QString();
            if (backupKept.isEmpty())
                MsgFmt(Owner(), MB_OK | MB_ICONEXCLAMATION, IDL_BACKUP_FAILED, {backup, why});
            else
                MsgFmt(Owner(), MB_OK | MB_ICONEXCLAMATION, IDS_BACKUP_FAILED_KEPT, {backup, why, backupKept});
            return false;
        }
        // A copy over the damaged file, which stays as it was should the
        // copy fail.
        fs.CopyFile(backup, path, false);
        Msg(Owner(), MB_OK | MB_ICONEXCLAMATION, IDL_BACKUP_RESTORED);
    }

    if (App().GetMarkModifiedOnLoad()) {
        SetModifiedFlag(true);
        App().SetMarkModifiedOnLoad(false);
    }
    return true;
}

// ---------------------------------------------------------------- save

bool CAdminDoc::OnSaveDocument(const QString& path)
{
    App().SetDocPath(path);
    if (!SaveToFile(path)) {
        MsgFmt(Owner(), MB_OK | MB_ICONERROR, IDS_CANNOT_WRITE_FILE_PATH, {path});
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CAdminDoc::DoFileSave()
{
    if (GetPathName().isEmpty())
        SetPathName(App().GetDefaultDocPath());
    const QString path = GetPathName();
    const uint32_t attributes = m_services.fs.GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return DoSave(path, true);
    // A read-only file: ask for another name.
    return DoSave(QString(), true);
}

void CAdminDoc::OnFileSave()
{
    const bool protectionOn = App().IsProtectionOn();
    if (Views().ValidateBeforeSave())
        DoFileSave();
    if (!protectionOn)
        return; // the new rule files take effect when the protection is turned on
    // Let the queued rule-file build run before the protection is applied.
    for (int i = 0; i < kPumpRounds; ++i) {
        Commands().Sleep(kPumpPauseMs);
        Commands().PumpWaitingMessages();
    }
    App().ApplyProtection();
}

void CAdminDoc::OnFileSaveAs()
{
    if (Views().ValidateBeforeSave())
        DoSave(QString(), true);
}

bool CAdminDoc::SaveModified()
{
    if (m_bSkipNextSave) {
        m_bSkipNextSave = false;
        return true;
    }
    if (!IsModified())
        return true;
    if (GetPathName().isEmpty())
        SetPathName(App().GetDefaultDocPath());
    const bool saved = DoFileSave();
    Commands().RunIdleLoop();
    return saved;
}

bool CAdminDoc::CanCloseFrame(CFrameWnd* frame)
{
    DocAppHost& app = App();
    auto idle = [this] { Commands().RunIdleLoop(); };
    if (IsModified()) {
        app.SetProtection(false);
        idle();
    }
    if (!CDocument::CanCloseFrame(frame))
        return false;
    idle();
    if (!app.BeforeExitCheck())
        return false;
    idle();
    if (!app.DecideProtectionOnExit())
        return false;
    idle();
    app.PrepareClose();
    return true;
}

// ---------------------------------------------------------------- refresh

void CAdminDoc::OnRefreshAll()
{
    {
        DocBuildSuspension suspended(App());
        // Everything is gathered before anything is reset: a failed gather
        // leaves the settings as they are.
        QVTree tree;
        if (!GatherToTree(tree)) {
            Msg(Owner(), MB_OK | MB_ICONEXCLAMATION, IDS_REFRESH_FAILED);
            return;
        }
        // The views keep their selection and refill their lists across the
        // pair.
        FolderTree& folders = m_holders.tree;
        folders.BeginRefresh(nullptr);
        folders.ResetTree(&m_holders.trusted);
        ApplyFromTree(tree);
        folders.EndRefresh(nullptr);
    }
    if (App().GetMarkModifiedOnLoad())
        SetModifiedFlag(true);
}

void CAdminDoc::DeleteDocumentFiles()
{
    const QString path = App().GetDocPath();
    if (!path.isEmpty()) {
        m_services.fs.DeleteFile(path);
        bool exists = false;
        const QString qva = GetDefaultQvaPath(&exists);
        if (exists)
            m_services.fs.DeleteFile(qva);
    }
    SetModifiedFlag(false);
}
