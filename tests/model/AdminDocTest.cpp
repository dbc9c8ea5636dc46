// The configuration document: save and open through the file, the backup
// copy, the fall-back to it, the legacy archive, Apply changes, closing, and
// Refresh all.
#include "model/AdminSettings.h"
#include "model/CAdminDoc.h"
#include "model/FilterList.h"
#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/AppOpts.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeAdminPasswordService.h"
#include "support/FakeDocHost.h"
#include "support/FakeMsgService.h"
#include "support/FolderTreeTestAccess.h"
#include "support/ScriptedMissingItems.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

namespace {

const QString kDocPath = QStringLiteral("C:\\ProgramData\\Quorvanta\\Quorvanta.QV");
// The backup name is the document name with "-prev" put before the extension, as GetBackupPath
// builds it.
const QString kBackupPath = QStringLiteral("C:\\ProgramData\\Quorvanta\\Quorvanta-prev.QV");
// The archive lies beside the document under the same base name; opening turns to it when the
// document is absent.
const QString kQvaPath = QStringLiteral("C:\\ProgramData\\Quorvanta\\Quorvanta.QVA");
const QString kProgramFolder = QStringLiteral("C:\\Program Files\\Quorvanta");

// A filter row of the user with id 2 (visibility 2) with its texts.
void AppendFilter(FilterList& filters, const char* name, const char* applyToFiles, const char* comment)
{
    FilterTexts texts;
    texts[FC_Name] = name;
    texts[FC_ApplyToFiles] = applyToFiles;
    texts[FC_Comment] = comment;
    auto data = std::make_unique<FilterItemData>();
    data->SetUserAttr(2, 2, 0);
    // The attributes are set before this call because the move leaves data empty.
    filters.AppendRow(std::move(data), texts);
}

// One program's worth of holders and a document over them.
struct Program {
    // The record is filled and the tree reset before the document is built over them. Both
    // services are optional and default to null; tests that expect a question about missing items
    // or another master password pass their own.
    Program(MemWinFs& fs, FakeDocHost& host, const QString& masterPassword, MissingItemService* missing = nullptr,
            AdminPasswordService* verifier = nullptr)
        : settings(fs, &host, kProgramFolder)
    {
        record.m_password = masterPassword;
        MakeKpwd(record.m_kpwd.data());
        tree.ResetTree(&trusted);
        doc = std::make_unique<CAdminDoc>(settings.Holders(record), DocServices{fs, options, &host, missing, verifier});
    }

    // Make creates the nodes it doesn't find, while Item only looks and gives null for a path that
    // has no node. Tests therefore use Item to check what was loaded, so that the check can't
    // create what it looks for.
    FolderNode* Make(const QString& path) { return tree.FindItemByPath(path, true); }
    FolderNode* Item(const QString& path) { return tree.FindItemByPath(path, false); }

    // Everything the document stores but the Password section, whose
    // enciphered form differs from save to save.
    QByteArray StateText()
    {
        QVTree t;
        EXPECT_TRUE(doc->GatherToTree(t));
        QByteArray text = WriteTreeToBuffer(t);
        const qsizetype begin = text.indexOf("<Password>");
        const qsizetype end = text.indexOf("</Password>");
        EXPECT_TRUE(begin >= 0 && end > begin);
        // The cut starts at the opening tag and stops before the closing one, so
        // "<Password>abc</Password>" leaves "</Password>". FileState cuts the same way, which
        // makes the two comparable.
        return text.remove(begin, end - begin);
    }

    // Has to stay ahead of the references below, which bind to its members.
    AdminSettings settings;
    FolderTree& tree = settings.m_tree;
    UserList& users = settings.m_users;
    FilterList& filters = settings.m_filters;
    TrustedLists& trusted = settings.m_trusted;
    KPWD& working = settings.m_working;
    KEY_PW_DATA_EX record;
    AppOpts options{QStringLiteral("HKCU\\Software\\Test\\AdminDoc")};
    // Declared last, so the document is destroyed before the options, the record and the settings
    // it works on.
    std::unique_ptr<CAdminDoc> doc;
};

class AdminDocTest : public ::testing::Test {
protected:
    AdminDocTest()
    {
        m_fs.CreateStandardLayout();
        m_fs.AddFolder(kProgramFolder);
        m_fs.AddFolder("C:\\ProgramData\\Quorvanta");
        for (const char* p : {"C:\\Data\\A\\Deep", "C:\\Data\\Locked", "C:\\Data\\Gone", "C:\\Tools"})
            m_fs.AddFolder(QString::fromUtf8(p));
        m_fs.AddFile("C:\\Data\\report.txt", "r");
        m_fs.AddFile("C:\\Tools\\a.exe", "x");
        m_fs.AddShare("\\\\srv\\pub");
        m_fs.AddFolder("\\\\srv\\pub\\Docs");
        // The path used when a document is saved without a name of its own, as in the Apply
        // changes and closing tests.
        m_host.m_defaultDocPath = kDocPath;
    }

    // A configuration with something in every section.
    void FillFull(Program& p)
    {
        // Ids 1 and 2 join the default entry with id 0, so a filled program has three users.
        p.users.AppendUser(1, "alice");
        p.users.AppendUser(2, "bob");
        EditData(p.Make("C:\\Data")).SetUserAttr(0, 2, 1);
        FolderNode* deep = p.Make("C:\\Data\\A\\Deep");
        EditData(deep).SetUserAttr(1, 3, 3);
        EditData(deep).SetUserAttr(2, 2, 1);
        EditData(p.tree.InsertFileItem(p.Make("C:\\Data"), FolderInsertPos::AtLast(), "report.txt"))
            .SetUserAttr(1, 3, 1);
        FolderPwList& set = EditData(p.Make("C:\\Data\\Locked")).EnsurePwList();
        // Four slots with four different flag combinations, so that a slot swapped or a flag lost
        // on the way through the file shows up.
        set.SetPassword(0, u"one", FOLDER_PW_ANY_LOCAL_USER);
        set.SetPassword(1, u"two", FOLDER_PW_ANY_NETWORK_USER | FOLDER_PW_READ_ONLY);
        set.SetPassword(2, u"three", FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_NO_NOTIFY);
        set.SetPassword(3, u"four", FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_LOCK_ON_EXPLORER_CLOSE);
        EditData(p.Make("C:\\Data\\Locked")).SetLegacyLock(0xBEEF);
        p.tree.AddNetworkRoot("\\\\srv\\pub");
        EditData(p.Make("\\\\srv\\pub\\Docs")).SetUserAttr(2, 1, 3);
        p.filters.ResetToBuiltIn();
        // Row 0 is used next, so it must exist. A fatal assertion in a helper leaves only the
        // helper, not the test that called it.
        ASSERT_GT(p.filters.GetRowCount(), 0);
        p.filters.GetRowItemData(0)->SetUserAttr(1, 3, 0);
        // Appended after the built-in rows, so it is the last row and the only one with texts
        // chosen here.
        AppendFilter(p.filters, "Mine", "*.tmp", "a comment");
        p.trusted.m_programs = QStringList{"C:\\Tools\\a.exe"};
        p.trusted.m_trustedNotListed = 1;
        p.trusted.m_users = QStringList{"svc-backup"};
    }

    // The text ids of the messages in the order they were shown. Comparing the whole list also
    // proves that no further message came up.
    std::vector<int> Messages() const
    {
        std::vector<int> ids;
        for (const MsgRequest& r : m_msg.Requests())
            ids.push_back(r.textId);
        return ids;
    }

    // A file that can't be read comes back as an empty array, so a comparison fails plainly
    // instead of reading an empty optional.
    QByteArray File(const QString& path) const { return m_fs.ReadFile(path).value_or(QByteArray()); }

    // The saved file without its Password section (see StateText).
    QByteArray FileState(const QString& path) const
    {
        QByteArray text = File(path);
        const qsizetype begin = text.indexOf("<Password>");
        const qsizetype end = text.indexOf("</Password>");
        EXPECT_TRUE(begin >= 0 && end > begin);
        return text.remove(begin, end - begin);
    }

    MemWinFs m_fs;
    FakeDocHost m_host;
    FakeMsgService m_msg;
    // Built after m_msg and destroyed before it, so the installed service stays valid for as long
    // as it is in use.
    ScopedMsgService m_msgScope{&m_msg};
};

TEST_F(AdminDocTest, FullConfigurationSurvivesSaveAndOpen)
{
    Program a(m_fs, m_host, "master");
    FillFull(a);
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    // The folder items go into the file straight from the tree, as the
    // gathered tree writes them.
    EXPECT_EQ(FileState(kDocPath), a.StateText());

    // The file is the element schema: one root with the six sections.
    QVTree file;
    ASSERT_TRUE(ReadTreeFromBuffer(file, File(kDocPath)));
    ASSERT_EQ(file.Count(), 1);
    XmlTree* root = FindRootSection(file);
    ASSERT_NE(root, nullptr);
    // The order counts, not just the names: the loop compares by position.
    const char* order[] = {"Password", "UserList", "Folders", "Filters", "TrustedPrograms", "TrustedUsers"};
    ASSERT_EQ(root->Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(root->At(i)->Name(), QString::fromLatin1(order[i]));

    Program b(m_fs, m_host, "master");
    // The second program needs the first one's key to read the folder passwords. The record is
    // copied after the document was built but before it opens the file.
    b.record = a.record;
    ASSERT_TRUE(b.doc->OnOpenDocument(kDocPath));
    EXPECT_TRUE(m_msg.Requests().empty());
    EXPECT_FALSE(b.doc->IsModified());
    EXPECT_EQ(b.StateText(), a.StateText());
    // The working key is taken over only by a successful open; compare the test with another
    // master password, where it stays empty.
    EXPECT_EQ(b.working, a.record.m_kpwd);
    // The default entry, alice and bob.
    ASSERT_EQ(b.users.GetUserCount(), 3);
    EXPECT_EQ(b.users.GetUser(2)->m_name, "bob");
    EXPECT_EQ(b.trusted.m_programs, a.trusted.m_programs);
    EXPECT_EQ(b.trusted.m_trustedNotListed, 1);
    EXPECT_EQ(b.trusted.m_users, a.trusted.m_users);
    EXPECT_EQ(b.filters.GetRowCount(), a.filters.GetRowCount());
    const FolderPwList* set = b.Item("C:\\Data\\Locked")->Data().GetPwList();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 4u);
    EXPECT_EQ(set->GetEntry(2)->GetText(), u"three");
    EXPECT_EQ(set->GetEntry(1)->GetFlags(), FOLDER_PW_ANY_NETWORK_USER | FOLDER_PW_READ_ONLY);
    EXPECT_EQ(b.Item("C:\\Data\\Locked")->Data().GetLegacyLock(), 0xBEEFu);
}

TEST_F(AdminDocTest, ReadFiltersAreShownForTheCurrentUserAndTheFirstIsSelected)
{
    Program a(m_fs, m_host, "master");
    FillFull(a);
    // Row 1 gets a value for the default entry (id 0) alone, so what the current user sees there
    // can only be inherited.
    a.filters.GetRowItemData(1)->SetUserAttr(0, 2, 0);
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));

    Program b(m_fs, m_host, "master");
    b.record = a.record;
    // Both programs share one host, so the log is cleared to count only what the open reports.
    m_host.m_log.clear();
    ASSERT_TRUE(b.doc->OnOpenDocument(kDocPath));
    EXPECT_EQ(std::count(m_host.m_log.begin(), m_host.m_log.end(), "FilterRowsLoaded"), 1);
    // The test asks for no recalculation: opening must have worked out the effective value by
    // itself.
    EXPECT_EQ(b.filters.GetRowItemData(1)->GetEffectiveAccess(), 2); // the Default entry's value
}

TEST_F(AdminDocTest, EmptyConfigurationHasAllSixSections)
{
    Program a(m_fs, m_host, "");
    // The two trusted lists are emptied explicitly, so that no default names end up in the file.
    a.trusted.m_users.clear();
    a.trusted.m_programs.clear();
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    QVTree file;
    ASSERT_TRUE(ReadTreeFromBuffer(file, File(kDocPath)));
    XmlTree* root = FindRootSection(file);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->Count(), 6);
    // Position 4 in the fixed order of sections. An empty section is still written with its
    // attribute, but has no children at all.
    const XmlTreeItem* programs = root->At(4);
    EXPECT_EQ(programs->Name(), "TrustedPrograms");
    EXPECT_EQ(programs->GetAttr("TrustedNotListed"), "0");
    EXPECT_EQ(programs->SubTree(), nullptr);

    Program b(m_fs, m_host, "");
    EXPECT_TRUE(b.doc->OnOpenDocument(kDocPath));
}

TEST_F(AdminDocTest, BlockUnderAnotherMasterPasswordAnsweredNoLoadsWithoutTexts)
{
    // Here b does not copy a's record, so both the master password and the key differ from those
    // the file was written with.
    Program a(m_fs, m_host, "old master");
    FillFull(a);
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));

    FakeAdminPasswordService verifier;
    Program b(m_fs, m_host, "new master", nullptr, &verifier);
    // Has to be queued before the open, which asks the question while it runs.
    m_msg.QueueAnswer(IDNO);
    ASSERT_TRUE(b.doc->OnOpenDocument(kDocPath));
    EXPECT_EQ(Messages(), std::vector<int>{IDL_ASK_OTHER_MASTER_PASSWORD});
    const FolderPwList* set = b.Item("C:\\Data\\Locked")->Data().GetPwList();
    const FolderPwList* orig = a.Item("C:\\Data\\Locked")->Data().GetPwList();
    ASSERT_EQ(set->GetCount(), 4u);
    // The texts can't be read without the old key, but the hash and the flags must come through
    // unchanged, so that the four passwords are still there as entries.
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_TRUE(set->GetEntry(n)->GetText().isEmpty());
        EXPECT_EQ(set->GetEntry(n)->GetHash(), orig->GetEntry(n)->GetHash());
        EXPECT_EQ(set->GetEntry(n)->GetFlags(), orig->GetEntry(n)->GetFlags());
    }
    // The refused key is not adopted.
    EXPECT_TRUE(b.working.IsEmpty());
}

// About a thousand folder items whose names need every kind of escape, with
// and without per-user values: the first save has no earlier file to size
// its text by, the second has. Both must give the very bytes that the
// stored file holds (made by an earlier version of the writer).
TEST_F(AdminDocTest, LargeConfigurationSavesTheKnownBytes)
{
    // No folder passwords: their enciphered form differs from key to key.
    Program a(m_fs, m_host, "master");
    a.users.AppendUser(1, "alice");
    a.users.AppendUser(2, "bob & co");
    a.filters.ResetToBuiltIn();
    AppendFilter(a.filters, "Mine <1>", "*.tmp;*.\"x\"", "line one\nline two");
    a.trusted.m_programs = QStringList{"C:\\Tools\\a.exe"};
    a.trusted.m_users = QStringList{"svc-backup"};
    EditData(a.tree.InsertFileItem(a.Make("C:\\Data"), FolderInsertPos::AtLast(), "report.txt")).SetUserAttr(1, 3, 1);
    // Between them the names hold markup characters, an apostrophe, a percent sign, list
    // separators, a leading space, accented and Chinese letters, and a character outside the basic
    // plane that takes two UTF-16 units.
    const QString odd[] = {QStringLiteral("plain"),        QStringLiteral("a & b"),        QStringLiteral("caf\u00E9"),
                           QStringLiteral("\u6587\u4EF6"), QStringLiteral("\U0001F600 x"), QStringLiteral("it's 100%"),
                           QStringLiteral("[x]; y, z"),    QStringLiteral("#1 + =2"),      QStringLiteral(" lead"),
                           QStringLiteral("\u00DF\u0130")};
    // Counts the items from 0 to 999: n is 100t + 10m + l.
    int n = 0;
    for (int t = 0; t < 10; ++t) {
        for (int m = 0; m < 10; ++m) {
            for (int l = 0; l < 10; ++l, ++n) {
                // The first call fills %1 to %4 in one pass, so a percent sign within a name isn't
                // taken for a marker; the second fills %5. With t = 1, m = 2 and l = 3 the path is
                // "C:\Data\Top 1 a & b\Part 2\it's 100% 3".
                const QString path = QStringLiteral("C:\\Data\\Top %1 %2\\Part %3\\%4 %5")
                                         .arg(QString::number(t), odd[t], QString::number(m), odd[(l + m) % 10])
                                         .arg(l);
                m_fs.AddFolder(path);
                FolderNode* item = a.Make(path);
                ASSERT_NE(item, nullptr) << qPrintable(path);
                // Both values run through 1 to 3, the second one three times slower, so all nine
                // pairs occur. Item 5 gets 3 and 2.
                EditData(item).SetUserAttr(0, uint8_t(1 + n % 3), uint8_t(1 + (n / 3) % 3));
                // One item in ten, the one with l = 0, also gets values for users 1 and 2. Item 10
                // gives user 1 the pair 3 and 1.
                if (n % 10 == 0)
                    for (uint16_t u = 1; u <= 2; ++u)
                        EditData(item).SetUserAttr(u, uint8_t(1 + (n + u) % 3), uint8_t(1 + (n + 2 * u) % 3));
            }
        }
    }
    QFile fixture(QStringLiteral(QV_TEST_DATA "/save/saved-1k.QV"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    // Guards against an empty or cut-off fixture before anything is compared with it.
    ASSERT_GT(expected.size(), 60'000);

    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    // Compared inside EXPECT_TRUE, so a mismatch prints the label and not two texts of more than
    // 60,000 bytes.
    EXPECT_TRUE(FileState(kDocPath) == expected) << "first save";
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    EXPECT_TRUE(FileState(kDocPath) == expected) << "second save";
    // After the second save the backup holds what the first one wrote.
    EXPECT_TRUE(FileState(kBackupPath) == expected);
}

TEST_F(AdminDocTest, SavingKeepsThePreviousFileAsTheBackup)
{
    Program a(m_fs, m_host, "pw");
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    // The first save has no earlier file to keep, so it makes no backup.
    EXPECT_FALSE(m_fs.Exists(kBackupPath));
    const QByteArray first = File(kDocPath);

    a.users.AppendUser(1, "alice");
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    EXPECT_EQ(File(kBackupPath), first);
    const QByteArray second = File(kDocPath);
    EXPECT_NE(second, first);

    a.users.AppendUser(2, "bob");
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    EXPECT_EQ(File(kBackupPath), second) << "the older backup is replaced";
    // One build command per successful save, three in all; the failed save below must post none.
    EXPECT_EQ(m_host.m_postedCommands,
              (std::vector<int>{ID_BUILD_DATA_FILES, ID_BUILD_DATA_FILES, ID_BUILD_DATA_FILES}));
    EXPECT_EQ(m_host.m_docPath, kDocPath);
    // The dot in the folder name must not be taken for the start of an extension. A name without
    // an extension gets ".QV".
    EXPECT_EQ(CAdminDoc::GetBackupPath("C:\\x.y\\name"), "C:\\x.y\\name-prev.QV");
}

TEST_F(AdminDocTest, FailedSaveLeavesTheFilesAsTheyWere)
{
    Program a(m_fs, m_host, "pw");
    // Two saves with a change between them, so that the document and its backup both exist and
    // differ. Otherwise the checks below couldn't tell one file from the other.
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    a.users.AppendUser(1, "alice");
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    const QByteArray doc = File(kDocPath);
    const QByteArray backup = File(kBackupPath);

    a.users.AppendUser(2, "bob");
    a.doc->SetModifiedFlag(true);
    m_fs.FailNextWrite();
    m_host.m_postedCommands.clear();
    // The failure must leave both files, the modified flag and the command queue as they were, and
    // tell the user once, with the path.
    EXPECT_FALSE(a.doc->DoFileSave());
    EXPECT_EQ(File(kDocPath), doc);
    EXPECT_EQ(File(kBackupPath), backup);
    EXPECT_TRUE(a.doc->IsModified());
    EXPECT_TRUE(m_host.m_postedCommands.empty());
    ASSERT_EQ(Messages(), std::vector<int>{IDS_CANNOT_WRITE_FILE_PATH});
    EXPECT_EQ(m_msg.Requests()[0].args, QStringList{kDocPath});
    EXPECT_FALSE(LoadString(IDS_CANNOT_WRITE_FILE_PATH).isEmpty());

    // The previous configuration is still there to open.
    Program b(m_fs, m_host, "pw");
    b.record = a.record;
    ASSERT_TRUE(b.doc->OnOpenDocument(kDocPath));
    // The default entry and alice. Bob was only in a's memory when the write failed.
    ASSERT_EQ(b.users.GetUserCount(), 2);
    EXPECT_EQ(b.users.GetUser(1)->m_name, "alice");
}

TEST_F(AdminDocTest, DamagedDocumentFallsBackToTheBackup)
{
    Program a(m_fs, m_host, "pw");
    a.users.AppendUser(1, "alice");
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    const QByteArray good = File(kDocPath);

    // The damaged file applies a value to C:\Data and then fails.
    QVTree damaged;
    // Starts from the good file, so that the parts before the folders still read well and the
    // failure comes late.
    ASSERT_TRUE(ReadTreeFromBuffer(damaged, good));
    XmlTree* folders = FindFoldersSection(*FindRootSection(damaged));
    // The saved program had no folder items, so the section may have no subtree yet; it is then
    // made here.
    if (!folders)
        folders = &FindRootSection(damaged)->FindItem("Folders")->EnsureSubTree();
    XmlTree& drive = AddFolderItem(*folders, "C:", 3, "0,0")->EnsureSubTree();
    AddFolderItem(drive, "Data", 0, "3,3");
    AddFolderItem(drive, "Tools", 0, ""); // no attributes: malformed
    const QByteArray bad = WriteTreeToBuffer(damaged);

    // The answer and the state of the backup go in; whether the open succeeds and which messages
    // appear come out.
    struct Case {
        const char* what;
        int answer;
        bool backupGood;
        bool opens;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"no", IDNO, true, false, {IDL_LOAD_BACKUP}},
        {"yes, backup damaged too", IDYES, false, false, {IDL_LOAD_BACKUP, IDS_BACKUP_FAILED_KEPT}},
        {"yes", IDYES, true, true, {IDL_LOAD_BACKUP, IDL_BACKUP_RESTORED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are written anew for each case, since a restore in one case would otherwise
        // change the start of the next.
        m_fs.AddFile(kDocPath, bad);
        m_fs.AddFile(kBackupPath, c.backupGood ? good : bad);
        m_msg.Clear();
        // Queued after Clear, so that the answer belongs to this case alone.
        m_msg.QueueAnswer(c.answer);
        Program b(m_fs, m_host, "pw");
        b.record = a.record;
        EXPECT_EQ(b.doc->OnOpenDocument(kDocPath), c.opens);
        EXPECT_EQ(Messages(), c.messages);
        if (c.opens) {
            EXPECT_EQ(File(kDocPath), good) << "the backup is copied over the damaged file";
            EXPECT_TRUE(b.Item("C:\\Data")->Data().IsEmpty()) << "nothing of the damaged file stays";
            ASSERT_EQ(b.users.GetUserCount(), 2);
            EXPECT_EQ(b.StateText(), a.StateText());
        } else {
            // Without a restore the damaged document stays in place, byte for byte.
            EXPECT_EQ(File(kDocPath), bad);
        }
        if (!c.backupGood) {
            // The damaged backup is kept aside too, before a save replaces it.
            EXPECT_EQ(File(kBackupPath + ".corrupt"), bad);
            EXPECT_EQ(m_msg.Requests().back().args.value(2), kBackupPath + ".corrupt");
        }
    }
}

TEST_F(AdminDocTest, MissingDocumentOpensTheLegacyArchive)
{
    Program a(m_fs, m_host, "pw");
    // Must come before the archive is added below, because the same path is then opened again with
    // success.
    EXPECT_FALSE(a.doc->OnOpenDocument(kDocPath)) << "no document and no archive";

    QFile fixture(QStringLiteral(QV_TEST_DATA "/legacy/good-current.qva"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    m_fs.AddFile(kQvaPath, fixture.readAll());
    Program b(m_fs, m_host, "pw");
    // The state before the open is kept because a true result alone wouldn't prove that anything
    // was read.
    const QByteArray before = b.StateText();
    m_host.m_log.clear();
    ASSERT_TRUE(b.doc->OnOpenDocument(kDocPath));
    EXPECT_NE(b.StateText(), before) << "the archive was imported";
    EXPECT_EQ(std::count(m_host.m_log.begin(), m_host.m_log.end(), "FilterRowsLoaded"), 1);
    EXPECT_EQ(m_host.m_docPath, kDocPath);
    // The import changes the state in memory but writes no document. The host is nevertheless told
    // the document's path, not the archive's.
    EXPECT_FALSE(m_fs.Exists(kDocPath));

    // The next save writes the configuration document.
    b.doc->SetPathName(kDocPath);
    ASSERT_TRUE(b.doc->DoFileSave());
    EXPECT_TRUE(m_fs.FileExists(kDocPath));
}

TEST_F(AdminDocTest, OpenCountsAsModifiedWhenStoredItemsWereSkipped)
{
    Program a(m_fs, m_host, "pw");
    EditData(a.Make("C:\\Data\\Gone")).SetUserAttr(0, 3, 3);
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    // Removed after the save, so the file names a folder that the file system no longer has. The
    // service below has one answer ready for it.
    m_fs.RemoveFolder("C:\\Data\\Gone");

    ScriptedMissingItems missing;
    missing.m_answers = {ScriptedMissingItems::Skip()};
    Program b(m_fs, m_host, "pw", &missing);
    b.record = a.record;
    ASSERT_TRUE(b.doc->OnOpenDocument(kDocPath));
    EXPECT_EQ(missing.m_questions.size(), 1u);
    // The loaded state now lacks an item that the file still holds, so it counts as changed. The
    // host's own mark must be back to false when the open returns.
    EXPECT_TRUE(b.doc->IsModified());
    EXPECT_FALSE(m_host.m_markModifiedOnLoad);
}

TEST_F(AdminDocTest, ReadOnlyDocumentAsksForAnotherName)
{
    Program a(m_fs, m_host, "pw");
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    a.doc->SetPathName(kDocPath);
    // Set after the first save, which creates the file. The next save must notice the attribute
    // and ask for a name instead of trying to write and failing.
    m_fs.SetReadOnly(kDocPath, true);
    m_host.m_saveAsName = "C:\\Data\\copy.QV";
    m_host.m_log.clear();
    ASSERT_TRUE(a.doc->DoFileSave());
    EXPECT_EQ(m_host.m_log, std::vector<QString>{"PromptSaveAsName"});
    EXPECT_TRUE(m_fs.FileExists("C:\\Data\\copy.QV"));
    // The document moves to the new name, so later saves go there, and the host learns of it as
    // well.
    EXPECT_EQ(a.doc->GetPathName(), "C:\\Data\\copy.QV");
    EXPECT_EQ(m_host.m_docPath, "C:\\Data\\copy.QV");
}

TEST_F(AdminDocTest, ApplyChangesPumpsAndAppliesOnlyWhileProtected)
{
    Program a(m_fs, m_host, "pw");
    a.doc->SetModifiedFlag(true);
    ASSERT_EQ(RunCommand(*a.doc, ID_FILE_SAVE), CmdResult::Ran);
    // With protection off there is no waiting and no applying, only the save and its build
    // command.
    EXPECT_TRUE(m_host.m_log.empty());
    EXPECT_EQ(m_host.m_postedCommands, std::vector<int>{ID_BUILD_DATA_FILES});
    // The document had no name, so the default path became its own.
    EXPECT_EQ(a.doc->GetPathName(), kDocPath);
    EXPECT_FALSE(a.doc->IsModified());

    // Protected, and the file cannot be written: still waits and applies.
    m_host.m_protectionOn = true;
    m_fs.FailNextWrite();
    a.doc->OnFileSave();
    std::vector<QString> expected;
    // Five rounds of sleeping and pumping, half a second in all, and only then the protection is
    // applied.
    for (int i = 0; i < 5; ++i) {
        expected.push_back("Sleep(100)");
        expected.push_back("Pump");
    }
    expected.push_back("ApplyProtection");
    EXPECT_EQ(m_host.m_log, expected);
    // Still the one command from the first run: the failed save posted no build.
    EXPECT_EQ(m_host.m_postedCommands.size(), 1u);
}

TEST_F(AdminDocTest, ApplyAndSaveAsSaveOnlyWhatTheViewsLetThrough)
{
    Program a(m_fs, m_host, "pw");
    a.doc->SetModifiedFlag(true);
    m_host.m_saveAsName = "C:\\Data\\copy.QV";
    ASSERT_FALSE(m_fs.FileExists(kDocPath));
    // The host now refuses the check before saving. Both commands still count as run, but they
    // write no file, post nothing and leave the modified flag set.
    m_host.m_validateBeforeSave = false;
    for (int id : {ID_FILE_SAVE, ID_FILE_SAVE_AS})
        ASSERT_EQ(RunCommand(*a.doc, id), CmdResult::Ran);
    EXPECT_FALSE(m_fs.FileExists(kDocPath));
    EXPECT_FALSE(m_fs.FileExists("C:\\Data\\copy.QV"));
    EXPECT_TRUE(m_host.m_postedCommands.empty());
    EXPECT_TRUE(a.doc->IsModified());

    m_host.m_validateBeforeSave = true;
    for (int id : {ID_FILE_SAVE, ID_FILE_SAVE_AS})
        ASSERT_EQ(RunCommand(*a.doc, id), CmdResult::Ran);
    EXPECT_TRUE(m_fs.FileExists(kDocPath));
    EXPECT_TRUE(m_fs.FileExists("C:\\Data\\copy.QV"));
    // One build for each of the two saves.
    EXPECT_EQ(m_host.m_postedCommands, (std::vector<int>{ID_BUILD_DATA_FILES, ID_BUILD_DATA_FILES}));
}

TEST_F(AdminDocTest, ClosingPausesSavesAndChecksInOrder)
{
    struct Case {
        const char* what;
        // The first three steer the host and the file system; the last is what CanCloseFrame
        // should return.
        bool failWrite, beforeExit, decide, result;
        std::vector<QString> log;
    };
    // The logs show where the save happens: after the second idle loop, since a failed save ends
    // there, and before the third. Each later refusal cuts the sequence at its own step, so
    // PrepareClose is reached only when all agree.
    const Case cases[] = {
        {"all agree",
         false,
         true,
         true,
         true,
         {"SetProtection(0)", "RunIdleLoop", "RunIdleLoop", "RunIdleLoop", "BeforeExitCheck", "RunIdleLoop",
          "DecideProtectionOnExit", "RunIdleLoop", "PrepareClose"}},
        {"save fails", true, true, true, false, {"SetProtection(0)", "RunIdleLoop", "RunIdleLoop"}},
        {"exit check refuses",
         false,
         false,
         true,
         false,
         {"SetProtection(0)", "RunIdleLoop", "RunIdleLoop", "RunIdleLoop", "BeforeExitCheck"}},
        {"protection decision refuses",
         false,
         true,
         false,
         false,
         {"SetProtection(0)", "RunIdleLoop", "RunIdleLoop", "RunIdleLoop", "BeforeExitCheck", "RunIdleLoop",
          "DecideProtectionOnExit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program a(m_fs, m_host, "pw");
        a.doc->SetModifiedFlag(true);
        m_host.m_log.clear();
        m_host.m_beforeExit = c.beforeExit;
        m_host.m_decideOnExit = c.decide;
        if (c.failWrite)
            m_fs.FailNextWrite();
        EXPECT_EQ(a.doc->CanCloseFrame(nullptr), c.result);
        EXPECT_EQ(m_host.m_log, c.log);
        // The save isn't undone when a later step refuses to close: the file is there in every
        // case but the one with the failed write.
        EXPECT_EQ(m_fs.FileExists(kDocPath), !c.failWrite);
        // Removes the file so that the next case again begins without one.
        m_fs.DeleteFile(kDocPath, true);
    }
}

TEST_F(AdminDocTest, SaveModifiedNeverAsks)
{
    Program a(m_fs, m_host, "pw");
    EXPECT_TRUE(a.doc->SaveModified());
    EXPECT_FALSE(m_fs.Exists(kDocPath)) << "nothing to save";

    a.doc->SetModifiedFlag(true);
    // The skip holds for one call: SaveModified returns true, resets the flag and writes nothing.
    // The document stays modified, so the next call does save.
    a.doc->m_bSkipNextSave = true;
    EXPECT_TRUE(a.doc->SaveModified());
    EXPECT_FALSE(a.doc->m_bSkipNextSave);
    EXPECT_FALSE(m_fs.Exists(kDocPath)) << "skipped once";

    EXPECT_TRUE(a.doc->SaveModified());
    EXPECT_TRUE(m_fs.FileExists(kDocPath));
    EXPECT_FALSE(a.doc->IsModified());
    EXPECT_TRUE(m_msg.Requests().empty());
}

TEST_F(AdminDocTest, NewDocumentIsTheBuiltInStateAndModified)
{
    Program a(m_fs, m_host, "pw");
    FillFull(a);
    int changes = 0;
    // Set after the filling, so only what OnNewDocument does is counted. The change to modified
    // must be reported once, not once per holder that is reset.
    a.doc->SetModifiedChangedCallback([&](bool) { ++changes; });
    ASSERT_TRUE(a.doc->OnNewDocument());
    EXPECT_TRUE(a.doc->IsModified());
    EXPECT_EQ(changes, 1);
    // Only the default entry is left.
    EXPECT_EQ(a.users.GetUserCount(), 1);
    EXPECT_EQ(a.filters.GetRowCount(), int(a.filters.BuiltInList().size()));
    EXPECT_EQ(a.Item("C:\\Data\\Locked"), nullptr);
    EXPECT_EQ(a.trusted.m_users, GetDefaultTrustedUsersList());

    // A fresh CCmdUI is used for each query, so a text left from an earlier one can't pass for the
    // answer.
    CCmdUI pane(ID_MODIFIED_PANE);
    pane.DoUpdate(a.doc.get(), false);
    EXPECT_EQ(pane.Text(), " *");
    a.doc->SetModifiedFlag(false);
    CCmdUI clean(ID_MODIFIED_PANE);
    clean.DoUpdate(a.doc.get(), false);
    EXPECT_EQ(clean.Text(), "");
    m_host.m_accountName = "Admin";
    CCmdUI user(IDS_USER_PANE);
    user.DoUpdate(a.doc.get(), false);
    EXPECT_EQ(user.Text(), "Admin");
}

TEST_F(AdminDocTest, RefreshAllKeepsSettingsAndTellsTheViews)
{
    Program a(m_fs, m_host, "pw");
    FillFull(a);
    // Added after the filling, so the log holds the events of the refresh and not those of
    // building the tree.
    a.tree.AddObserver(&m_host);
    const QByteArray before = a.StateText();
    a.doc->OnRefreshAll();
    EXPECT_EQ(a.StateText(), before);
    // The views hear of the reload around the reset, inside the build's
    // suspension; the filters were read again: the first is selected.
    EXPECT_EQ(m_host.m_log, (std::vector<QString>{"SetBuildSuspended(1)", "BeginRefresh", "FilterRowsLoaded",
                                                  "EndRefresh", "SetBuildSuspended(0)"}));
    // The node is looked up again because the refresh resets the tree; pointers from before it
    // must not be used. The password text must survive the gathering and reading back.
    EXPECT_EQ(a.Item("C:\\Data\\Locked")->Data().GetPwList()->GetEntry(3)->GetText(), u"four");
    a.tree.RemoveObserver(&m_host);
}

// A document whose gathering fails after it has gathered everything.
class FailingGatherDoc : public CAdminDoc {
public:
    using CAdminDoc::CAdminDoc;
    // The tree is filled completely, yet the result is false. A refresh that looked at the tree
    // and ignored the result would go on to reset everything.
    bool GatherToTree(QVTree& tree) override
    {
        CAdminDoc::GatherToTree(tree);
        return false;
    }
};

TEST_F(AdminDocTest, RefreshAllWithAFailedGatherChangesNothing)
{
    Program a(m_fs, m_host, "pw");
    FillFull(a);
    const QByteArray before = a.StateText();
    // The addresses are kept because equal contents wouldn't show whether the tree had been reset
    // and rebuilt.
    FolderNode* root = a.tree.GetRootItem();
    const FolderNode* locked = a.Item("C:\\Data\\Locked");
    const int rows = a.filters.GetRowCount();
    a.tree.AddObserver(&m_host);
    // The first document is released so that the failing one alone works on these holders.
    a.doc.reset();
    FailingGatherDoc doc(a.settings.Holders(a.record), DocServices{m_fs, a.options, &m_host});
    m_msg.Clear();
    m_host.m_log.clear();

    doc.OnRefreshAll();

    EXPECT_EQ(a.tree.GetRootItem(), root) << "the tree was not reset";
    EXPECT_EQ(a.Item("C:\\Data\\Locked"), locked);
    EXPECT_EQ(a.filters.GetRowCount(), rows);
    EXPECT_EQ(Messages(), std::vector<int>{IDS_REFRESH_FAILED});
    // The build is suspended and resumed even on failure, with no refresh events between, since
    // the views have nothing to reload.
    EXPECT_EQ(m_host.m_log, (std::vector<QString>{"SetBuildSuspended(1)", "SetBuildSuspended(0)"}));
    a.tree.RemoveObserver(&m_host);
    // StateText goes through a.doc, so an ordinary document is needed again for the final
    // comparison.
    a.doc = std::make_unique<CAdminDoc>(a.settings.Holders(a.record), DocServices{m_fs, a.options, &m_host});
    EXPECT_EQ(a.StateText(), before);
}

TEST_F(AdminDocTest, DeleteDocumentFilesKeepsTheBackup)
{
    Program a(m_fs, m_host, "pw");
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    // The second save is what creates the backup that must survive the deletion.
    ASSERT_TRUE(a.doc->OnSaveDocument(kDocPath));
    m_fs.AddFile(kQvaPath, "old");
    a.doc->SetModifiedFlag(true);
    a.doc->DeleteDocumentFiles();
    EXPECT_FALSE(m_fs.Exists(kDocPath));
    EXPECT_FALSE(m_fs.Exists(kQvaPath));
    EXPECT_TRUE(m_fs.Exists(kBackupPath));
    // The flag was set on purpose before the deletion; with the document and the archive gone, the
    // state counts as unmodified.
    EXPECT_FALSE(a.doc->IsModified());
    EXPECT_EQ(CAdminDoc::Instance(), a.doc.get());
}

} // namespace
