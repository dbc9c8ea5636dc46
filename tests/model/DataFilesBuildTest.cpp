// The rule-file build in an in-memory working folder: which files appear and
// go, the stale-file rebuild, and what write failures leave behind.
#include "RuleFixture.h"

#include "model/DataFilesBuild.h"
#include "model/QvpFile.h"
#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "support/FakeMsgService.h"
#include "support/FolderTreeTestAccess.h"

#include <gtest/gtest.h>

using rulefixture::Config;

namespace {

// The folder the rule files are built in. The document lies in another folder, so it never shows
// up in the listings of Files.
const QString kWork = QStringLiteral("C:\\Work");
const QString kDoc = QStringLiteral("C:\\Docs\\config.QV");

// Stands in for the program around the build. It records what the build reports and asks for, so a
// test can check both the content and the order of the calls.
class FakeHost : public DataFilesHost {
public:
    QString GetUnlockExe() override { return QStringLiteral("C:\\Q\\QvUnlock.exe"); }
    // Succeeds on every call and notes the operation and the folder as they were passed, for
    // example "1 C:\NET".
    bool DoUnlockExe(const void*, const QString& folder, const QString&, int op) override
    {
        m_unlockCalls << QString::number(op) + u' ' + folder;
        return true;
    }
    bool IsBuildSuspended() const override { return m_suspended; }
    void SetStatusTextById(int id) override { m_status << QString::number(id); }
    void SetStatusText(const QString& text) override { m_status << text; }
    void AnnounceWorkingFolder(const QString& folder) override { m_announced << folder; }

    bool m_suspended = false;
    QStringList m_unlockCalls;
    QStringList m_status;
    QStringList m_announced;
};

// A configuration with everything a build needs. The declaration order matters: the host and the
// message service exist before m_build is made with the host, and m_scope puts the fake service in
// force for the life of the set-up, so messages are answered from its queue.
struct BuildSetup : Config {
    FakeHost m_host;
    FakeMsgService m_msg;
    ScopedMsgService m_scope{&m_msg};
    DataFilesBuild m_build{m_fs, *m_tree, m_filters, m_trusted, m_users, m_services, m_host};

    BuildSetup()
    {
        // Removes a list that an earlier set-up may have left under this key, so each test starts
        // from the same state.
        RegKey::DeleteKey(QString::fromLatin1(UNLOCK_LIST_KEY));
        m_fs.AddFolder(kWork);
        m_fs.AddFile(kDoc, "<Quorvanta/>");
        m_build.SetWorkingFolder(kWork);
        // Without a document path the build stops with NoDocument.
        m_build.SetDocumentPath(kDoc);
    }
    // Lists the names in the working folder, sorted without regard to case so that the expected
    // lists don't depend on the order of enumeration: Default.QVD, keep.txt, OFFICE.clerk.QVD,
    // Qvanta.QVP.
    QStringList Files() const
    {
        QStringList names;
        m_fs.ForEachEntry(kWork, [&names](const QString&, const WinFindData& e) {
            names << e.cFileName;
            return true;
        });
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    // A missing file reads as empty bytes, so a test that expects content fails on its comparison
    // or parse and not on an empty optional.
    QByteArray Read(const QString& name) const { return m_fs.ReadFile(kWork + u'\\' + name).value_or(QByteArray()); }
    // The text ids of the messages shown so far, oldest first; asking twice after a retry gives
    // the same id twice.
    std::vector<int> MsgIds() const
    {
        std::vector<int> ids;
        for (const MsgRequest& r : m_msg.Requests())
            ids.push_back(r.textId);
        return ids;
    }
};

// A user gets a file when a folder or filter holds a value for him. Building for all users also
// removes rule files that belong to nobody with values, even with KeepOthers.
TEST(BuildDataFiles, WritesDefaultAndUsersWithValuesAndRemovesTheRest)
{
    BuildSetup s;
    s.m_users.AppendUser(1, QStringLiteral("OFFICE\\clerk"));
    s.m_users.AppendUser(2, QStringLiteral("bob"));
    FolderNode* shared = s.Add(s.Drive(), QStringLiteral("Shared"));
    // The clerk has his own access but no visibility, and Default has a visibility but no access.
    // A 0 leaves the value to Default, so the clerk's effective pair is 3 from himself and 2 from
    // Default, as checked at the end.
    EditData(shared).SetUserAttr(1, 3, 0);
    EditData(shared).SetUserAttr(0, 0, 2);
    // A lock for any network user must lead to both a record in the password file and a call to
    // unlock the folder.
    Config::Lock(s.Add(s.Drive(), QStringLiteral("Net")), {FOLDER_PW_ANY_NETWORK_USER});
    // Three files with different fates: bob has no values, so his goes; stray.qvd matches no user
    // and goes too, despite its lower-case extension; keep.txt is no rule file and stays.
    s.m_fs.AddFile(kWork + QStringLiteral("\\bob.QVD"), "old");
    s.m_fs.AddFile(kWork + QStringLiteral("\\stray.qvd"), "old");
    s.m_fs.AddFile(kWork + QStringLiteral("\\keep.txt"), "other");
    s.m_users.SetCurrentUser(1);
    // Fills the tree's cached pairs for user 1. The build works out pairs for other users as well,
    // and the last checks show that these stay as they are here.
    s.m_tree->ComputeEffectiveAttributes(nullptr, 1, 1, 1);

    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::KeepOthers, 0), DataFilesResult::Done);
    EXPECT_EQ(s.Files(), (QStringList{QStringLiteral("Default.QVD"), QStringLiteral("keep.txt"),
                                      QStringLiteral("OFFICE.clerk.QVD"), QStringLiteral("Qvanta.QVP")}));
    for (const QString& name : {QStringLiteral("Default.QVD"), QStringLiteral("OFFICE.clerk.QVD")}) {
        QString error;
        EXPECT_TRUE(ReadRuleFile(s.Read(name), &error)) << name.toStdString() << ": " << error.toStdString();
    }
    const auto clerk = ReadRuleFile(s.Read(QStringLiteral("OFFICE.clerk.QVD")));
    ASSERT_TRUE(clerk && clerk->m_tree);
    EXPECT_FALSE(clerk->m_trustedNotListed); // section 3 only in Default.QVD
    const auto records = ReadFolderPasswordFile(s.Read(QStringLiteral("Qvanta.QVP")));
    ASSERT_TRUE(records);
    // Only Net is locked, so one record is expected. The assert guards the access to element 0
    // below.
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0].m_path, QStringLiteral("C:\\Net"));
    EXPECT_EQ(s.m_host.m_announced, QStringList{kWork});
    EXPECT_EQ(s.m_host.m_unlockCalls, QStringList{QStringLiteral("1 C:\\NET")});
    // A text while the build runs, then an empty one to clear it.
    EXPECT_EQ(s.m_host.m_status, (QStringList{QStringLiteral("2006"), QString()}));
    // The current user's values are still in the tree.
    EXPECT_EQ(shared->Data().GetEffectiveAccess(), 3);
    EXPECT_EQ(shared->Data().GetEffectiveVisibility(), 2);
    EXPECT_TRUE(s.m_msg.Requests().empty());
}

// The ids 7 and 3 have gaps and are not in rising order, so a build that took an id for a position
// in the list would miss a file.
TEST(BuildDataFiles, UsersGetTheirFileWhateverTheirIds)
{
    BuildSetup s;
    s.m_users.AppendUser(7, QStringLiteral("seven"));
    s.m_users.AppendUser(3, QStringLiteral("three"));
    EditData(s.Add(s.Drive(), QStringLiteral("x"))).SetUserAttr(7, 2, 0);
    // The filter holds the only value of user three, which shows that a filter value alone is
    // enough for a file and that the filter is written into it.
    s.AddFilter(FilterTexts{}, 3, 3);
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    EXPECT_EQ(s.Files(), (QStringList{QStringLiteral("Default.QVD"), QStringLiteral("Qvanta.QVP"),
                                      QStringLiteral("seven.QVD"), QStringLiteral("three.QVD")}));
    const auto three = ReadRuleFile(s.Read(QStringLiteral("three.QVD")));
    ASSERT_TRUE(three);
    EXPECT_EQ(three->m_filters.size(), 1u);
}

// The file name comes from the user name. One backslash, between domain and user, becomes a dot; a
// second one, or any other character or device name that Windows gives a special meaning, makes
// the name unusable.
TEST(BuildDataFiles, FileNamesOfUsers)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("OFFICE\\clerk"), QStringLiteral("OFFICE.clerk.QVD")},
        {QStringLiteral("bob"), QStringLiteral("bob.QVD")},
        {QStringLiteral("..\\up"), QStringLiteral("...up.QVD")}, // one name, still inside the folder
        {QStringLiteral("a\\b\\c"), QString()},
        {QStringLiteral("x/y"), QString()},
        {QStringLiteral("C:evil"), QString()},
        {QStringLiteral("a*"), QString()},
        {QStringLiteral("NUL"), QString()},
        {QStringLiteral("com1.x"), QString()},
        {QStringLiteral("line\nbreak"), QString()},
        {QString(), QString()},
    };
    // No name at all is compared as an empty text, so an unusable name must give an empty optional
    // in this table.
    for (const auto& [user, file] : cases)
        EXPECT_EQ(DataFilesBuild::DataFileName(user).value_or(QString()), file) << user.toStdString();
}

// File names are checked for all users before the first write, so a refused build leaves the
// folder and the unlock list as they were.
TEST(BuildDataFiles, UnusableOrSharedNamesStopTheBuildBeforeAnyWrite)
{
    // The second name would take the file of Default. The third pair gives the same file once the
    // backslash is a dot and case is ignored. The last name has 261 characters and is too long.
    const std::pair<QStringList, int> cases[] = {
        {{QStringLiteral("a\\b\\c")}, IDS_BAD_DATA_FILE_NAME},
        {{QStringLiteral("Default")}, IDS_SAME_DATA_FILE_NAME},
        {{QStringLiteral("OFFICE\\clerk"), QStringLiteral("office.CLERK")}, IDS_SAME_DATA_FILE_NAME},
        {{QStringLiteral("x") + QString(260, u'y')}, IDS_BAD_DATA_FILE_NAME},
    };
    for (const auto& [names, message] : cases) {
        BuildSetup s;
        s.m_fs.AddFile(kWork + QStringLiteral("\\Default.QVD"), "old");
        FolderNode* item = s.Add(s.Drive(), QStringLiteral("x"));
        // With a locked folder in the tree, a build that went on too far would show up as an
        // unlock call.
        Config::Lock(item, {FOLDER_PW_ANY_NETWORK_USER});
        for (int i = 0; i < names.size(); ++i) {
            s.m_users.AppendUser(uint16_t(i + 1), names[i]);
            // Each user needs a value here, because a user without one gets no file and so can't
            // clash.
            EditData(item).SetUserAttr(uint16_t(i + 1), 2, 0);
        }
        EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
                  DataFilesResult::Refused)
            << names.join(',').toStdString();
        EXPECT_EQ(s.MsgIds(), std::vector<int>{message});
        EXPECT_EQ(s.Files(), QStringList{QStringLiteral("Default.QVD")});
        EXPECT_EQ(s.Read(QStringLiteral("Default.QVD")), QByteArray("old"));
        EXPECT_TRUE(s.m_host.m_unlockCalls.isEmpty()) << "the list in force stays";
    }
    // A user without values whose name is another's file name never removes it.
    BuildSetup s;
    // Both names lead to OFFICE.clerk.QVD. The build is still allowed, because the second user has
    // no values and needs no file.
    s.m_users.AppendUser(1, QStringLiteral("OFFICE\\clerk"));
    s.m_users.AppendUser(2, QStringLiteral("OFFICE.clerk"));
    EditData(s.Add(s.Drive(), QStringLiteral("x"))).SetUserAttr(1, 2, 0);
    ASSERT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    // A build for the second user alone would remove his file, as he has no values. Since that
    // name is in use by the first user, the file must stay.
    const std::vector<uint16_t> only2{2};
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::GivenUsers, DataFilesWipe::KeepOthers, 0, &only2),
              DataFilesResult::Done);
    EXPECT_TRUE(s.Files().contains(QStringLiteral("OFFICE.clerk.QVD")));
}

// Each of the 400 folders has a name of more than 200 characters and a value for Default, so the
// names alone come to over 80,000 characters in one section.
TEST(BuildDataFiles, DataTooLargeIsRefusedWithAMessage)
{
    BuildSetup s;
    for (int i = 0; i < 400; ++i)
        s.m_tree->SetUserAttr(
            s.m_tree->InsertFolderItem(s.Drive(), FolderInsertPos::AtLast(), QString::number(i) + QString(200, u'x')),
            0, 2, 0);
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Refused);
    EXPECT_EQ(s.MsgIds(), std::vector<int>{IDS_DATA_TOO_LARGE});
    // The second argument of the message names the section that is too large.
    EXPECT_EQ(s.m_msg.Requests()[0].args.value(1), RuleSectionName(1));
    EXPECT_TRUE(s.Files().isEmpty());
}

// Old files are removed only after all new ones are written. A build cancelled halfway may have
// replaced some files, but it has deleted none and left none half written.
TEST(BuildDataFiles, WriteFailuresRetryOrLeaveTheOldSetWhole)
{
    BuildSetup s;
    s.m_users.AppendUser(1, QStringLiteral("ann"));
    s.m_users.AppendUser(2, QStringLiteral("bob"));
    FolderNode* item = s.Add(s.Drive(), QStringLiteral("x"));
    EditData(item).SetUserAttr(1, 2, 0);
    EditData(item).SetUserAttr(2, 3, 0);
    ASSERT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    const QByteArray oldBob = s.Read(QStringLiteral("bob.QVD"));

    // Retry once: everything is written.
    s.m_fs.FailNextWrite(1);
    // Answers are queued beforehand, because the build asks for them while it runs. One failure
    // and one retry give a single message and a complete build.
    s.m_msg.QueueAnswer(IDRETRY);
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    EXPECT_EQ(s.MsgIds(), std::vector<int>{IDS_CANNOT_WRITE_FILE_PATH});
    EXPECT_EQ(s.m_msg.Requests()[0].style, 0x15u);

    // Bob loses his values, and the second file cannot be written: cancel.
    s.m_msg.Clear();
    // Both values at 0 mean bob has none left, so a build that ran to its end would remove his
    // file.
    EditData(item).SetUserAttr(2, 0, 0);
    EditData(item).SetUserAttr(1, 3, 0);
    s.m_fs.FailNextWrite(2); // Default.QVD is written, ann.QVD fails twice
    s.m_msg.QueueAnswer(IDRETRY);
    s.m_msg.QueueAnswer(IDCANCEL);
    // Drops what the earlier builds recorded, so that the check below is about the cancelled build
    // alone.
    s.m_host.m_announced.clear();
    s.m_host.m_unlockCalls.clear();
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::WriteCancelled);
    EXPECT_EQ(s.MsgIds(), (std::vector<int>{IDS_CANNOT_WRITE_FILE_PATH, IDS_CANNOT_WRITE_FILE_PATH}));
    EXPECT_EQ(s.Files(), (QStringList{QStringLiteral("ann.QVD"), QStringLiteral("bob.QVD"),
                                      QStringLiteral("Default.QVD"), QStringLiteral("Qvanta.QVP")}));
    EXPECT_EQ(s.Read(QStringLiteral("bob.QVD")), oldBob) << "not removed after a cancel";
    // Every rule file must still parse, whether it was replaced before the cancel or kept from the
    // earlier build.
    for (const QString& f : s.Files()) {
        if (f.endsWith(QLatin1String(".QVD"))) {
            EXPECT_TRUE(ReadRuleFile(s.Read(f))) << f.toStdString();
        }
    }
    // The folder is announced only after a build that got through its writes.
    EXPECT_TRUE(s.m_host.m_announced.isEmpty());
}

// The password file can also be written by itself. Its failures use a different message from those
// of the rule files.
TEST(BuildDataFiles, PasswordFileWriteFailure)
{
    BuildSetup s;
    ASSERT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    const QByteArray before = s.Read(QStringLiteral("Qvanta.QVP"));
    // With no locked folder the file is 20 bytes long; a single lock adds 676.
    ASSERT_EQ(before.size(), 20);
    Config::Lock(s.Add(s.Drive(), QStringLiteral("L")), {1});
    s.m_fs.FailNextWrite(2); // the QVP write after Default.QVD, then its retry
    s.m_msg.QueueAnswer(IDRETRY);
    s.m_msg.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(s.m_build.WriteFolderPasswordFile());
    EXPECT_EQ(s.MsgIds(), (std::vector<int>{IDS_CANNOT_WRITE_FILE, IDS_CANNOT_WRITE_FILE}));
    EXPECT_EQ(s.Read(QStringLiteral("Qvanta.QVP")), before) << "the old file stays whole";
    // Both planned failures have been used up, so the same call now succeeds and the file grows to
    // 696 bytes.
    EXPECT_TRUE(s.m_build.WriteFolderPasswordFile());
    EXPECT_EQ(s.Read(QStringLiteral("Qvanta.QVP")).size(), 20 + 676);
}

// The rule files are written before the password file, so this failure has a result of its own:
// Default.QVD is new and readable although the build did not finish.
TEST(BuildDataFiles, FailedPasswordFileIsReported)
{
    BuildSetup s;
    Config::Lock(s.Add(s.Drive(), QStringLiteral("L")), {1});
    // A folder of that name stands in the way, so the write fails every time and not just for a
    // planned number of attempts.
    s.m_fs.AddFolder(kWork + QStringLiteral("\\Qvanta.QVP")); // the file cannot be written
    s.m_msg.QueueAnswer(IDCANCEL);
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::PasswordFileFailed);
    EXPECT_EQ(s.MsgIds(), std::vector<int>{IDS_CANNOT_WRITE_FILE});
    EXPECT_TRUE(ReadRuleFile(s.Read(QStringLiteral("Default.QVD"))));
}

// Counts every notice of the holders.
struct AnyNotice : FolderTreeObserver, FilterListObserver {
    // All notices add to one counter, since the test asks only whether there were any at all.
    void BeginReset() override { ++count; }
    void BeginInsertItems(FolderNode*, int, int) override { ++count; }
    void BeginRemoveItems(FolderNode*, int, int) override { ++count; }
    void BeginReorderChildren(FolderNode*) override { ++count; }
    void ItemChanged(FolderNode*) override { ++count; }
    void SubtreeChanged(FolderNode*) override { ++count; }
    void BeginInsertRows(int, int) override { ++count; }
    void BeginRemoveRows(int, int) override { ++count; }
    void BeginMoveRow(int, int) override { ++count; }
    void RowsChanged(int, int) override { ++count; }
    int count = 0;
};

// The build needs pairs for users other than the current one, but views that watch the tree and
// the filters must not notice: no notice is sent, and no cached pair is different afterwards.
TEST(BuildDataFiles, BuildSendsNoNoticeAndLeavesEveryCachedPair)
{
    BuildSetup s;
    s.m_users.AppendUser(1, QStringLiteral("ann"));
    s.m_users.AppendUser(2, QStringLiteral("bob"));
    FolderNode* a = s.Add(s.Drive(), QStringLiteral("A"));
    s.m_tree->SetUserAttr(a, 1, 3, 3);
    s.m_tree->SetUserAttr(s.Add(a, QStringLiteral("B")), 2, 2, 0);
    FilterTexts texts;
    texts[FC_Name] = QStringLiteral("f");
    texts[FC_ApplyToFiles] = QStringLiteral("*.x");
    s.AddFilter(texts, 2, 2);
    s.m_users.SetCurrentUser(1);
    // Puts the caches of the tree and of the filter rows in a known state, both for user 1.
    s.m_tree->ComputeEffectiveAttributes(nullptr, 1, 1, 1);
    s.m_filters.RefreshAllRows(1);
    // Collects the cached pairs of every folder, using a stack in place of recursion, and then
    // those of the filter rows. The order is the same each time as long as the tree keeps its
    // shape, so two results can be compared directly.
    auto pairs = [&s] {
        std::vector<AttrPair> out;
        std::vector<const FolderNode*> stack{s.m_tree->GetRootItem()};
        while (!stack.empty()) {
            const FolderNode* n = stack.back();
            stack.pop_back();
            out.push_back({n->Data().GetEffectiveAccess(), n->Data().GetEffectiveVisibility()});
            for (const FolderNode* c : n->Children())
                stack.push_back(c);
        }
        for (int i = 0; i < s.m_filters.GetRowCount(); ++i)
            out.push_back({s.m_filters.GetRowItemData(i)->GetEffectiveAccess(),
                           s.m_filters.GetRowItemData(i)->GetEffectiveVisibility()});
        return out;
    };
    const std::vector<AttrPair> before = pairs();
    // The observers are added only now, so the changes made during the set-up are not counted.
    AnyNotice notices;
    s.m_tree->AddObserver(&notices);
    s.m_filters.AddObserver(&notices);

    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    // Shows that values of another user really were worked out, which makes the checks on the
    // unchanged caches meaningful.
    EXPECT_TRUE(s.Files().contains(QStringLiteral("bob.QVD")));
    EXPECT_EQ(notices.count, 0);
    EXPECT_EQ(pairs(), before);
    EXPECT_EQ(s.m_tree->ComputedUser(), 1);
    // Must happen before the end of the test: notices is destroyed before s, and the holders would
    // be left with a pointer to it.
    s.m_tree->RemoveObserver(&notices);
    s.m_filters.RemoveObserver(&notices);
}

// The working folder is checked or created before anything else is done, so a cancel here leaves
// no status text and no unlock call.
TEST(BuildDataFiles, WorkingFolderRetryAndCancel)
{
    BuildSetup s;
    s.m_build.SetWorkingFolder(QStringLiteral("Q:\\Work")); // no drive Q:
    // The retry fails again because the drive is still missing, which gives the second message;
    // the cancel then ends the build.
    s.m_msg.QueueAnswer(IDRETRY);
    s.m_msg.QueueAnswer(IDCANCEL);
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::FolderCancelled);
    EXPECT_EQ(s.MsgIds(), (std::vector<int>{IDS_CANNOT_CREATE_WORKING_FOLDER, IDS_CANNOT_CREATE_WORKING_FOLDER}));
    EXPECT_TRUE(s.m_host.m_status.isEmpty());
    EXPECT_TRUE(s.m_host.m_unlockCalls.isEmpty());
    // A missing folder that can be made is made.
    s.m_build.SetWorkingFolder(QStringLiteral("C:\\New\\Work"));
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    // Neither New nor Work existed, so both levels had to be created.
    EXPECT_TRUE(s.m_fs.FileExists(QStringLiteral("C:\\New\\Work\\Default.QVD")));
    // Without a document, or while suspended, nothing happens.
    s.m_build.SetDocumentPath(QString());
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::NoDocument);
    // The document path is still empty here, yet the result is Suspended, so that check comes
    // before the one for the document.
    s.m_host.m_suspended = true;
    EXPECT_EQ(s.m_build.BuildDataFiles(DataFilesScope::GivenUsers, DataFilesWipe::KeepOthers, 0),
              DataFilesResult::Suspended);
}

// A rule file is out of date when it is missing or older than the document. Only such files are
// written again, and a user without values still gets none.
TEST(BuildDataFiles, StaleFilesAreRebuiltByFileTime)
{
    BuildSetup s;
    // The clock reads this variable by reference, so raising it changes the time that later writes
    // receive.
    FileTime now = 1000;
    s.m_fs.SetClock([&now] { return now; });
    s.m_users.AppendUser(1, QStringLiteral("ann"));
    s.m_users.AppendUser(2, QStringLiteral("bob")); // no values: never has a file
    EditData(s.Add(s.Drive(), QStringLiteral("x"))).SetUserAttr(1, 2, 0);
    // The document is older than the files about to be written at 1000, so they count as up to
    // date.
    s.m_fs.SetFileTimes(kDoc, 900);
    ASSERT_EQ(s.m_build.BuildDataFiles(DataFilesScope::AllUsers, DataFilesWipe::RemoveOthers, 0),
              DataFilesResult::Done);
    // A missing file gives 0, which none of the expected times equals.
    auto time = [&s](const char* name) { return s.m_fs.GetTime(kWork + u'\\' + QLatin1String(name)).value_or(0); };
    ASSERT_EQ(time("ann.QVD"), 1000u);

    // Nothing is older than the document: only bob (no file) is looked at,
    // and no file is written.
    now = 2000;
    // True also when there was nothing to do. A file written again would now carry the time 2000.
    EXPECT_TRUE(s.m_build.RebuildOutdatedDataFiles());
    EXPECT_EQ(time("Default.QVD"), 1000u);
    EXPECT_EQ(time("ann.QVD"), 1000u);

    // The document is newer than ann's file and Default.QVD is missing.
    s.m_fs.SetFileTimes(kDoc, 1500);
    // The file is first made newer than the document and then deleted, so its absence and not its
    // age must bring it back.
    s.m_fs.SetFileTimes(kWork + QStringLiteral("\\Default.QVD"), 1600);
    s.m_fs.DeleteFile(kWork + QStringLiteral("\\Default.QVD"));
    // While the document is modified nothing is rebuilt.
    bool pumped = false;
    // The first argument says whether the document has unsaved changes. If so, the check returns
    // true at once, without calling the given function.
    EXPECT_TRUE(s.m_build.BeforeExitCheck(true, [&pumped] { pumped = true; }));
    EXPECT_FALSE(pumped);
    EXPECT_EQ(time("ann.QVD"), 1000u);
    // Now ann.QVD, at 1000, is older than the document at 1500, and Default.QVD is missing. Both
    // are written at 2000, and the given function is called along the way.
    EXPECT_TRUE(s.m_build.BeforeExitCheck(false, [&pumped] { pumped = true; }));
    EXPECT_TRUE(pumped);
    EXPECT_EQ(time("ann.QVD"), 2000u);
    EXPECT_EQ(time("Default.QVD"), 2000u);
    EXPECT_FALSE(s.m_fs.Exists(kWork + QStringLiteral("\\bob.QVD")));
    EXPECT_TRUE(s.m_msg.Requests().empty());

    // A document whose time cannot be read rebuilds nothing.
    s.m_build.SetDocumentPath(QStringLiteral("C:\\Docs\\missing.QV"));
    // Deleted so that there would be something to rebuild if the document's time could be read.
    s.m_fs.DeleteFile(kWork + QStringLiteral("\\ann.QVD"));
    EXPECT_TRUE(s.m_build.RebuildOutdatedDataFiles());
    EXPECT_FALSE(s.m_fs.Exists(kWork + QStringLiteral("\\ann.QVD")));
}

} // namespace
