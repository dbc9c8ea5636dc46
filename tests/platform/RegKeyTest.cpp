/*
 * Tests a registry kept in files, one JSON file per hive. A RegKey resolves its path and reads and
 * writes through the shared RegStore, which holds hives in memory and writes changes to their
 * files, at once or at the end of a RegBatch. The tests reach behind the store: DropCache() makes
 * the next access read the file, and the helpers below read or replace that file directly. Tests
 * that touch a hive file begin with a ScopedHome, so that the store works in a folder of their
 * own.
 */
#include "platform/RegKey.h"
#include "ScopedHome.h"
#include "platform/RegStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {
const QString kKey = QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta\\Test");

QString HiveFile(const ScopedHome& home, const char* hive = "HKCU")
{
    return home.file(QStringLiteral("registry/%1.json").arg(QLatin1String(hive)));
}

// A missing file reads as empty, so a check that some text is absent would also pass without a
// file.
QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QSaveFile swaps the whole file in at commit(), as another process would, so the store cannot see
// half of it. The folder is made first because a test may plant a hive before the store has
// written one.
void WriteAll(const QString& file, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    ASSERT_TRUE(f.commit());
}

// Holds each byte value once, zero and those above 127 included, so a text encoding that loses one
// of them shows.
QByteArray AllBytes()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}
} // namespace

TEST(RegKey, ValuesRoundTripExactlyWithCaseInsensitiveNames)
{
    ScopedHome home;
    // Holds what a text format may lose: a zero inside, line ends, a quote, a backslash, half a
    // surrogate pair and a space at the end. The length is given because the zero would end the
    // string early; 11 covers ten characters and the closing zero.
    const QString awkward = QString::fromUtf16(u"a\0b\r\n\t \"\\\u00e9", 11) + QChar(0xD800) + u' ';
    {
        RegKey key(kKey);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_TRUE(key.SetDWORD(u"Max"_qs, 0xFFFFFFFFu));
        EXPECT_TRUE(key.SetDWORD(u"Zero"_qs, 0));
        EXPECT_TRUE(key.SetString(u"Text"_qs, awkward));
        EXPECT_TRUE(key.SetString(u"Empty"_qs, QString()));
        EXPECT_TRUE(key.SetBinary(u"Bytes"_qs, AllBytes()));
        // Another spelling reaches the same value and keeps the first spelling.
        EXPECT_TRUE(key.SetDWORD(u"MAX"_qs, 7));
    }
    // The first pass may be answered from memory. Dropping the cache at its end makes the second
    // parse the file, so both must give the same values.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "cached" : "after dropping the cache");
        RegKey key(kKey.toLower(), false);
        ASSERT_TRUE(key.IsOpen());
        EXPECT_EQ(key.GetDWORD(u"max"_qs), 7u);
        EXPECT_EQ(key.GetDWORD(u"zero"_qs, 5), 0u);
        EXPECT_EQ(key.GetString(u"TEXT"_qs), awkward);
        EXPECT_TRUE(key.HasValue(u"empty"_qs));
        // A stored empty string is a value and wins over the default.
        EXPECT_EQ(key.GetString(u"empty"_qs, u"default"_qs), QString());
        EXPECT_EQ(key.GetBinary(u"bytes"_qs), AllBytes());
        EXPECT_EQ(key.GetValueType(u"Bytes"_qs), REG_BINARY);
        // Names come back in the order they were first set and in that spelling: "Max" stays first
        // although "MAX" set it last.
        EXPECT_EQ(key.ValueNames(), (QStringList{u"Max"_qs, u"Zero"_qs, u"Text"_qs, u"Empty"_qs, u"Bytes"_qs}));
        RegStore::Instance().DropCache();
    }
}

TEST(RegKey, MissingAndMismatchedValuesGiveDefaults)
{
    ScopedHome home;
    RegKey key(kKey);
    key.SetString(u"S"_qs, u"text"_qs);
    key.SetDWORD(u"D"_qs, 3);
    EXPECT_EQ(key.GetDWORD(u"Nothing"_qs), 0u);
    EXPECT_EQ(key.GetDWORD(u"Nothing"_qs, 9), 9u);
    EXPECT_EQ(key.GetString(u"Nothing"_qs), QString());
    EXPECT_TRUE(key.GetBinary(u"Nothing"_qs).isEmpty());
    EXPECT_EQ(key.GetValueType(u"Nothing"_qs), REG_NONE);
    // A value of another type counts as missing: the string is not converted, and the caller's
    // default comes back.
    EXPECT_EQ(key.GetDWORD(u"S"_qs, 4), 4u);
    EXPECT_EQ(key.GetString(u"D"_qs), QString());
    EXPECT_TRUE(key.DeleteValue(u"s"_qs));
    EXPECT_FALSE(key.HasValue(u"S"_qs));
    EXPECT_FALSE(key.DeleteValue(u"S"_qs));

    // Opened without leave to create, so the key stays absent: writes fail and reads give the
    // default.
    RegKey missing(kKey + u"\\Absent"_qs, false);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.SetDWORD(u"X"_qs, 1));
    EXPECT_EQ(missing.GetDWORD(u"X"_qs, 2), 2u);
    EXPECT_FALSE(RegKey(kKey + u"\\Absent"_qs, false).IsOpen()); // still not made

    // In turn: an unknown hive, a path without a hive, an empty path, and a key name of 256
    // characters.
    for (const QString& bad : {u"HKXX\\Software"_qs, u"Software\\X"_qs, u""_qs, kKey + u"\\"_qs + QString(256, u'k')})
        EXPECT_FALSE(RegKey(bad).IsOpen()) << bad.toStdString();
}

TEST(RegKey, SubKeysListAndDeleteRecursively)
{
    ScopedHome home;
    // The folders above "deeper" are made on the way. The key outlives the temporary object that
    // made it.
    RegKey(kKey + u"\\beta\\deep\\deeper"_qs).SetDWORD(u"V"_qs, 1);
    RegKey(kKey + u"\\Alpha"_qs);
    RegKey(kKey + u"\\ALPHA"_qs); // the same key
    RegKey(kKey + u"\\Gamma"_qs);
    RegKey(u"HKLM\\Software\\Arkenvalle\\QVD"_qs).SetDWORD(u"RCU"_qs, 1);

    RegKey parent(kKey);
    // Sorted without regard to case, not in the order they were made. "ALPHA" found the existing
    // key, whose first spelling stays.
    EXPECT_EQ(parent.SubKeyNames(), (QStringList{u"Alpha"_qs, u"beta"_qs, u"Gamma"_qs}));
    // Opened before its parent is deleted, to see what an object does once its key is gone.
    RegKey deep(kKey + u"\\Beta\\Deep"_qs, false);
    ASSERT_TRUE(deep.IsOpen());

    EXPECT_TRUE(parent.DeleteSubKey(u"BETA"_qs));
    EXPECT_FALSE(RegKey(kKey + u"\\beta\\deep\\deeper"_qs, false).IsOpen());
    // The write must fail and not bring the deleted branch back.
    EXPECT_FALSE(deep.SetDWORD(u"V"_qs, 2)); // its key is gone
    EXPECT_EQ(deep.GetDWORD(u"V"_qs, 5), 5u);
    EXPECT_FALSE(parent.DeleteSubKey(u"beta"_qs));

    EXPECT_TRUE(RegKey::DeleteKey(kKey + u"\\gamma"_qs));
    EXPECT_FALSE(RegKey::DeleteKey(u"HKCU"_qs)); // a hive stays
    RegStore::Instance().DropCache();
    // The cache was just dropped, so the deletions are seen to have reached the file.
    EXPECT_EQ(RegKey(kKey).SubKeyNames(), QStringList{u"Alpha"_qs});
    EXPECT_EQ(RegKey(u"HKLM\\Software\\Arkenvalle\\QVD"_qs).GetDWORD(u"RCU"_qs), 1u); // its own file
    EXPECT_TRUE(QFile::exists(HiveFile(home, "HKLM")));
}

TEST(RegKey, DeepestKeyThatCanBeMadeReadsBack)
{
    ScopedHome home;
    QString path = u"HKCU"_qs;
    // Builds a path of exactly kMaxKeyDepth keys below the hive, the deepest allowed.
    for (int i = 0; i < RegStore::kMaxKeyDepth; ++i)
        path += u"\\k"_qs;
    EXPECT_FALSE(RegKey(path + u"\\k"_qs).IsOpen()); // one level too deep
    ASSERT_TRUE(RegKey(path).SetDWORD(u"V"_qs, 1));
    RegStore::Instance().DropCache();
    EXPECT_EQ(RegKey(path, false).GetDWORD(u"V"_qs), 1u);
    // Writing and reading must share one depth limit. If reading allowed less, the store would set
    // aside a file it had written itself.
    EXPECT_FALSE(QFile::exists(HiveFile(home) + u".corrupt"_qs));
}

TEST(RegKey, ReadsTheFileAgainWhenChangedOnDisk)
{
    ScopedHome home;
    RegKey key(kKey);
    key.SetDWORD(u"V"_qs, 1);
    const QByteArray first = ReadAll(HiveFile(home));
    key.SetDWORD(u"V"_qs, 2);
    // The key object stays open throughout and the two files differ in the value only, so
    // answering 1 means the store noticed the change and read again.
    WriteAll(HiveFile(home), first); // another process put the old state back
    EXPECT_EQ(key.GetDWORD(u"V"_qs), 1u);
}

TEST(RegKey, BatchWritesOnceAtTheEnd)
{
    ScopedHome home;
    RegKey key(kKey);
    {
        RegBatch batch;
        for (int i = 0; i < 50; ++i)
            key.SetDWORD(QStringLiteral("V%1").arg(i), i);
        // Inside the batch the file lags behind while reads already see the new values from
        // memory.
        EXPECT_FALSE(ReadAll(HiveFile(home)).contains("V49"));
        EXPECT_EQ(key.GetDWORD(u"v49"_qs), 49u);
    }
    EXPECT_TRUE(ReadAll(HiveFile(home)).contains("V49"));
    RegStore::Instance().DropCache();
    EXPECT_EQ(RegKey(kKey).GetDWORD(u"V49"_qs), 49u);
}

TEST(RegKey, ValueSetAgainAsItIsInABatchLeavesTheFileAlone)
{
    ScopedHome home;
    RegKey key(kKey);
    key.SetDWORD(u"V"_qs, 1);
    key.SetDWORD(u"W"_qs, 5);
    // Keeps the file as it is with both V and W. Written back later, it plays the other process,
    // and W tells whether it survived.
    const QByteArray other = ReadAll(HiveFile(home));
    key.DeleteValue(u"W"_qs);
    {
        // V ends at 1 as it began, but it was changed on the way, and that alone makes the batch
        // write at its end.
        RegBatch batch;
        key.SetDWORD(u"V"_qs, 1);
        key.SetString(u"V"_qs, QString()); // another type, then the old value back
        key.DeleteValue(u"V"_qs);
        key.SetDWORD(u"V"_qs, 1);
        WriteAll(HiveFile(home), other); // another process writes meanwhile
    }
    // The batch changed values: its end writes them, over the other write.
    EXPECT_FALSE(ReadAll(HiveFile(home)).contains("\"W\""));
    {
        RegBatch batch;
        // The value is already 1, so this set changes nothing, and the batch ends without a write.
        key.SetDWORD(u"v"_qs, 1);
        WriteAll(HiveFile(home), other);
    }
    // Nothing changed in this one: the other process's file stays as it wrote it.
    EXPECT_EQ(ReadAll(HiveFile(home)), other);
    // The store reads the other process's file again and finds the W it had deleted itself.
    EXPECT_EQ(RegKey(kKey).GetDWORD(u"W"_qs), 5u);
}

TEST(RegKey, AWriteAfterTheDataFolderWentMakesItAgainForTheOwnerOnly)
{
    ScopedHome home;
    RegKey(kKey).SetDWORD(u"V"_qs, 1);
    ASSERT_TRUE(QDir(home.path()).removeRecursively());
    // The value may still be in memory, but with its file gone it must not be served: the default
    // 9 comes back.
    EXPECT_EQ(RegKey(kKey, false).GetDWORD(u"V"_qs, 9), 9u);
    EXPECT_TRUE(RegKey(kKey).SetDWORD(u"V"_qs, 2));
    EXPECT_TRUE(ReadAll(HiveFile(home)).contains("\"V\""));
    // Both levels are checked, since both had to be made again. Masking with the group and other
    // bits must leave nothing.
    for (const QString& folder : {home.path(), home.file(u"registry"_qs)})
        EXPECT_EQ(QFile::permissions(folder) &
                      (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  QFileDevice::Permissions())
            << folder.toStdString();
}

TEST(RegKey, NamesFoldAsTheUnicodeCaseFoldingDoes)
{
    // "@", "[", "`" and "{" are the neighbours of A, Z, a and z, and would change if a range were
    // off by one. The last three names go beyond ASCII; the result must equal Qt's for them too.
    const QStringList names = {u""_qs,
                               u"software"_qs,
                               u"Software"_qs,
                               u"ARKENVALLE QVD-2"_qs,
                               u"@[`{ AZ az"_qs,
                               QString::fromUtf16(u"Stra\u00dfe"),
                               QString::fromUtf16(u"\u00c9T\u00c9"),
                               QString::fromUtf16(u"A\u03a3\u0130")};
    for (const QString& name : names)
        EXPECT_EQ(RegStore::Fold(name), name.toCaseFolded()) << name.toStdString();
}

TEST(RegKey, CorruptHiveStartsEmptyAndIsKeptAside)
{
    // Wraps a key in a correct header, so a case built with it is refused for the key and not for
    // the header.
    auto hive = [](const QByteArray& key) {
        return QByteArray(R"({"format":"Quorvanta registry hive","version":1,"hive":"HKCU","key":)") + key + "}";
    };
    auto value = [&](const QByteArray& v) { return hive(R"({"name":"","values":[)" + v + "]}"); };
    QByteArray deep = R"({"name":"","keys":[)";
    // Adds one key level more than allowed below the root. The closing brackets count the root
    // too, hence the + 2, so the JSON is well formed and only its depth is wrong.
    for (int i = 0; i < RegStore::kMaxKeyDepth + 1; ++i)
        deep += R"({"name":"k","keys":[)";
    deep += QByteArray("]}").repeated(RegStore::kMaxKeyDepth + 2);

    // The numbers sit just outside what a DWORD holds: 4294967296 is one above the largest, and -1
    // and 1.5 are not unsigned integers. "a" and "A" clash because names compare without case.
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"not JSON", "\x00\xff garbage"},
        {"cut short", hive(R"({"name":"","values":[{"name":"a","type":"dword","data":1})")},
        {"wrong version", QByteArray(R"({"format":"Quorvanta registry hive","version":9,"key":{"name":""}})")},
        {"DWORD too big", value(R"({"name":"a","type":"dword","data":4294967296})")},
        {"DWORD negative", value(R"({"name":"a","type":"dword","data":-1})")},
        {"DWORD fraction", value(R"({"name":"a","type":"dword","data":1.5})")},
        {"bad Base64", value(R"({"name":"a","type":"binary","data":"@@@"})")},
        {"unknown type", value(R"({"name":"a","type":"qword","data":1})")},
        {"two values of one name",
         value(R"({"name":"a","type":"dword","data":1},{"name":"A","type":"dword","data":2})")},
        {"backslash in a key name", hive(R"({"name":"","keys":[{"name":"a\\b"}]})")},
        {"empty key name", hive(R"({"name":"","keys":[{"name":""}]})")},
        {"keys too deep", hive(deep)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedHome home;
        // The file is in place before the first access, so opening the key is what finds the
        // damage.
        WriteAll(HiveFile(home), c.content);
        RegKey key(kKey, false);
        EXPECT_FALSE(key.IsOpen());
        // The damaged bytes are kept unchanged under the new name, so nothing is lost when the
        // hive starts again from empty.
        EXPECT_EQ(ReadAll(HiveFile(home) + u".corrupt"_qs), c.content);
        // The hive works again from empty.
        RegKey fresh(kKey);
        EXPECT_TRUE(fresh.SetDWORD(u"V"_qs, 1));
        RegStore::Instance().DropCache();
        EXPECT_EQ(RegKey(kKey).GetDWORD(u"V"_qs), 1u);
    }
}

TEST(RegKey, HandWrittenHiveIsRead)
{
    ScopedHome home;
    // Leaves out the "hive" member and the empty "keys" and "values" lists and has line breaks of
    // its own; a reader that insisted on the store's own layout would refuse it. "AAEC" is Base64
    // for the bytes 0, 1, 2.
    WriteAll(HiveFile(home), R"({"format":"Quorvanta registry hive","version":1,"key":{"name":"",
        "keys":[{"name":"Software","keys":[{"name":"Arkenvalle","values":[
          {"name":"D","type":"dword","data":4294967295},
          {"name":"S","type":"string","data":"x\u0000y"},
          {"name":"B","type":"binary","data":"AAEC"}]}]}]}})");
    RegKey key(u"HKCU\\software\\arkenvalle"_qs, false);
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.GetDWORD(u"d"_qs), 0xFFFFFFFFu);
    EXPECT_EQ(key.GetString(u"s"_qs), QString::fromUtf16(u"x\0y", 3));
    EXPECT_EQ(key.GetBinary(u"b"_qs), QByteArray("\x00\x01\x02", 3));
    EXPECT_FALSE(QFile::exists(HiveFile(home) + u".corrupt"_qs));
}

TEST(RegKey, HiveBytesParseBackInMemory)
{
    RegNode root;
    // The map is keyed by the folded name, while the node's own name keeps the spelling. The two
    // are set separately, and lookups by any spelling rely on the first being folded.
    RegNode& key = *root.keys.emplace(u"software"_qs, std::make_unique<RegNode>()).first->second;
    key.name = u"Software"_qs;
    key.SetValue(u"D"_qs) = RegValue{u"D"_qs, REG_DWORD, 0xFFFFFFFFu, {}, {}};
    key.SetValue(u"S"_qs) = RegValue{u"S"_qs, REG_SZ, 0, QString::fromUtf16(u"x\0y", 3) + QChar(0xDC00), {}};
    // A value may have an empty name, unlike a key, where an empty name makes the hive corrupt.
    key.SetValue(u""_qs) = RegValue{u""_qs, REG_BINARY, 0, {}, AllBytes()};
    const QByteArray bytes = RegStore::HiveBytes(u"HKCU"_qs, root);

    RegNode back;
    ASSERT_TRUE(RegStore::ParseHive(bytes, back));
    const RegNode* k = back.FindKey(u"SOFTWARE"_qs);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->name, u"Software"_qs);
    ASSERT_EQ(k->values.size(), 3u);
    EXPECT_EQ(k->FindValue(u"d"_qs)->dword, 0xFFFFFFFFu);
    EXPECT_EQ(k->FindValue(u"s"_qs)->text, key.FindValue(u"S"_qs)->text);
    EXPECT_EQ(k->FindValue(u""_qs)->bytes, AllBytes());
    // Writing the parsed tree gives the same bytes again, so order, spelling and types all
    // survived.
    EXPECT_EQ(RegStore::HiveBytes(u"HKCU"_qs, back), bytes);

    // A refused file leaves nothing behind, whatever the node held before.
    QByteArray tooBig = bytes;
    // Spaces after the end are legal JSON, so the text stays valid and is refused only for being
    // one byte over the limit.
    tooBig.append(QByteArray(RegStore::kMaxHiveFileSize + 1 - tooBig.size(), ' '));
    for (const QByteArray& bad : {tooBig, bytes.left(bytes.size() / 2), QByteArray()}) {
        RegNode node;
        // The node is filled first; otherwise it would be empty afterwards whether or not a
        // refusal clears it.
        ASSERT_TRUE(RegStore::ParseHive(bytes, node));
        EXPECT_FALSE(RegStore::ParseHive(bad, node));
        // The index has to go with the values, or lookups would lead to entries that no longer
        // exist.
        EXPECT_TRUE(node.keys.empty() && node.values.empty() && node.valueIndex.isEmpty());
    }
}
