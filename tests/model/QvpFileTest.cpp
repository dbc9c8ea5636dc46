// Qvanta.QVP records and the unlock-program list in the registry.
#include "RuleFixture.h"

#include "model/QvpFile.h"
#include "model/UnlockList.h"
#include "platform/RegKey.h"
#include "support/FolderTreeTestAccess.h"

#include <gtest/gtest.h>

#include <QSet>

using rulefixture::Config;

namespace {

// Checks two byte formats against hand-computed offsets: the file of locked folders and the
// registry value that lists folders holding an unlock program. The folder tests lock items in a
// tree, export them to a set list, build the file from that list and read it back. The unlock
// tests hand the updater a fake service that records its calls. The updater compares the new
// folders with the list stored by the previous update, so the steps of that test build on one
// another and must keep their order.
uint32_t U32(const QByteArray& b, int at)
{
    // Going through uint8_t keeps bytes above 0x7F from being sign-extended before the shifts: the
    // bytes FE CA 00 00 must give 0xCAFE.
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

TEST(QvpFile, NoLockedFolderIsTheHeaderAlone)
{
    Config c;
    FolderPwExportList sets;
    c.m_tree->ExportPasswordSets(sets);
    const QByteArray file = BuildFolderPasswordFile(sets, {});
    // The header takes 20 bytes and ends with the record count at offset 16. An empty export still
    // gives a file that can be read back.
    ASSERT_EQ(file.size(), 20);
    EXPECT_EQ(U32(file, 16), 0u);
    EXPECT_EQ(ReadFolderPasswordFile(file)->size(), 0u);
}

TEST(QvpFile, RecordsWithFourPasswordsAndWithALegacyLockOnly)
{
    Config c;
    FolderNode* four = c.Add(c.Drive(), QStringLiteral("Four"));
    Config::Lock(four, {1, 2, 4 | 16, 32 | 64 | 128});
    EditData(c.Add(c.Drive(), QStringLiteral("Old"))).SetLegacyLock(0xCAFE);
    FolderPwExportList sets;
    c.m_tree->ExportPasswordSets(sets);
    // The callback supplies the path form stored in the record. Upper-casing makes it visible
    // below that its result was written, not the path from the tree.
    const QByteArray file =
        BuildFolderPasswordFile(sets, [](const QString& p) { return std::optional<QString>(p.toUpper()); });
    // A record is 4 bytes of password count, 4 of legacy lock, 520 of UTF-16 path (offsets 8 to
    // 528), four slots of 36 and a last word: 8 + 520 + 144 + 4 = 676.
    ASSERT_EQ(file.size(), 20 + 2 * 676);
    EXPECT_EQ(U32(file, 16), 2u);
    const QByteArray r0 = file.mid(20, 676);
    EXPECT_EQ(U32(r0, 0), 4u);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(r0.constData() + 8)),
              QStringLiteral("C:\\FOUR")); // the mixed form, 0-terminated
    const uint32_t flags[] = {1, 2, 4 | 16, 32 | 64 | 128};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(U32(r0, 528 + 36 * i), flags[i]);
        // Each slot is a flag word followed by 32 bytes of password data, hence 532 = 528 + 4 for
        // slot 0.
        EXPECT_EQ(r0.mid(532 + 36 * i, 32), QByteArray(32, char(0x10 + i)));
    }
    EXPECT_EQ(U32(r0, 672), 0u);
    const QByteArray r1 = file.mid(20 + 676, 676);
    // A legacy lock is kept in its own word and does not count as a password, so the count is 0
    // although the folder is exported.
    EXPECT_EQ(U32(r1, 0), 0u);
    EXPECT_EQ(U32(r1, 4), 0xCAFEu);
    EXPECT_EQ(r1.mid(528, 148), QByteArray(148, 0)); // no entry slot filled
    const auto back = ReadFolderPasswordFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[1].m_path, QStringLiteral("C:\\OLD"));
    // Malformed: cut short, count disagreeing with the records.
    EXPECT_FALSE(ReadFolderPasswordFile(file.left(file.size() - 1)));
    QByteArray wrongCount = file;
    // Byte 16 is the low byte of the little-endian count: the file now claims 3 records but has
    // the length of 2.
    wrongCount[16] = 3;
    EXPECT_FALSE(ReadFolderPasswordFile(wrongCount));
}

class FakeUnlock : public UnlockProgramService {
public:
    QString GetUnlockExe() override { return QStringLiteral("C:\\Program Files\\Quorvanta\\QvUnlock.exe"); }
    // The call is recorded before the outcome is decided, so failed attempts show up in m_calls
    // too. Folders in m_failing fail for both operations, and the lookup is case-sensitive.
    bool DoUnlockExe(const void*, const QString& folder, const QString&, int op) override
    {
        m_calls << QStringLiteral("%1 %2").arg(op == Place ? "place" : "remove", folder);
        return !m_failing.contains(folder);
    }
    QStringList m_calls;
    QSet<QString> m_failing;
};

RegKey SetupKey()
{
    return RegKey(QString::fromLatin1(UNLOCK_LIST_KEY));
}

TEST(UnlockList, ValueLayout)
{
    const QByteArray v = MakeUnlockList({QStringLiteral("C:\\A"), QStringLiteral("D:\\B")});
    // A 0 word, each path with its terminator, then a closing 0 word. The text holds zero bytes,
    // so its length comes from sizeof, less the terminator the compiler adds.
    const char expected[] = "\0\0C\0:\0\\\0A\0\0\0D\0:\0\\\0B\0\0\0\0\0";
    EXPECT_EQ(v, QByteArray(expected, sizeof expected - 1));
    EXPECT_EQ(ParseUnlockList(v), (QStringList{QStringLiteral("C:\\A"), QStringLiteral("D:\\B")}));
    // Without the leading 0 word, and without the closing one.
    EXPECT_EQ(ParseUnlockList(v.mid(2, v.size() - 4)), (QStringList{QStringLiteral("C:\\A"), QStringLiteral("D:\\B")}));
    // An entry longer than a path can be is left out, not cut.
    EXPECT_EQ(ParseUnlockList(MakeUnlockList({QString(300, u'x'), QStringLiteral("C:\\A")})),
              QStringList{QStringLiteral("C:\\A")});
    // A single byte is not even one UTF-16 unit and must give an empty list.
    EXPECT_TRUE(ParseUnlockList(QByteArray("\0", 1)).isEmpty());
}

TEST(UnlockList, Updates)
{
    // The registry outlives a test run. A list left by an earlier run would count as the previous
    // state and cause removals.
    RegKey::DeleteKey(QString::fromLatin1(UNLOCK_LIST_KEY));
    FakeUnlock unlock;
    // Nothing now and nothing before: both values go.
    SetupKey().SetString(QStringLiteral("ClearFile"), QStringLiteral("x"));
    QStringList now;
    UpdateUnlockProgramList(now, unlock, nullptr);
    EXPECT_FALSE(SetupKey().HasValue(QStringLiteral("Clear")));
    EXPECT_FALSE(SetupKey().HasValue(QStringLiteral("ClearFile")));
    EXPECT_TRUE(unlock.m_calls.isEmpty());

    // Two folders placed.
    now = {QStringLiteral("C:\\A"), QStringLiteral("C:\\B")};
    UpdateUnlockProgramList(now, unlock, nullptr);
    // The list is input and output: the update empties it once its folders are handled, which is
    // why it is filled again before the next call.
    EXPECT_TRUE(now.isEmpty());
    EXPECT_EQ(unlock.m_calls, (QStringList{QStringLiteral("place C:\\A"), QStringLiteral("place C:\\B")}));
    EXPECT_EQ(ParseUnlockList(SetupKey().GetBinary(QStringLiteral("Clear"))),
              (QStringList{QStringLiteral("C:\\A"), QStringLiteral("C:\\B")}));
    EXPECT_EQ(SetupKey().GetString(QStringLiteral("ClearFile")), unlock.GetUnlockExe());

    // B stays (named in another case: no removal, placed again, listed once);
    // A drops out but its removal fails: kept behind the new entries; C's
    // placement fails: not listed.
    unlock.m_calls.clear();
    unlock.m_failing = {QStringLiteral("C:\\A"), QStringLiteral("C:\\C")};
    now = {QStringLiteral("c:\\b"), QStringLiteral("C:\\C")};
    UpdateUnlockProgramList(now, unlock, nullptr);
    // Removals come before placements. A is in the stored list but not in the new one; b matches
    // the stored B regardless of case.
    EXPECT_EQ(unlock.m_calls, (QStringList{QStringLiteral("remove C:\\A"), QStringLiteral("place c:\\b"),
                                           QStringLiteral("place C:\\C")}));
    EXPECT_EQ(ParseUnlockList(SetupKey().GetBinary(QStringLiteral("Clear"))),
              (QStringList{QStringLiteral("c:\\b"), QStringLiteral("C:\\A")}));

    // Next time the removal works and nothing is locked any more.
    unlock.m_calls.clear();
    unlock.m_failing.clear();
    now.clear();
    UpdateUnlockProgramList(now, unlock, nullptr);
    // Because A stayed listed after its failed removal, it is tried again here, in the order of
    // the stored list. With both gone the value itself is deleted.
    EXPECT_EQ(unlock.m_calls, (QStringList{QStringLiteral("remove c:\\b"), QStringLiteral("remove C:\\A")}));
    EXPECT_FALSE(SetupKey().HasValue(QStringLiteral("Clear")));
}

} // namespace
