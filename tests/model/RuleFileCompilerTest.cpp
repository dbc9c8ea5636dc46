// One user's rule file compiled from a small configuration, checked word for
// word where the layout has edge cases, and through the reader elsewhere.
#include "RuleFixture.h"
#include "RuleWords.h"
#include "support/FolderTreeTestAccess.h"

#include <gtest/gtest.h>

#include <map>

using namespace rulewords;
using rulefixture::Config;

namespace {

// Builds small folder trees, compiles them for one user and compares the resulting 16-bit words
// with expected ones. The file has a 12-word header, whose words 4 to 8 hold the section sizes,
// then the rule tree, filters, trusted programs, path lists and trusted users, then an end mark.
// Where the exact words matter they are written out by hand; elsewhere the result goes through the
// reader and the decoded content is checked. Two tests also walk the decoded tree and derive each
// item's access and visibility from it.
const RuleLevel& OnlyLevel(const RuleEntry& e)
{
    EXPECT_EQ(e.m_level.size(), 1u);
    return e.m_level.front();
}

TEST(RuleFileCompiler, DefaultWithNothingToSayIsThirteenWords)
{
    Config c;
    // Twelve header words and the end mark. Word 11 holds the index of the end mark, which is 12
    // when all sections are empty.
    EXPECT_EQ(c.Compile(0), (RuleWords{0x1000, 0x8000, 0x1000, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0x159A}));
}

TEST(RuleFileCompiler, TrustedBlocksOnlyInDefaultAndOnACopy)
{
    Config c;
    c.m_trusted.m_trustedNotListed = 0;
    c.m_trusted.m_programs = {QStringLiteral("C:\\Windows\\explorer.exe"), QStringLiteral("notepad.exe")};
    c.m_trusted.m_users = {QStringLiteral("SYSTEM"), QString(), QStringLiteral("Local Service")};
    // The compiler adds product programs and converts paths. The saved list shows that this does
    // not reach the configuration, where a second compile would otherwise add them again.
    const QStringList before = c.m_trusted.m_programs;
    const RuleWords file = c.Compile(0);
    EXPECT_EQ(c.m_trusted.m_programs, before);
    // The block starts with the flag, then has terminated names and a closing 0. A full path
    // becomes a device path, while a bare name such as notepad.exe is just upper-cased.
    const RuleWords programs = Words({0, u"\\DEVICE\\HARDDISKVOLUME1\\WINDOWS\\EXPLORER.EXE", 0, u"NOTEPAD.EXE", 0,
                                      u"\\DEVICE\\HARDDISKVOLUME1\\PROGRAM FILES\\QUORVANTA\\QVANTA64.EXE", 0,
                                      u"\\DEVICE\\HARDDISKVOLUME1\\PROGRAM FILES\\QUORVANTA\\QV64.EXE", 0, 0});
    // The empty user name is left out. Written as it stands, it would be a lone 0, which is the
    // mark that ends the list.
    const RuleWords users = Words({u"SYSTEM", 0, u"LOCAL SERVICE", 0, 0});
    EXPECT_EQ(file, File({}, {}, programs, {}, users));
    // Listed programs are the untrusted ones: no product programs, flag 1.
    c.m_trusted.m_trustedNotListed = 1;
    c.m_trusted.m_programs = {QStringLiteral("notepad.exe")};
    EXPECT_EQ(c.Compile(0), File({}, {}, Words({1, u"NOTEPAD.EXE", 0, 0}), {}, users));
    // Another user's file carries neither block.
    c.m_users.AppendUser(1, QStringLiteral("clerk"));
    EXPECT_EQ(c.Compile(1).size(), 13u);
}

TEST(RuleFileCompiler, FolderEntriesWithShortAndLongNames)
{
    Config c;
    FolderNode* data = c.Add(c.Drive(), QStringLiteral("Data"));
    // The arguments are user, access and visibility, where 0 means no value of its own. Data
    // therefore keeps the inherited access 1 in its entry and gets visibility 3.
    EditData(data).SetUserAttr(0, 0, 3);
    FolderNode* lf = c.Add(c.Drive(), QStringLiteral("Long Folder"));
    EditData(lf).SetUserAttr(0, 2, 0);
    c.m_fs.SetShortName(QStringLiteral("C:\\Long Folder"), QStringLiteral("LONGFO~1"));
    c.m_fs.SetShortName(QStringLiteral("C:\\Data"), QStringLiteral("data")); // equal once upper-cased

    // A level is a hidden flag, its own access and visibility, its entries and two closing zeros.
    // An entry is short name, long name, access, visibility and the size of its child level. Data
    // has no short name here, since one equal to the long name adds nothing.
    const RuleWords cLevel = Words({1,
                                    1,
                                    1, // C: has a hidden entry
                                    0,
                                    4,
                                    u"DATA",
                                    0,
                                    1,
                                    3,
                                    0, // S = 0
                                    8,
                                    u"LONGFO~1",
                                    0,
                                    11,
                                    u"LONG FOLDER",
                                    0,
                                    2,
                                    1,
                                    0, //
                                    0,
                                    0});
    // The size in the entry of C: covers the whole child level with its closing zeros. A reader
    // needs it to find the next entry, so it is taken from the finished level.
    const RuleWords root = Concat({Words({0, 1, 1, 0, 2, u"C:", 0, 1, 1, int(cLevel.size())}), cLevel, Words({0, 0})});
    // Hidden: Data (own hidden) and C: (a child that is hidden); protected: Data.
    const RuleWords paths = Words({u"C:\\DATA", 0, u"C:", 0, 0, 0, u"DC:\\DATA", 0, 0, 0});
    EXPECT_EQ(c.Compile(0), File(root, {}, {}, paths, {}));
}

TEST(RuleFileCompiler, LockedFolderLevelIsTwentyTwoWords)
{
    Config c;
    FolderNode* locked = c.Add(c.Drive(), QStringLiteral("Locked"));
    Config::Lock(locked, {FOLDER_PW_ANY_LOCAL_USER});
    // Locking adds a hidden, read-only DESKTOP.INI entry to the folder's level, which also sets
    // the level's hidden flag. The count is 3 + 17 + 2: level head, entry with an 11-letter name,
    // closing zeros.
    const RuleWords lockedLevel = Words({1, 1, 1, 0, 11, u"DESKTOP.INI", 0, 2, 3, 0, 0, 0});
    ASSERT_EQ(lockedLevel.size(), 22u);
    // The 0x20 in visibility 0x21 marks the lock and leaves the visible state 1 in the low bits.
    // The folder needs an entry although it has no access or visibility value of its own.
    const RuleWords cLevel = Concat({Words({0, 1, 1, 0, 6, u"LOCKED", 0, 1, 0x21, 22}), lockedLevel, Words({0, 0})});
    const RuleWords root = Concat({Words({0, 1, 1, 0, 2, u"C:", 0, 1, 1, int(cLevel.size())}), cLevel, Words({0, 0})});
    const RuleWords paths = Words({u"DC:\\LOCKED", 0, 0, 0});
    QStringList networkLocked;
    EXPECT_EQ(c.Compile(0, &networkLocked), File(root, {}, {}, paths, {}));
    EXPECT_TRUE(networkLocked.isEmpty());
}

TEST(RuleFileCompiler, EntriesInsideALockedFolderAreHidden)
{
    Config c;
    FolderNode* locked = c.Add(c.Drive(), QStringLiteral("Locked"));
    Config::Lock(locked, {FOLDER_PW_ANY_LOCAL_USER, FOLDER_PW_ANY_NETWORK_USER});
    EditData(c.Add(locked, QStringLiteral("Inner"))).SetUserAttr(0, 2, 1);
    const auto content = ReadRuleFile(RuleWordsToBytes(c.Compile(0)));
    ASSERT_TRUE(content && content->m_tree);
    const RuleEntry& lockedEntry = OnlyLevel(content->m_tree->m_entries[0]).m_entries[0];
    // The second password, for network users, adds 0x10 to the 0x20 that the local one gives.
    EXPECT_EQ(lockedEntry.m_visibility, 1 | 0x20 | 0x10);
    const RuleLevel& level = OnlyLevel(lockedEntry);
    ASSERT_EQ(level.m_entries.size(), 2u);
    EXPECT_EQ(level.m_entries[0].m_longName, QStringLiteral("INNER"));
    EXPECT_EQ(level.m_entries[0].m_access, 2);
    EXPECT_EQ(level.m_entries[0].m_visibility, 3); // own value 1, hidden in a locked folder
    // The added entry stands behind the folder's real children.
    EXPECT_EQ(level.m_entries[1].m_longName, QStringLiteral("DESKTOP.INI"));
}

TEST(RuleFileCompiler, LegacyLockGivesAnEntryThatWouldOtherwiseBeLeftOut)
{
    // The same item is compiled without and with a legacy lock, so the lock alone accounts for the
    // difference.
    for (const uint32_t legacy : {0u, 0x1234u}) {
        Config c;
        FolderNode* item = c.Add(c.Drive(), QStringLiteral("Same"));
        EditData(item).SetUserAttr(0, 1, 1); // equal to what it inherits
        EditData(item).SetLegacyLock(legacy);
        const RuleWords file = c.Compile(0);
        if (legacy == 0) {
            // Values equal to the inherited ones need no entry. That leaves C: without a reason
            // for one as well, and the whole tree section is empty.
            EXPECT_EQ(file[4], 0) << "no entry, no level";
            continue;
        }
        // Unlike a folder locked by password, this one gets no level and no DESKTOP.INI entry: its
        // child level size is 0.
        const RuleWords cLevel = Words({0, 1, 1, 0, 4, u"SAME", 0, 1, 0x21, 0, 0, 0});
        const RuleWords root =
            Concat({Words({0, 1, 1, 0, 2, u"C:", 0, 1, 1, int(cLevel.size())}), cLevel, Words({0, 0})});
        EXPECT_EQ(RuleWords(file.begin() + 12, file.begin() + 12 + file[4]), root);
    }
}

TEST(RuleFileCompiler, EmptyFolderIsTwoInItsEntryAndThreeInItsLevel)
{
    Config c;
    FolderNode* empty = c.Add(c.Drive(), QStringLiteral("Empty"));
    EditData(empty).SetUserAttr(0, 0, 2);
    EditData(c.Add(empty, QStringLiteral("Sub"))).SetUserAttr(0, 3, 0);
    // The level states 3 because whatever stands in an emptied folder is hidden. Sub sets no
    // visibility and takes that 3, next to its own access 3.
    const RuleWords emptyLevel = Words({1, 1, 3, 0, 3, u"SUB", 0, 3, 3, 0, 0, 0});
    // The hidden flag of this level stays 0: its one entry has visibility 2, and an emptied folder
    // is still shown itself.
    const RuleWords cLevel =
        Concat({Words({0, 1, 1, 0, 5, u"EMPTY", 0, 1, 2, int(emptyLevel.size())}), emptyLevel, Words({0, 0})});
    const RuleWords root = Concat({Words({0, 1, 1, 0, 2, u"C:", 0, 1, 1, int(cLevel.size())}), cLevel, Words({0, 0})});
    const RuleWords file = c.Compile(0);
    // The tree section starts right behind the 12 header words and is file[4] words long, so the
    // comparison leaves the path section out.
    EXPECT_EQ(RuleWords(file.begin() + 12, file.begin() + 12 + file[4]), root);
}

TEST(RuleFileCompiler, FiltersForTheirUsersOnly)
{
    Config c;
    FilterTexts texts;
    texts[FC_ExcludePrograms] = QStringLiteral("C:\\Tools\\x.exe");
    texts[FC_ApplyToFiles] = QStringLiteral("*.tmp");
    texts[FC_Comment] = QStringLiteral("not written");
    c.AddFilter(texts, 3, 2); // access only for user 2
    c.m_users.AppendUser(1, QStringLiteral("a"));
    c.m_users.AppendUser(2, QStringLiteral("b"));
    EXPECT_EQ(c.Compile(0)[5], 0) << "access 0: left out, and no closing word";
    // A record holds six pattern fields and the access. A field is its size, its items and a
    // closing 0, and an item's length counts its terminator: *.TMP has 5 characters, so its item
    // length is 6 and the field size 1 + 6 + 1 = 8. An empty field is a single 0. The comment text
    // does not reach the file.
    const RuleWords record = Words({38, 36, u"\\DEVICE\\HARDDISKVOLUME1\\TOOLS\\X.EXE", 0, 0, // ExcludePrograms
                                    0, 0, 0, 0,                                               // four empty fields
                                    8, 6, u"*.TMP", 0, 0,                                     // ApplyToFiles
                                    3});
    const RuleWords filters = Concat({Words({int(record.size())}), record, Words({0})});
    EXPECT_EQ(c.Compile(2), File({}, filters, {}, {}, {}));
    // A pattern beyond 259 characters stops the compile.
    texts[FC_ApplyToFolders] = QString(260, u'x');
    // Row 0 is replaced, not added to. The other fields stay valid, so the long folder pattern is
    // what stops the compile.
    c.m_filters.PutRow(false, 0, nullptr, texts);
    RuleFileCompiler compiler = c.Compiler();
    EXPECT_FALSE(compiler.BuildDataBlock(2));
    EXPECT_EQ(compiler.Error().m_kind, RuleBuildError::NameTooLong);
}

TEST(RuleFileCompiler, PathListMarkers)
{
    Config c;
    FolderNode* folder = c.Add(c.Drive(), QStringLiteral("Folder"));
    FolderNode* indexed = c.AddFile(folder, QStringLiteral("a.txt"));
    FolderNode* notIndexed = c.AddFile(folder, QStringLiteral("b.txt"));
    // Inserted into the tree without a file behind it, unlike the two made by AddFile. Its
    // attributes cannot be read, which must give the lower-case marker.
    FolderNode* missing = c.m_tree->InsertFileItem(folder, FolderInsertPos::AtLast(), QStringLiteral("gone.txt"));
    for (FolderNode* n : {indexed, notIndexed, missing})
        EditData(n).SetUserAttr(0, 3, 0);
    FolderNode* noFolder = c.m_tree->InsertFolderItem(c.Drive(), FolderInsertPos::AtLast(), QStringLiteral("NoDir"));
    EditData(noFolder).SetUserAttr(0, 0, 2);
    // b.txt is marked as not to be indexed.
    struct Services : RuleFileServices {
        using RuleFileServices::RuleFileServices;
        uint32_t GetFileAttributes(const QString& path) const override
        {
            const uint32_t a = RuleFileServices::GetFileAttributes(path);
            // The comparison is case-sensitive, so it relies on the compiler asking with the
            // upper-cased path. 0x2000 is the Windows attribute for files whose content is not
            // indexed.
            return path.endsWith(QLatin1String("B.TXT")) ? a | 0x2000 : a;
        }
    } services(c.m_fs);
    RuleFileCompiler compiler(*c.m_tree, c.m_filters, c.m_trusted, services);
    const auto content = ReadRuleFile(RuleWordsToBytes(*compiler.BuildDataBlock(0)));
    ASSERT_TRUE(content);
    // An upper-case marker stands for an item that exists and, for a file, is indexed. F and f are
    // files, D and d folders.
    const std::vector<RuleProtectedPath> expected = {{u'F', QStringLiteral("C:\\FOLDER\\A.TXT")},
                                                     {u'f', QStringLiteral("C:\\FOLDER\\B.TXT")},
                                                     {u'f', QStringLiteral("C:\\FOLDER\\GONE.TXT")},
                                                     {u'd', QStringLiteral("C:\\NODIR")}};
    EXPECT_EQ(content->m_protectedPaths, expected);
    // Visibility 2 is enough to list a folder here. C: is missing because no child of it has
    // visibility 3, unlike in the test with the hidden Data folder.
    EXPECT_EQ(content->m_hiddenFolders, QStringList{QStringLiteral("C:\\NODIR")});
}

class ResolvingServices : public RuleFileServices {
public:
    using RuleFileServices::RuleFileServices;
    std::optional<QString> ResolveUncPath(const QString& path) const override
    {
        // The prefix is 14 characters long, so mid(14) keeps the rest with its leading backslash:
        // \\server\share\Hidden becomes D:\Shared\Hidden.
        if (path.startsWith(QLatin1String("\\\\server\\share"), Qt::CaseInsensitive))
            return QStringLiteral("D:\\Shared") + path.mid(14);
        return std::nullopt;
    }
};

TEST(RuleFileCompiler, DrivesAndNetworkLocations)
{
    Config c;
    c.m_fs.AddDrive(u'E', DRIVE_REMOVABLE);
    c.m_fs.AddDrive(u'F', DRIVE_CDROM);
    c.m_fs.AddShare(QStringLiteral("\\\\server\\share"));
    c.m_fs.MapNetworkDrive(u'Z', QStringLiteral("\\\\server\\share"));
    // The drives and the share were added after Config had set up its tree, so the tree is built
    // anew before the network root is appended.
    c.m_tree->ResetTree(nullptr);
    c.m_tree->AddNetworkRoot(QStringLiteral("\\\\server\\share"));
    FolderNode* root = c.m_tree->GetRootItem();
    // Read-only differs from the default, so each root item gets an entry and can be checked
    // below.
    for (FolderNode* n : root->Children())
        EditData(n).SetUserAttr(0, 2, 0);
    FolderNode* share = nullptr;
    for (FolderNode* n : root->Children())
        if (n->Data().GetName().startsWith(u'\\'))
            share = n;
    ASSERT_TRUE(share);
    EditData(c.Add(share, QStringLiteral("Hidden"))).SetUserAttr(0, 0, 3);

    ResolvingServices services(c.m_fs);
    RuleFileCompiler compiler(*c.m_tree, c.m_filters, c.m_trusted, services);
    const auto words = compiler.BuildDataBlock(0);
    ASSERT_TRUE(words);
    const auto content = ReadRuleFile(RuleWordsToBytes(*words));
    ASSERT_TRUE(content && content->m_tree);
    QStringList names;
    for (const RuleEntry& e : content->m_tree->m_entries)
        names << e.m_shortName + u'|' + e.m_longName;
    const QString e = c.m_fs.QueryDosDevice(QStringLiteral("E:")).toUpper();
    const QString f = c.m_fs.QueryDosDevice(QStringLiteral("F:")).toUpper();
    // An empty device name would let the comparison pass without showing that removable and CD
    // drives carry one.
    ASSERT_FALSE(e.isEmpty());
    // Removable and CD drives have the letter as short name and the device path as long name,
    // whereas C: has its letter as long name. The share appears twice, once for the mapped drive
    // Z: and once for the network root.
    EXPECT_EQ(names, (QStringList{QStringLiteral("|C:"), QStringLiteral("E:|") + e, QStringLiteral("F:|") + f,
                                  QStringLiteral("|\\\\SERVER\\SHARE"), QStringLiteral("|\\\\SERVER\\SHARE")}));
    // The hidden network folder is listed with its resolved form; network
    // paths are never protected paths.
    EXPECT_EQ(content->m_hiddenFolders.mid(0, 2),
              (QStringList{QStringLiteral("\\\\SERVER\\SHARE\\HIDDEN"), QStringLiteral("D:\\SHARED\\HIDDEN")}));
    for (const RuleProtectedPath& p : content->m_protectedPaths)
        EXPECT_FALSE(p.m_path.startsWith(QLatin1String("\\\\")));
}

TEST(RuleFileCompiler, NetworkLockedFoldersInTreeOrder)
{
    Config c;
    FolderNode* a = c.Add(c.Drive(), QStringLiteral("a"));
    FolderNode* b = c.Add(a, QStringLiteral("b"));
    FolderNode* local = c.Add(c.Drive(), QStringLiteral("local"));
    FolderNode* file = c.AddFile(c.Drive(), QStringLiteral("f.txt"));
    FolderNode* z = c.Add(c.Drive(), QStringLiteral("z"));
    for (FolderNode* n : {a, b, file, z})
        Config::Lock(n, {FOLDER_PW_ANY_NETWORK_USER});
    Config::Lock(local, {FOLDER_PW_ANY_LOCAL_USER});
    QStringList networkLocked;
    c.Compile(0, &networkLocked);
    // Parents come before their children. Only the last part of a path is upper-cased, hence
    // C:\a\B. The locked file and the folder with a local password are not reported.
    EXPECT_EQ(networkLocked,
              (QStringList{QStringLiteral("C:\\A"), QStringLiteral("C:\\a\\B"), QStringLiteral("C:\\Z")}));
}

// The pair each item has in a compiled file: its entry's where it has one,
// else the pair of the level it stands in, else what its parent passes down.
void CompiledPairs(const FolderNode* item, const RuleLevel* level, AttrPair passed,
                   std::vector<std::pair<const FolderNode*, AttrPair>>& out)
{
    for (const FolderNode* c : item->Children()) {
        const RuleEntry* entry = nullptr;
        if (level)
            for (const RuleEntry& e : level->m_entries)
                if (e.m_longName.compare(c->Data().GetName(), Qt::CaseInsensitive) == 0)
                    entry = &e;
        // A level's own pair applies to children that have no entry in it. An emptied folder has 2
        // in its entry but 3 in its level, so unlisted children come out hidden.
        const AttrPair pair = entry   ? AttrPair{uint8_t(entry->m_access), uint8_t(entry->m_visibility)}
                              : level ? AttrPair{uint8_t(level->m_access), uint8_t(level->m_visibility)}
                                      : passed;
        out.push_back({c, pair});
        const RuleLevel* own = entry && !entry->m_level.empty() ? &entry->m_level.front() : nullptr;
        // Without a level of its own, an item hands its pair on. Visibility 2 turns into 3 on the
        // way, the same step that a written level already contains.
        CompiledPairs(c, own, {pair.m_access, uint8_t(pair.m_visibility == 2 ? 3 : pair.m_visibility)}, out);
    }
}

TEST(RuleFileCompiler, EffectivePairsMatchTheTreeRule)
{
    Config c;
    FolderNode* a = c.Add(c.Drive(), QStringLiteral("a"));
    EditData(a).SetUserAttr(0, 2, 2);
    FolderNode* b = c.Add(a, QStringLiteral("b"));
    EditData(b).SetUserAttr(5, 3, 0);
    FolderNode* d = c.Add(b, QStringLiteral("d"));
    EditData(d).SetUserAttr(0, 0, 1);
    // The cap limits user 5, who asks for access 3 on this item, to 2. It belongs to the item and
    // not to a user.
    EditData(d).SetCaps(2, 0);
    EditData(d).SetUserAttr(5, 3, 3);
    c.Add(d, QStringLiteral("e"));
    // User 0 is the default, 5 has values of its own on two items, and 7 has none anywhere and so
    // depends on the default values.
    for (uint16_t user : {0, 5, 7}) {
        const auto content = ReadRuleFile(RuleWordsToBytes(c.Compile(user)));
        ASSERT_TRUE(content && content->m_tree);
        std::vector<std::pair<const FolderNode*, AttrPair>> compiled;
        CompiledPairs(c.m_tree->GetRootItem(), &*content->m_tree, {1, 1}, compiled);
        // The result is stored in the tree items, so it has to be computed again for each user
        // before the comparison. It starts from the same pair 1, 1 as the walk above.
        c.m_tree->ComputeEffectiveAttributes(nullptr, user, 1, 1);
        for (const auto& [n, pair] : compiled)
            EXPECT_EQ(pair, (AttrPair{n->Data().GetEffectiveAccess(), n->Data().GetEffectiveVisibility()}))
                << "user " << user << " item " << c.m_tree->GetItemPath(n).toStdString();
    }
}

TEST(RuleFileCompiler, CappedChildBelowAPermissiveParent)
{
    Config c;
    FolderNode* open = c.Add(c.Drive(), QStringLiteral("Open"));
    EditData(open).SetUserAttr(0, 3, 3); // no access, hidden
    FolderNode* capped = c.Add(open, QStringLiteral("Capped"));
    // A compiler that compared this wish with the parent before applying the cap would find them
    // equal and leave the entry out. The item would then come out as 3, 3.
    EditData(capped).SetUserAttr(0, 3, 3); // asks for as much as its parent has
    EditData(capped).SetCaps(2, 2);        // but gets at most read-only and empty
    c.Add(capped, QStringLiteral("Below"));
    EditData(c.Add(open, QStringLiteral("Free"))).SetUserAttr(0, 0, 0);

    const auto content = ReadRuleFile(RuleWordsToBytes(c.Compile(0)));
    ASSERT_TRUE(content && content->m_tree);
    std::vector<std::pair<const FolderNode*, AttrPair>> compiled;
    CompiledPairs(c.m_tree->GetRootItem(), &*content->m_tree, {1, 1}, compiled);
    std::map<QString, AttrPair> byPath;
    for (const auto& [n, pair] : compiled)
        byPath[c.m_tree->GetItemPath(n)] = pair;
    EXPECT_EQ(byPath[QStringLiteral("C:\\Open")], (AttrPair{3, 3}));
    EXPECT_EQ(byPath[QStringLiteral("C:\\Open\\Capped")], (AttrPair{2, 2}));
    // Below has no values. It takes access 2 from Capped, and the visibility 2 of its parent
    // reaches it as 3.
    EXPECT_EQ(byPath[QStringLiteral("C:\\Open\\Capped\\Below")], (AttrPair{2, 3}));
    EXPECT_EQ(byPath[QStringLiteral("C:\\Open\\Free")], (AttrPair{3, 3}));
}

TEST(RuleFileCompiler, DataBeyondTheFormatIsRefused)
{
    {
        Config c;
        // Read-only folders appear in the rule tree alone.
        for (int i = 0; i < 400; ++i)
            c.m_tree->SetUserAttr(
                c.m_tree->InsertFolderItem(c.Drive(), FolderInsertPos::AtLast(),
                                           QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')) + QString(200, u'x')),
                0, 2, 0);
        RuleFileCompiler compiler = c.Compiler();
        EXPECT_FALSE(compiler.BuildDataBlock(0));
        EXPECT_EQ(compiler.Error().m_kind, RuleBuildError::TooLarge);
        EXPECT_EQ(compiler.Error().m_item, RuleSectionName(1));
    }
    {
        Config c;
        FolderNode* n = c.Drive();
        // Each name of 100 characters is short enough by itself. It is the joined path, needed for
        // the list of protected paths, that goes beyond the limit.
        for (int i = 0; i < 3; ++i)
            n = c.m_tree->InsertFolderItem(n, FolderInsertPos::AtLast(), QString(100, QChar(u'a' + i)));
        EditData(n).SetUserAttr(0, 3, 0); // C:\aaa...\bbb...\ccc... is 305 characters
        RuleFileCompiler compiler = c.Compiler();
        EXPECT_FALSE(compiler.BuildDataBlock(0));
        EXPECT_EQ(compiler.Error().m_kind, RuleBuildError::NameTooLong);
    }
}

TEST(RuleFileCompiler, CollectsEveryUserWithValues)
{
    Config c;
    // One id comes from a tree item and the other from a filter, whose empty texts do not matter.
    // 40000 lies beyond the signed 16-bit range.
    EditData(c.Add(c.Drive(), QStringLiteral("a"))).SetUserAttr(40000, 3, 0);
    c.AddFilter(FilterTexts{}, 2, 9);
    const UserIdSet ids = c.Compiler().CollectUsersWithValues();
    EXPECT_EQ(ids.count(), 2u);
    EXPECT_TRUE(ids.test(40000));
    EXPECT_TRUE(ids.test(9));
}

} // namespace
