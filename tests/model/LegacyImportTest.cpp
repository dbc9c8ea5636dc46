// Import of the legacy binary document, with fixtures built by the test-only
// archive writer.
#include "model/LegacyImport.h"
#include "ArchiveWriter.h"
#include "model/ArchiveException.h"
#include "model/CAdminDoc.h"
#include "model/ConfigSections.h"
#include "model/FilterList.h"
#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "model/FoldersSection.h"
#include "model/MasterPassword.h"
#include "model/MissingItemService.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/AppOpts.h"
#include "platform/Crypto.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"
#include "support/FakeMsgService.h"
#include "support/ScriptedMissingItems.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

namespace {

// Builds legacy archives in memory with LegacyWriter, imports them into the fixture's holders and
// checks what arrives there. An archive of the current format runs in a fixed order: header,
// users, a frame block, the folder section with its tree, filters and a second frame block. Import
// goes through the public entry point and reports success and an error text, while ImportCause
// calls the reader directly to see which exception it throws. Holders and importer last for a
// whole test, so a second import in the same test meets what the first one left. Paths are looked
// up in an in-memory file system, and questions about missing items get scripted answers.
const QString kProgramFolder = QStringLiteral("C:\\Quorvanta");

// The scripted answers of the missing-item question, except that a question
// nobody scripted fails the test; records every question.
class FakeMissingItems : public ScriptedMissingItems {
public:
    // Records the question before looking for an answer, so the count in m_asked includes
    // unexpected ones. Answers are used from the front, one per question; with none left the test
    // is marked failed and Skip lets the import run to its end.
    FindFolderAnswer AskMissingItem(const QString& path, bool isFile) override
    {
        m_asked.push_back({path, isFile});
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected question about " << path.toStdString();
            return Skip();
        }
        FindFolderAnswer a = m_answers.front();
        m_answers.pop_front();
        return a;
    }

    std::vector<std::pair<QString, bool>> m_asked;
};

class RecordingHost : public FolderTreeHost {
public:
    // Keeps the last value the importer reported, so a test can compare it with the importer's own
    // MarkedModified.
    void SetMarkModifiedOnLoad(bool on) override { m_markModified = on; }
    bool m_markModified = false;
};

// Names of the children of an item, in tree order.
QStringList ChildNames(const FolderNode* item)
{
    QStringList out;
    for (const FolderNode* c : item->Children())
        out.append(c->Data().GetName());
    return out;
}

// The common setting for the import tests: one importer with its holders, file system and scripted
// services. Member order matters, because the tree, the targets and the services are initialized
// from members declared above them.
class LegacyImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTextTokenMode(true);
        m_fs.CreateStandardLayout();
        m_fs.AddFolder(kProgramFolder);
        // The tests treat C:\Data, C:\Data\Sub, C:\Moved and the files below as existing. Names
        // such as Gone, Old1 or lost.txt are not added, so they lead to the missing-item question.
        m_fs.AddFolder(QStringLiteral("C:\\Data\\Sub"));
        m_fs.AddFolder(QStringLiteral("C:\\Moved"));
        m_fs.AddFile(QStringLiteral("C:\\Data\\kept.txt"));
        m_fs.AddFile(QStringLiteral("C:\\Moved\\a.txt"));
        m_fs.AddFile(QStringLiteral("C:\\Moved\\b.txt"));
        m_fs.AddFile(QStringLiteral("C:\\Windows\\System32\\notepad.exe"));
        m_fs.AddFile(QStringLiteral("C:\\Windows\\System32\\svchost.exe")); // a default trusted program
        // BuildBuiltInList needs this source; the test of version 0x0401 calls it after its
        // import.
        m_filters.SetBuiltInSource(&m_fs, kProgramFolder);
    }
    void TearDown() override { SetTextTokenMode(false); }

    // Returns false for a failed import and leaves the reason in error when the caller passes one.
    bool Import(const QByteArray& bytes, QString* error = nullptr)
    {
        return ImportLegacyBytes(bytes, m_importer, m_targets, m_services, error);
    }
    // The cause of a failed import, none when it succeeded.
    CArchiveException::Cause ImportCause(const QByteArray& bytes)
    {
        // Calls Serialize itself, without ImportLegacyBytes around it, because the exception with
        // its cause has to reach the test.
        try {
            ArchiveReader ar(bytes);
            m_importer.Serialize(ar, m_targets, m_services);
        } catch (const CArchiveException& e) {
            // A badIndex error may come without a message; the other causes must bring one.
            EXPECT_FALSE(e.m_message.isEmpty() && e.m_cause != CArchiveException::badIndex);
            return e.m_cause;
        }
        return CArchiveException::none;
    }
    FolderNode* Item(const QString& path) { return m_tree.FindItemByPath(path, false); }
    AttrPair Pair(const QString& path, uint16_t user)
    {
        FolderNode* item = Item(path);
        EXPECT_NE(item, nullptr) << path.toStdString();
        // A missing item fails the test but still returns a zero pair, so the checks after it can
        // run.
        return item ? item->Data().GetUserAttr(user) : AttrPair{};
    }

    // A small archive of the current format around one tree level.
    static QByteArray Archive(const std::vector<LegacyEntry>& level, uint16_t version = 0x410)
    {
        LegacyWriter w(version);
        w.Header().Users({});
        // Frame blocks and filters are written from version 0x409 on. The writer has to follow the
        // same limit as the reader, or the reader would take the next section's bytes for a block.
        if (version >= 0x409)
            w.Reserved("frame1");
        // The folder section's leading data comes directly before the tree; the root here gets an
        // empty record.
        w.FolderStart().Tree({}, level);
        if (version >= 0x409) {
            w.Filters({});
            w.Reserved("frame2");
        }
        return w.Data();
    }

    MemWinFs m_fs;
    RecordingHost m_host;
    FolderTree m_tree{m_fs, &m_host};
    UserList m_users;
    FilterList m_filters;
    TrustedLists m_trusted;
    FakeMissingItems m_missing;
    FakeMsgService m_msgs;
    // The importer is not handed a message service. This object routes its messages to m_msgs
    // while the fixture lives, which is how the header test can read them.
    ScopedMsgService m_msgScope{&m_msgs};
    LegacyImporter m_importer;
    // Refers to the holders above, so the tests read the imported values from m_users, m_tree,
    // m_filters and m_trusted.
    LegacyImportTargets m_targets{m_users, m_tree, m_filters, m_trusted};
    LegacyImportServices m_services{m_fs, m_missing, &m_host};
};

// ---- header

struct TagCase {
    const char* tag;
    // Passed to ReadQvaHeader as the Windows family, so both families can be tested on one
    // machine.
    bool winNT;
    bool accepted;
    const char* message; // argument of string 7049, or null for no message
    // Expected m_oldTag after an accepted header: 1 for the tag "Quorvanta", 0 for the two family
    // tags.
    uint32_t oldTag;
};

// Each family accepts its own tag and refuses the other's with a message, while "Quorvanta" passes
// on both. "qvnt" shows that case matters; like the empty tag it is refused without a message.
TEST_F(LegacyImport, TagsByWindowsFamily)
{
    const std::vector<TagCase> cases = {
        {"QVNT", true, true, nullptr, 0},          {"QV9X", false, true, nullptr, 0},
        {"QV9X", true, false, "Me, 98, or 95", 0}, {"QVNT", false, false, "XP and later", 0},
        {"Quorvanta", true, true, nullptr, 1},     {"Quorvanta", false, true, nullptr, 1},
        {"qvnt", true, false, nullptr, 0},         {"", true, false, nullptr, 0},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        m_msgs.Clear();
        LegacyWriter w(0x410);
        w.Header(QString::fromLatin1(c.tag), "hdr");
        // Reads just the header, so no users or tree need to follow it in the bytes.
        ArchiveReader ar(w.Data());
        QVA_Header header;
        header.m_oldTag = 1; // left over from an earlier import
        CArchiveException::Cause cause = CArchiveException::none;
        try {
            m_importer.ReadQvaHeader(ar, header, c.winNT);
        } catch (const CArchiveException& e) {
            cause = e.m_cause;
        }
        // A tag of the other family and an unknown tag end in the same cause; what differs is the
        // message.
        EXPECT_EQ(cause, c.accepted ? CArchiveException::none : CArchiveException::badIndex);
        if (c.accepted) {
            EXPECT_EQ(header.m_version, 0x410);
            // The field started at 1, so the 0 expected for a family tag proves that the reader
            // clears it.
            EXPECT_EQ(header.m_oldTag, c.oldTag);
            EXPECT_EQ(header.m_reserved, QByteArray("hdr"));
        }
        if (c.message) {
            ASSERT_EQ(m_msgs.Requests().size(), 1u);
            const MsgRequest& r = m_msgs.Requests()[0];
            EXPECT_EQ(r.textId, IDS_QVA_OTHER_WINDOWS);
            EXPECT_EQ(r.style, 0x10u);
            EXPECT_EQ(r.owner, nullptr);
            EXPECT_EQ(r.args, QStringList{QString::fromLatin1(c.message)});
        } else {
            EXPECT_TRUE(m_msgs.Requests().empty());
        }
    }
}

// ---- whole archives

TEST_F(LegacyImport, CurrentFormatFillsEveryHolder)
{
    // Gives the parts different values, so that a value landing in the wrong holder or field shows
    // up. Each user has a name, an id and option values, and the second argument of Users is the
    // Default entry's option block.
    LegacyWriter w(0x410);
    w.Header(QStringLiteral("QVNT"), "header");
    w.Users({{"alice", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {QString::fromUtf8("J\xC3\xBCrgen"), 2, {}}},
            {11, 12, 13, 14});
    w.Reserved("frame1");
    // Mode 2 takes the programs from the archive. The 1 after the list is the flag that ends up in
    // m_trustedNotListed.
    w.FolderStart(2, {"notepad", "missingtool", "D:\\Tools\\x.exe"}, 1, 0, "opaque");
    // A record holds access, visibility, the user pairs as id, access and visibility, the lock
    // value and two opaque blocks. The root's own record comes first, then the level below it.
    w.Tree({1, 1, {}, 0, "rootblob", {}}, {
                                              {
                                                  "C:",
                                                  false,
                                                  {},
                                                  {
                                                      // Matched to C:\Data without regard to case.
                                                      {"dATA",
                                                       false,
                                                       {2, 3, {{1, 3, 0}, {2, 0, 2}}, 0x1234, "blob", "abc"},
                                                       {{"Sub", false, {0, 3}}, {"kept.txt", true, {3, 0}}}},
                                                  },
                                              },
                                          });
    w.Filters(
        {{"Media", {"*.mp3", "", "", "", "", "", "songs"}, {3, 0, {{2, 2, 0}}, 0, "fb", "f2"}}, {"Empty", {}, {}}});
    w.Reserved("frame2");

    QString error;
    ASSERT_TRUE(Import(w.Data(), &error)) << error.toStdString();
    EXPECT_TRUE(m_missing.m_asked.empty()); // everything exists
    EXPECT_FALSE(m_importer.MarkedModified());

    // Users in id order with their option blocks.
    ASSERT_EQ(m_users.GetUserCount(), 3);
    EXPECT_EQ(m_users.GetUser(1)->m_name, "alice");
    EXPECT_EQ(m_users.GetUser(2)->m_name, QString::fromUtf8("J\xC3\xBCrgen"));
    EXPECT_EQ(m_users.GetUser(2)->Id(), 2);
    // The tenth and last of alice's values, which shows that the whole block was read.
    EXPECT_EQ(m_users.GetUser(1)->m_options.m_values[9], 10);
    EXPECT_EQ(m_users.GetUser(0)->m_options.m_values[0], 11);

    // Trusted programs: a bare name only when the System folder has it.
    EXPECT_EQ(m_trusted.m_programs, QStringList({"C:\\Windows\\System32\\notepad.exe", "D:\\Tools\\x.exe"}));
    EXPECT_EQ(m_trusted.m_trustedNotListed, 1);

    // Tree values.
    EXPECT_EQ(Pair("C:\\Data", 0), (AttrPair{2, 3}));
    EXPECT_EQ(Pair("C:\\Data", 1), (AttrPair{3, 0}));
    EXPECT_EQ(Pair("C:\\Data", 2), (AttrPair{0, 2}));
    EXPECT_EQ(Pair("C:\\Data\\Sub", 0), (AttrPair{0, 3}));
    FolderNode* data = Item("C:\\Data");
    EXPECT_EQ(data->Data().GetReserved(), QByteArray("blob"));
    // This block has a fixed size: the three bytes "abc" are filled up with zeros to eight.
    EXPECT_EQ(data->Data().GetFolderReserved(), QByteArray("abc\0\0\0\0\0", 8));
    // The lock value became a one-entry password set.
    EXPECT_EQ(data->Data().GetLegacyLock(), 0x1234u);
    ASSERT_TRUE(data->Data().HasPasswords());
    EXPECT_EQ(data->Data().GetPwList()->GetCount(), 1u);
    // The round-trip test below expects the same lock value to give FOLDER_PW_ANY_LOCAL_USER, so
    // both describe one flag.
    EXPECT_EQ(data->Data().GetPwList()->GetEntry(0)->GetFlags(), 1u);
    // An existing file is inserted as the last child, without a question.
    ASSERT_FALSE(data->Children().Empty());
    // The position matters: kept.txt comes after the subfolder, at index ChildCount() - 1.
    FolderNode* file = data->Child(data->ChildCount() - 1);
    EXPECT_EQ(file->Data().GetName(), "kept.txt");
    EXPECT_TRUE(file->Data().IsFile());
    EXPECT_EQ(file->Data().GetUserAttr(0), (AttrPair{3, 0}));
    EXPECT_EQ(m_tree.GetRootItem()->Data().GetUserAttr(0), (AttrPair{1, 1}));
    EXPECT_EQ(m_tree.GetRootItem()->Data().GetReserved(), QByteArray("rootblob"));
    // Effective pairs computed for user 0.
    EXPECT_EQ(Item("C:\\Data\\Sub")->Data().GetEffectiveAccess(), 2);
    EXPECT_EQ(Item("C:\\Data\\Sub")->Data().GetEffectiveVisibility(), 3);

    // Filters replace the rows, in order.
    ASSERT_EQ(m_filters.GetRowCount(), 2);
    EXPECT_EQ((*m_filters.GetRowTexts(0))[FC_Name], "Media");
    EXPECT_EQ((*m_filters.GetRowTexts(0))[FC_ApplyToFiles], "*.mp3");
    EXPECT_EQ((*m_filters.GetRowTexts(0))[FC_Comment], "songs");
    FilterItemData* f = m_filters.GetRowItemData(0);
    EXPECT_EQ(f->GetUserAttr(0), (AttrPair{3, 0}));
    // The archive's {2, 2, 0} reads as user 2, access 2, visibility 0.
    EXPECT_EQ(f->GetUserAttr(2), (AttrPair{2, 0}));
    EXPECT_EQ(f->GetReserved(), QByteArray("fb"));
    EXPECT_EQ(f->GetFilterReserved(), QByteArray("f2"));

    // The opaque blocks are not interpreted; the importer keeps their bytes unchanged for its
    // callers.
    EXPECT_EQ(m_importer.Header().m_reserved, QByteArray("header"));
    EXPECT_EQ(m_importer.FrameBlock1(), QByteArray("frame1"));
    EXPECT_EQ(m_importer.FrameBlock2(), QByteArray("frame2"));
    EXPECT_EQ(m_importer.OpaqueTreeBytes(), QByteArray("opaque"));
}

TEST_F(LegacyImport, Version0401HasNoExtensions)
{
    // In this version an option block has four values, the Default entry has none, and the archive
    // ends after the tree. Reading any later section would run past the end and fail with
    // endOfFile.
    LegacyWriter w(0x0401);
    w.Header();
    w.Users({{"bob", 1, {7, 8, 9, 10}}});
    w.FolderStart(0, {}, 0, /*rootLock*/ 77);
    w.Tree({0, 2}, {{"C:", false, {}, {{"Data", false, {3, 3, {{1, 1, 1}}}}}}});
    // No filters and no frame blocks follow.
    ASSERT_EQ(ImportCause(w.Data()), CArchiveException::none);

    EXPECT_EQ(m_importer.Header().m_version, 0x0401);
    EXPECT_EQ(m_users.GetUserCount(), 2);
    EXPECT_EQ(m_users.GetUser(1)->m_options.m_values[3], 10);
    EXPECT_EQ(m_users.GetUser(0)->m_options.m_values[0], 0); // no Default options before 0x402
    EXPECT_EQ(Pair("C:\\Data", 0), (AttrPair{3, 3}));
    EXPECT_EQ(Pair("C:\\Data", 1), (AttrPair{1, 1}));
    // The root's lock comes from the folder section's leading data here, not from the root's tree
    // record.
    EXPECT_EQ(m_tree.GetRootItem()->Data().GetLegacyLock(), 77u);
    EXPECT_TRUE(m_importer.FrameBlock1().isEmpty());
    // The built-in filters, without values.
    m_filters.BuildBuiltInList();
    // Guards the next two checks: two empty lists would compare equal, and row 0 must exist before
    // it is read.
    ASSERT_GT(m_filters.GetRowCount(), 0);
    EXPECT_EQ(m_filters.GetRowCount(), int(m_filters.BuiltInList().size()));
    EXPECT_TRUE(m_filters.GetRowItemData(0)->IsEmpty());
}

// The archive carries option values for both users and the Default entry, yet under the old tag
// each of them must come back as a fresh UserOptions. Names and ids are still read, so the count
// is 3.
TEST_F(LegacyImport, OldTagClearsEveryOptionBlock)
{
    LegacyWriter w(0x409);
    w.Header(QStringLiteral("Quorvanta"));
    w.Users({{"a", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, {"b", 2, {4, 4, 4, 4}}}, {5, 5, 5, 5, 5});
    w.Reserved({});
    w.FolderStart().NoTree();
    w.Filters({}).Reserved({});
    // The second pass imports into holders that are already full. A count of 3 again, not 5, shows
    // that the user list is reset first.
    for (bool winNT : {true, false}) {
        // For a full import the Windows family is taken from the services, not from a parameter as
        // in ReadQvaHeader.
        m_services.m_winNT = winNT;
        ASSERT_TRUE(Import(w.Data()));
        EXPECT_EQ(m_importer.Header().m_oldTag, 1u);
        ASSERT_EQ(m_users.GetUserCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(m_users.GetUser(i)->m_options.m_values, UserOptions{}.m_values) << i;
    }
}

TEST_F(LegacyImport, UserIdOutOfSequenceKeepsTheRecordsReadSoFar)
{
    LegacyWriter w(0x410);
    // Ids must run 1, 2, 3 and so on. The second record has 3 where 2 is due and stops the import,
    // leaving the Default entry and "first".
    w.Header().Users({{"first", 1, {}}, {"second", 3, {}}});
    EXPECT_EQ(ImportCause(w.Data()), CArchiveException::badIndex);
    ASSERT_EQ(m_users.GetUserCount(), 2);
    EXPECT_EQ(m_users.GetUser(1)->m_name, "first");
}

TEST_F(LegacyImport, ColonMarkerLeavesTheTreeAsReset)
{
    // Serves as the yardstick: a tree that was reset and not imported into, with the trusted
    // programs that the reset fills in.
    FolderTree fresh(m_fs);
    TrustedLists freshTrusted;
    fresh.ResetTree(&freshTrusted);

    LegacyWriter w(0x410);
    w.Header().Users({}).Reserved({});
    w.FolderStart().NoTree();
    w.Filters({}).Reserved({});
    ASSERT_TRUE(Import(w.Data()));
    EXPECT_EQ(ChildNames(m_tree.GetRootItem()), ChildNames(fresh.GetRootItem()));
    EXPECT_EQ(ChildNames(Item("C:")), ChildNames(fresh.FindItemByPath("C:", false)));
    // Equal child names would not reveal leftover values, so the root's data is checked as well.
    EXPECT_TRUE(m_tree.GetRootItem()->Data().IsEmpty());
    EXPECT_EQ(m_trusted.m_programs, freshTrusted.m_programs);
}

// Mode 0 gives the default programs, mode 1 an empty list and mode 2 the programs named in the
// archive. E:\a.exe does not exist in the file system and is kept all the same.
TEST_F(LegacyImport, ProgramModes)
{
    TrustedLists defaults;
    defaults.ResetTrustedProgramsToDefaults(m_fs);
    // With no defaults present, modes 0 and 1 would expect the same empty list and the test could
    // not tell them apart.
    ASSERT_FALSE(defaults.m_programs.isEmpty());
    struct Case {
        int mode;
        QStringList expected;
    };
    for (const Case& c : std::vector<Case>{{0, defaults.m_programs}, {1, {}}, {2, {"E:\\a.exe"}}}) {
        SCOPED_TRACE(c.mode);
        // Set to 1 in each round, so the 0 afterwards must come from the import.
        m_trusted.m_trustedNotListed = 1;
        LegacyWriter w(0x410);
        w.Header().Users({}).Reserved({});
        w.FolderStart(c.mode, {"E:\\a.exe"}, 0).NoTree();
        w.Filters({}).Reserved({});
        ASSERT_TRUE(Import(w.Data()));
        EXPECT_EQ(m_trusted.m_programs, c.expected);
        EXPECT_EQ(m_trusted.m_trustedNotListed, 0);
    }
}

// ---- the missing-item procedure

TEST_F(LegacyImport, TwoMissingFilesRelocatedOrKept)
{
    // zz-b stands before zz-a, against name order, so the results show whether an item was placed
    // by name or by archive position.
    const std::vector<LegacyEntry> level = {
        {"C:", false, {}, {{"Data", false, {}, {{"zz-b.txt", true, {2, 0}}, {"zz-a.txt", true, {3, 0}}}}}}};

    // Relocated: in name order among the new folder's files.
    m_missing.m_answers = {FakeMissingItems::Relocate("C:\\Moved\\b.txt"),
                           FakeMissingItems::Relocate("C:\\Moved\\a.txt")};
    ASSERT_TRUE(Import(Archive(level)));
    ASSERT_EQ(m_missing.m_asked.size(), 2u);
    // The question carries the full path the item would have had, with true for a file.
    EXPECT_EQ(m_missing.m_asked[0], (std::pair<QString, bool>{"C:\\Data\\zz-b.txt", true}));
    EXPECT_EQ(m_missing.m_asked[1], (std::pair<QString, bool>{"C:\\Data\\zz-a.txt", true}));
    // b.txt is read first but ends up second, since relocated files are sorted in by name. The
    // values stay with their files: 2 on b.txt and 3 on a.txt.
    EXPECT_EQ(ChildNames(Item("C:\\Moved")), QStringList({"a.txt", "b.txt"}));
    EXPECT_EQ(Pair("C:\\Moved\\a.txt", 0), (AttrPair{3, 0}));
    EXPECT_EQ(Pair("C:\\Moved\\b.txt", 0), (AttrPair{2, 0}));
    // Relocating makes the holders differ from the archive, so the importer marks the document
    // modified and tells the host too.
    EXPECT_TRUE(m_importer.MarkedModified());
    EXPECT_TRUE(m_host.m_markModified);

    // Kept: the last children of their folder, in archive order.
    m_missing.m_asked.clear();
    m_missing.m_answers = {FakeMissingItems::Keep(), FakeMissingItems::Keep()};
    ASSERT_TRUE(Import(Archive(level)));
    EXPECT_EQ(m_missing.m_asked.size(), 2u);
    const QStringList names = ChildNames(Item("C:\\Data"));
    ASSERT_GE(names.size(), 2);
    EXPECT_EQ(names.mid(names.size() - 2), QStringList({"zz-b.txt", "zz-a.txt"}));
    // Keeping changes nothing, and the mark from the first import must be gone, so it is set anew
    // for each import.
    EXPECT_FALSE(m_importer.MarkedModified());
}

TEST_F(LegacyImport, LevelBelowASkippedFolderIsReadAndDropped)
{
    // One scripted answer is enough: a question about x, deeper or y would fail the test. Their
    // records still have to be read to the end of the level, or Data would be parsed from the
    // wrong position.
    m_missing.m_answers = {FakeMissingItems::Skip()};
    ASSERT_TRUE(Import(
        Archive({{"C:",
                  false,
                  {},
                  {
                      {"Gone", false, {3, 3}, {{"x", false, {3, 3}, {{"deeper", true, {2, 2}}}}, {"y", true, {1, 1}}}},
                      {"Data", false, {2, 2}},
                  }}})));
    ASSERT_EQ(m_missing.m_asked.size(), 1u); // nothing below Gone is asked about
    EXPECT_EQ(Item("C:\\Gone"), nullptr);
    // The archive stayed in step: the sibling after the dropped level applies.
    EXPECT_EQ(Pair("C:\\Data", 0), (AttrPair{2, 2}));
    // Dropping an item counts as a change, just as relocating one does.
    EXPECT_TRUE(m_importer.MarkedModified());
    EXPECT_TRUE(m_host.m_markModified);
}

TEST_F(LegacyImport, KeepAllLastsForLaterImports)
{
    const auto archive = [](const char* name) {
        return Archive({{"C:", false, {}, {{QString::fromLatin1(name), false, {3, 1}}}}});
    };
    // The single answer is used up by Old1. Old2 is missing as well and must be kept without a
    // question, because the importer remembers keep-all between imports.
    m_missing.m_answers = {FakeMissingItems::KeepAll()};
    ASSERT_TRUE(Import(archive("Old1")));
    ASSERT_TRUE(Import(archive("Old2")));
    EXPECT_EQ(m_missing.m_asked.size(), 1u);
    EXPECT_TRUE(m_importer.KeepAll());
    EXPECT_EQ(Pair("C:\\Old2", 0), (AttrPair{3, 1}));
}

TEST_F(LegacyImport, SkipAllNeverDropsAnExistingItem)
{
    // The answer given for Gone1 also settles Gone2 and lost.txt. Data and kept.txt exist, so they
    // are applied, although they come later in the archive.
    m_missing.m_answers = {FakeMissingItems::SkipAll()};
    ASSERT_TRUE(Import(Archive({{"C:",
                                 false,
                                 {},
                                 {{"Gone1", false, {3, 3}},
                                  {"Gone2", false, {3, 3}},
                                  {"Data", false, {}, {{"kept.txt", true, {3, 0}}, {"lost.txt", true, {3, 0}}}}}}})));
    EXPECT_EQ(m_missing.m_asked.size(), 1u);
    EXPECT_EQ(Item("C:\\Gone2"), nullptr);
    EXPECT_EQ(ChildNames(Item("C:\\Data")).filter("txt"), QStringList({"kept.txt"}));
    EXPECT_EQ(Pair("C:\\Data\\kept.txt", 0), (AttrPair{3, 0}));
    // Skip-all lasts for one import only.
    EXPECT_FALSE(m_importer.KeepAll());
    // A new answer is needed here: Gone3 is asked about again, which brings the count to 2.
    m_missing.m_answers = {FakeMissingItems::Skip()};
    ASSERT_TRUE(Import(Archive({{"C:", false, {}, {{"Gone3", false, {}}}}})));
    EXPECT_EQ(m_missing.m_asked.size(), 2u);
}

TEST_F(LegacyImport, RelocationToAMissingPathAsksAgain)
{
    // The first target does not exist, so the importer asks once more, now naming C:\Nowhere in
    // place of the original path. The second target exists and is accepted.
    m_missing.m_answers = {FakeMissingItems::Relocate("C:\\Nowhere"), FakeMissingItems::Relocate("C:\\Moved")};
    ASSERT_TRUE(Import(Archive({{"C:", false, {}, {{"Old", false, {2, 0}, {{"a.txt", true, {3, 3}}}}}}})));
    ASSERT_EQ(m_missing.m_asked.size(), 2u);
    EXPECT_EQ(m_missing.m_asked[1].first, "C:\\Nowhere");
    // The relocated folder's level is read below its new item, where the
    // file exists.
    EXPECT_EQ(Pair("C:\\Moved", 0), (AttrPair{2, 0}));
    EXPECT_EQ(Pair("C:\\Moved\\a.txt", 0), (AttrPair{3, 3}));
    EXPECT_EQ(Item("C:\\Old"), nullptr);
    EXPECT_TRUE(m_importer.MarkedModified());
}

// ---- saved as a configuration document

// The imported holders, saved in the configuration's text form and loaded
// into fresh holders, come back the same. (The folder tree's values join this
// once the Folders section is there.)
// Every item that carries a value, in tree order: its path, item flags,
// attribute text, legacy lock value and password entries.
void CollectTreeValues(const FolderTree& tree, const FolderNode* item, QStringList& out)
{
    // Goes depth first, an item before its children, so two trees with the same items and order
    // give the same lines.
    for (const FolderNode* c : item->Children()) {
        const FolderItemData& d = c->Data();
        // A lock or a password set counts as a value even when the item has no pairs, as on
        // C:\Moved in the round-trip test.
        if (!d.IsEmpty() || d.HasPasswords() || d.GetLegacyLock() != 0) {
            QString line = QStringLiteral("%1 flags=%2 attr=%3 legacy=%4")
                               .arg(tree.BuildItemFullPath(c))
                               .arg(d.GetFlags())
                               .arg(d.FormatAttrText())
                               .arg(d.GetLegacyLock());
            if (const FolderPwList* set = d.GetPwList())
                for (uint32_t n = 0; n < set->GetCount(); ++n) {
                    const FolderPwEntry* e = set->GetEntry(n);
                    // The hash bytes are turned into hex text so that a difference can be read in
                    // the failure output.
                    const QByteArray hash(reinterpret_cast<const char*>(e->GetHash().data()), int(e->GetHash().size()));
                    line += QStringLiteral(" pw%1=%2/%3/%4")
                                .arg(n)
                                .arg(e->GetFlags())
                                .arg(QString::fromLatin1(hash.toHex()))
                                .arg(e->GetText().toString());
                }
            out.append(line);
        }
        // Goes down even below an item without values, because C: itself may be plain while
        // folders in it are not.
        CollectTreeValues(tree, c, out);
    }
}

// Starts with the root's children, so values on the root item itself are not part of the
// comparison.
QStringList TreeValues(const FolderTree& tree)
{
    QStringList out;
    CollectTreeValues(tree, tree.GetRootItem(), out);
    return out;
}

// An imported archive, saved as a configuration document and opened again
// into fresh holders, gives the same users, folder-tree values and filters.
TEST_F(LegacyImport, SavedConfigurationLoadsTheSameSettings)
{
    // The share and its folder must exist, or the import would ask about them with no answer
    // scripted.
    m_fs.AddShare(QStringLiteral("\\\\srv\\pub"));
    m_fs.AddFolder(QStringLiteral("\\\\srv\\pub\\Docs"));
    LegacyWriter w(0x410);
    // The second name is split after \xB6 because the following "b" would otherwise be read as
    // another hex digit of the escape.
    w.Header()
        .Users({{"alice", 1, {}},
                {QString::fromUtf8("b\xC3\xB6"
                                   "b"),
                 2,
                 {}}})
        .Reserved({});
    w.FolderStart(2, {"notepad", "E:\\x y\\z.exe"}, 1);
    w.Tree({1, 1}, {
                       {"C:",
                        false,
                        {},
                        {
                            {"Data",
                             false,
                             {2, 3, {{1, 3, 0}, {2, 0, 2}}, 0x1234},
                             {{"Sub", false, {0, 0, {{2, 1, 3}}}}, {"kept.txt", true, {0, 0, {{1, 3, 1}}}}}},
                            {"Moved", false, {0, 0, {}, 0x77}}, // only a legacy lock
                        }},
                       {"\\\\srv\\pub", false, {0, 0, {{1, 2, 2}}}, {{"Docs", false, {0, 0, {{2, 3, 3}}}}}},
                   });
    // Semicolons in a mask, a tab in a comment and user pairs in the order 2, 1 are cases that a
    // text form could break or reorder.
    w.Filters({{"Media", {"*.mp3;*.wav", "x.mp3", "", "", "", "", "a\tcomment"}, {3, 0, {{2, 2, 0}, {1, 1, 0}}}},
               {"Docs", {"*.doc"}, {2}}});
    w.Reserved({});
    ASSERT_TRUE(Import(w.Data()));
    EXPECT_TRUE(m_missing.m_asked.empty());

    const QString path = kProgramFolder + QStringLiteral("\\Quorvanta.QV");
    AppOpts options(QStringLiteral("HKCU\\Software\\Test\\LegacyRoundTrip"));
    // Saving and loading both need a password record. MakeKpwd fills its key field before the
    // record is handed to the first document.
    KEY_PW_DATA_EX record;
    record.m_password = QStringLiteral("master");
    MakeKpwd(record.m_kpwd.data());
    {
        KPWD working;
        // The inner block ends this document before the second one opens the same path with other
        // holders.
        CAdminDoc doc(DocHolders{m_tree, m_users, m_filters, m_trusted, record, working}, DocServices{m_fs, options});
        ASSERT_TRUE(doc.SaveToFile(path));
    }

    FolderTree tree(m_fs, &m_host);
    UserList users;
    FilterList filters;
    filters.SetBuiltInSource(&m_fs, kProgramFolder);
    TrustedLists trusted;
    // A copy, so that loading starts from the record used for saving and cannot change that one.
    KEY_PW_DATA_EX openRecord = record;
    KPWD working;
    // Brings the fresh tree and trusted list to their reset state before the document is loaded
    // over them.
    tree.ResetTree(&trusted);
    {
        CAdminDoc doc(DocHolders{tree, users, filters, trusted, openRecord, working}, DocServices{m_fs, options});
        // If loading fails, the saved text is printed; value_or covers the case that the file is
        // not there at all.
        ASSERT_TRUE(doc.LoadFromFile(path)) << m_fs.ReadFile(path).value_or(QByteArray()).constData();
    }

    ASSERT_EQ(users.GetUserCount(), m_users.GetUserCount());
    for (int i = 0; i < users.GetUserCount(); ++i) {
        EXPECT_EQ(users.GetUser(i)->m_name, m_users.GetUser(i)->m_name);
        EXPECT_EQ(users.GetUser(i)->Id(), m_users.GetUser(i)->Id());
    }

    // The folder tree: per-user pairs on folders, a file item and a network
    // location; the legacy locks became one-entry password sets and stay so.
    const QStringList values = TreeValues(tree);
    // Compares the whole trees. The single checks below are still needed, because values lost on
    // import would be absent from both sides and compare equal.
    EXPECT_EQ(values, TreeValues(m_tree)) << values.join(u'\n').toStdString();
    FolderNode* data = tree.FindItemByPath("C:\\Data", false);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Data().GetUserAttr(0), (AttrPair{2, 3}));
    EXPECT_EQ(data->Data().GetUserAttr(1), (AttrPair{3, 0}));
    EXPECT_EQ(data->Data().GetUserAttr(2), (AttrPair{0, 2}));
    EXPECT_EQ(tree.FindItemByPath("C:\\Data\\Sub", false)->Data().GetUserAttr(2), (AttrPair{1, 3}));
    FolderNode* file = tree.FindItemByPath("C:\\Data\\kept.txt", false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->Data().IsFile());
    EXPECT_EQ(file->Data().GetUserAttr(1), (AttrPair{3, 1}));
    EXPECT_EQ(tree.FindItemByPath("\\\\srv\\pub\\Docs", false)->Data().GetUserAttr(2), (AttrPair{3, 3}));
    // One folder has pairs beside its lock and the other has nothing but the lock. In both cases
    // the number must survive next to the password entry made from it.
    for (const auto& [where, lock] : {std::pair{"C:\\Data", 0x1234u}, std::pair{"C:\\Moved", 0x77u}}) {
        SCOPED_TRACE(where);
        const FolderItemData& d = tree.FindItemByPath(QString::fromUtf8(where), false)->Data();
        EXPECT_EQ(d.GetLegacyLock(), lock);
        ASSERT_NE(d.GetPwList(), nullptr);
        ASSERT_EQ(d.GetPwList()->GetCount(), 1u);
        EXPECT_EQ(d.GetPwList()->GetEntry(0)->GetFlags(), FOLDER_PW_ANY_LOCAL_USER);
    }

    ASSERT_EQ(filters.GetRowCount(), 2);
    for (int i = 0; i < filters.GetRowCount(); ++i) {
        EXPECT_EQ(*filters.GetRowTexts(i), *m_filters.GetRowTexts(i));
        EXPECT_EQ(filters.GetRowItemData(i)->FormatAttrText(), m_filters.GetRowItemData(i)->FormatAttrText());
    }
    // The order of the pairs is kept as in the archive, user 2 before user 1, and not sorted by
    // id.
    EXPECT_EQ(filters.GetRowItemData(0)->FormatAttrText(), "3,0;2:2,0;1:1,0");
    // "notepad" was already turned into its System32 path by the import, so it is the full path
    // that gets saved and compared.
    EXPECT_EQ(trusted.m_programs, m_trusted.m_programs);
    EXPECT_EQ(trusted.m_trustedNotListed, 1);
}

// ---- malformed archives

struct MalformedCase {
    const char* what;
    QByteArray bytes;
    // The cause expected from ImportCause; through Import the same bytes must give false and an
    // error text.
    CArchiveException::Cause cause;
};

TEST_F(LegacyImport, MalformedArchivesFailCleanly)
{
    const auto withLevel = [](const std::vector<LegacyEntry>& level) { return Archive(level); };
    // The root item's record, then raw.
    const auto afterRoot = [](const std::function<void(LegacyWriter&)>& raw) {
        // Writes the sections up to the root's record by hand, since Tree would go on to write a
        // well-formed level after it.
        LegacyWriter w(0x410);
        w.Header().Users({}).Reserved({});
        w.FolderStart();
        w.String("Computer");
        w.Int(1);
        w.FolderRecord({});
        raw(w);
        return w.Data();
    };
    // The root's children marker, then raw for the level below it.
    const auto withRawLevel = [&afterRoot](const std::function<void(LegacyWriter&)>& raw) {
        // Adds the backslash that announces children, so raw starts where the first name below the
        // root is expected.
        return afterRoot([&raw](LegacyWriter& w) {
            w.String("\\");
            raw(w);
        });
    };
    // Three kinds of damage: counts or lengths larger than the data, names that could leave their
    // folder or are no drive or share under the root, and a broken level structure. A count of
    // 0xFFFF users with nothing behind it has to end as endOfFile. For the header block, the last
    // four bytes are replaced by the length 0x7FFFFFFF.
    const std::vector<MalformedCase> cases = {
        {"empty file", QByteArray(), CArchiveException::endOfFile},
        {"huge user count", LegacyWriter(0x410).Header().Word(0xFFFF).Data(), CArchiveException::endOfFile},
        {"huge header block", LegacyWriter(0x410).Header().Data().chopped(4) + ArchiveWriter().Int(0x7FFFFFFF).Data(),
         CArchiveException::endOfFile},
        {"name with a backslash", withLevel({{"C:", false, {}, {{"a\\..\\..", false, {}}}}}),
         CArchiveException::badIndex},
        {"name with a slash", withLevel({{"C:", false, {}, {{"a/b", false, {}}}}}), CArchiveException::badIndex},
        {"dot", withLevel({{"C:", false, {}, {{".", false, {}}}}}), CArchiveException::badIndex},
        {"dot dot", withLevel({{"C:", false, {}, {{"..", true, {}}}}}), CArchiveException::badIndex},
        {"relative name under the root", withLevel({{"Data", false, {}}}), CArchiveException::badIndex},
        {"share with more levels", withLevel({{"\\\\srv\\share\\x", false, {}}}), CArchiveException::badIndex},
        // The configuration reader refuses these; imported, they would make
        // the saved configuration unloadable.
        {"device prefix under the root", withLevel({{"\\\\?\\C:", false, {}}}), CArchiveException::badIndex},
        {"share without a server", withLevel({{"\\\\\\share", false, {}}}), CArchiveException::badIndex},
        {"no children marker after the root", afterRoot([](LegacyWriter& w) { w.String("x"); }),
         CArchiveException::badIndex},
        {"deep nesting", withRawLevel([](LegacyWriter& w) {
             // A hundred thousand markers in a row, with no item between them, must end in
             // badIndex and return normally.
             for (int i = 0; i < 100000; ++i)
                 w.String("\\");
         }),
         CArchiveException::badIndex},
        {"level never closed", withRawLevel([](LegacyWriter& w) { w.String("C:").Int(0); }),
         CArchiveException::endOfFile},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs each archive twice: once for the exact cause, then through Import, where no
        // exception may get out.
        EXPECT_EQ(ImportCause(c.bytes), c.cause);
        QString error;
        EXPECT_FALSE(Import(c.bytes, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(LegacyImport, EveryTruncationFailsAndResetsTheSections)
{
    LegacyWriter w(0x410);
    w.Header().Users({{"u", 1, {}}}).Reserved("f1");
    // The section borders are taken from the writer while it works, so the ranges below stay right
    // when a record's size changes.
    const qsizetype folderStart = w.Size();
    w.FolderStart(2, {"E:\\p.exe"}, 1);
    w.Tree({1, 1}, {{"C:", false, {}, {{"Data", false, {2, 2, {{1, 3, 3}}, 5, "b", "c"}}}}});
    const qsizetype filtersStart = w.Size();
    w.Filters({{"F", {}, {1, 0}}, {"G", {}, {2, 0}}});
    const qsizetype filtersEnd = w.Size();
    w.Reserved("f2");
    const QByteArray full = w.Data();
    // Cuts the archive at each length from 0 to one byte short of the full size, so a cut falls
    // inside each field once.
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        // Without this, empty holders after a failure could simply be left from the round before
        // instead of showing a reset.
        ASSERT_TRUE(Import(full)); // the holders full of values again
        QString error;
        ASSERT_FALSE(Import(full.left(n), &error));
        EXPECT_FALSE(error.isEmpty());
        // The cut lies in the folder section, so values read before it must not stay behind:
        // C:\Data is still in the reset tree but carries nothing.
        if (n >= folderStart && n < filtersStart) {
            // The tree is reset: no values, default trusted programs.
            EXPECT_TRUE(m_tree.GetRootItem()->Data().IsEmpty());
            EXPECT_TRUE(Item("C:\\Data")->Data().IsEmpty());
            EXPECT_FALSE(m_trusted.m_programs.contains("E:\\p.exe"));
        } else if (n >= filtersStart && n < filtersEnd) {
            // Even when row F was complete and the cut came in G, no filter row may remain.
            EXPECT_EQ(m_filters.GetRowCount(), 0);
        }
    }
}

TEST_F(LegacyImport, DocumentFromTheFileSystem)
{
    const QString path = QStringLiteral("C:\\Quorvanta\\Quorvanta.QVA");
    QString error;
    // The file does not exist yet, so this import must fail with an error text and not with an
    // exception.
    EXPECT_FALSE(ImportLegacyDocument(path, m_importer, m_targets, m_services, &error));
    EXPECT_FALSE(error.isEmpty());
    // The same path now holds an archive, and the importer that has just failed must be able to
    // read it.
    m_fs.AddFile(path, Archive({{"C:", false, {}, {{"Data", false, {3, 3}}}}}));
    EXPECT_TRUE(ImportLegacyDocument(path, m_importer, m_targets, m_services, &error)) << error.toStdString();
    EXPECT_EQ(Pair("C:\\Data", 0), (AttrPair{3, 3}));
}

// Broken files kept as fixtures (also the fuzz target's seeds) fail cleanly;
// the good ones import.
TEST_F(LegacyImport, FixtureFolder)
{
    QDir dir(QStringLiteral(QV_TEST_DATA "/legacy"));
    const QStringList files = dir.entryList({"*.qva"}, QDir::Files);
    // An empty or misplaced folder would otherwise let the test pass without importing anything.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Refilled for each file, which also discards answers the previous one did not use. A
        // fixture that asks more than eight questions fails the test.
        m_missing.m_answers.assign(8, FakeMissingItems::Skip());
        QString error;
        // The file name decides the expected result: names starting with "good" must import and
        // the others must fail. A new fixture has to be named accordingly.
        EXPECT_EQ(Import(f.readAll(), &error), name.startsWith("good")) << error.toStdString();
    }
}

} // namespace
