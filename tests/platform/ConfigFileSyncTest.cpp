// The settings file and the registry subtree: import from the install copy
// (then set aside as ".old") or the default folder, imports that fail and
// keep the registry as it was, and the export at exit.
#include "platform/ConfigFileSync.h"
#include "platform/MemWinFs.h"
#include "platform/ProductFolders.h"
#include "platform/RegKey.h"
#include "platform/XmlTree.h"

#include <gtest/gtest.h>

namespace {
const QString kProductKey = QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta");
const QString kInstallCfg = QStringLiteral("C:\\Program Files\\Arkenvalle\\Quorvanta\\Qvanta.CFG");
const QString kDefaultCfg = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta\\Qvanta.CFG");

// Key names match without regard to case, while value names and contents must match exactly.
// Values and subkeys are paired by position, so the same set in another order counts as different;
// that suits two images read from the same key.
bool SameImage(const RegImage& a, const RegImage& b)
{
    if (a.name.compare(b.name, Qt::CaseInsensitive) != 0 || a.values.size() != b.values.size() ||
        a.keys.size() != b.keys.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i) {
        const RegValue& x = a.values[i];
        const RegValue& y = b.values[i];
        if (x.name != y.name || x.type != y.type || x.dword != y.dword || x.text != y.text || x.bytes != y.bytes)
            return false;
    }
    for (size_t i = 0; i < a.keys.size(); ++i) {
        if (!SameImage(a.keys[i], b.keys[i]))
            return false;
    }
    return true;
}

RegImage Snapshot()
{
    RegImage image;
    ConfigFileSync::ReadImage(kProductKey, image);
    return image;
}

// A settings file with the values a run leaves, texts that must survive
// exactly included.
QByteArray SampleFile()
{
    // Values as {name, type, dword, text, bytes}.
    RegImage frame;
    frame.name = "Frame Window";
    frame.values = {RegValue{"Show", REG_DWORD, 2, {}, {}}};
    RegImage image;
    image.name = "Quorvanta";
    // These are things a text format could lose: the largest DWORD, outer spaces, control
    // characters, quotes and markup, and bytes that start with zero. The length 4 is given because
    // QByteArray would otherwise stop at that zero.
    image.values = {RegValue{"AdminOptions", REG_DWORD, 0xFFFFFFFF, {}, {}},
                    RegValue{"Recent File 1", REG_SZ, 0, QStringLiteral("  C:\\a\tb\r\nc \"q\" <x> & "), {}},
                    RegValue{"ToolBar", REG_BINARY, 0, {}, QByteArray("\x00\x01\xFF\x7F", 4)}};
    image.keys = {frame};
    XmlTree tree;
    // Made with ConfigFileSync's own conversion, so that the export test can compare the written
    // file with it byte for byte.
    ConfigFileSync::ImageToTree(image, tree);
    return WriteTreeToBuffer(tree);
}

// The product folders of a standard installation.
class FixedFolders : public ProductFolders {
public:
    // These two must stay the folders of kInstallCfg and kDefaultCfg, or Import would look where
    // the tests put no file.
    QString GetInstallFolder() override { return QStringLiteral("C:\\Program Files\\Arkenvalle\\Quorvanta"); }
    QString GetDefaultFolderForQVA() override { return QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta"); }
};

// The file system is new in each fixture, but the registry key is shared between them, so the
// constructor deletes it before filling it. The loop over failed imports relies on this to start
// its rows alike.
struct SyncFixture {
    MemWinFs fs;
    FixedFolders services;
    SyncFixture()
    {
        RegKey::DeleteKey(kProductKey);
        fs.CreateStandardLayout("alice");
        fs.CreateFolder("C:\\Program Files\\Arkenvalle\\Quorvanta");
        fs.CreateFolder("C:\\ProgramData\\Arkenvalle\\Quorvanta");
        // What the registry holds before the import.
        RegKey(kProductKey).SetString("Previous", "value");
        // A subkey the sample file lacks, to show that an import drops whole keys and not just
        // values.
        RegKey(kProductKey + "\\Options").SetDWORD("AdminOptions", 1);
    }
};

// Fails the registry write of the n-th value.
class FailingSync : public ConfigFileSync {
public:
    FailingSync(WinFs& fs, ProductFolders& s, int failAt) : ConfigFileSync(fs, s), m_left(failAt) {}

protected:
    bool WriteValue(RegKey& key, const RegValue& value) override
    {
        // failAt counts from 1: with 3 the counter goes 2, 1, 0 and the third write fails. After
        // that it is negative, so later writes pass and old values can be put back.
        if (--m_left == 0)
            return false;
        return ConfigFileSync::WriteValue(key, value);
    }

private:
    int m_left;
};
} // namespace

TEST(ConfigFileSync, ImportFromTheInstallCopySetsItAside)
{
    SyncFixture f;
    f.fs.AddFile(kInstallCfg, SampleFile());
    // The install copy must win: were this bare root read instead, AdminOptions and the rest would
    // be missing.
    f.fs.AddFile(kDefaultCfg, "<Key Name=\"Quorvanta\"/>");
    EXPECT_TRUE(ConfigFileSync(f.fs, f.services).Import());

    // The subtree is the file's: earlier values are gone.
    RegKey key(kProductKey, false);
    EXPECT_FALSE(key.HasValue("Previous"));
    // The false argument opens without creating; a creating open would make the very key whose
    // absence is checked.
    EXPECT_FALSE(RegKey(kProductKey + "\\Options", false).IsOpen());
    EXPECT_EQ(key.GetDWORD("AdminOptions"), 0xFFFFFFFFu);
    EXPECT_EQ(key.GetString("Recent File 1"), QStringLiteral("  C:\\a\tb\r\nc \"q\" <x> & "));
    EXPECT_EQ(key.GetBinary("ToolBar"), QByteArray("\x00\x01\xFF\x7F", 4));
    EXPECT_EQ(RegKey(kProductKey + "\\Frame Window", false).GetDWORD("Show"), 2u);
    // Imported once: the next start reads the default folder's file.
    EXPECT_FALSE(f.fs.Exists(kInstallCfg));
    EXPECT_EQ(f.fs.ReadFile(kInstallCfg + ".old").value_or(""), SampleFile());
}

// The import still goes through; just the rename is given up, so the earlier ".old" copy is not
// overwritten.
TEST(ConfigFileSync, InstallCopyStaysWhenAnOldCopyIsInTheWay)
{
    SyncFixture f;
    f.fs.AddFile(kInstallCfg, SampleFile());
    f.fs.AddFile(kInstallCfg + ".old", "earlier");
    ConfigFileSync(f.fs, f.services).Import();
    EXPECT_EQ(RegKey(kProductKey, false).GetDWORD("AdminOptions"), 0xFFFFFFFFu);
    EXPECT_TRUE(f.fs.FileExists(kInstallCfg));
    EXPECT_EQ(f.fs.ReadFile(kInstallCfg + ".old").value_or(""), "earlier");
}

// This is the file Export writes, so unlike the install copy it is not renamed after the import.
TEST(ConfigFileSync, ImportFromTheDefaultFolderKeepsTheFile)
{
    SyncFixture f;
    RegKey::DeleteKey(kProductKey); // as after an export
    f.fs.AddFile(kDefaultCfg, SampleFile());
    ConfigFileSync(f.fs, f.services).Import();
    EXPECT_EQ(RegKey(kProductKey, false).GetDWORD("AdminOptions"), 0xFFFFFFFFu);
    EXPECT_TRUE(f.fs.FileExists(kDefaultCfg));
    EXPECT_FALSE(f.fs.Exists(kDefaultCfg + ".old"));
}

TEST(ConfigFileSync, FailedImportKeepsTheRegistryAsItWas)
{
    struct Case {
        const char* name;
        QByteArray file;
        int failWriteAt = 0;
    };
    // 4294967296 is 2^32, one more than a DWORD holds. Hex digits come in pairs, so ABC is
    // refused. Values "a" and "A" clash because registry names ignore case. A backslash in a key
    // name would make it a path instead of a single subkey.
    const Case cases[] = {
        {"not XML", "<Key Name=\"Quorvanta\">"},
        {"another key", "<Key Name=\"HostMapping\"><Value Name=\"a\" Type=\"dword\">1</Value></Key>"},
        {"two roots", "<Key Name=\"Quorvanta\"/><Key Name=\"Quorvanta\"/>"},
        {"key name with a backslash", "<Key Name=\"Quorvanta\"><Key Name=\"..\\..\\HostMapping\"/></Key>"},
        {"empty key name", "<Key Name=\"Quorvanta\"><Key Name=\"\"/></Key>"},
        {"bad number", "<Key Name=\"Quorvanta\"><Value Name=\"a\" Type=\"dword\">12x</Value></Key>"},
        {"number too large", "<Key Name=\"Quorvanta\"><Value Name=\"a\" Type=\"dword\">4294967296</Value></Key>"},
        {"odd hex", "<Key Name=\"Quorvanta\"><Value Name=\"a\" Type=\"binary\">ABC</Value></Key>"},
        {"unknown type", "<Key Name=\"Quorvanta\"><Value Name=\"a\" Type=\"qword\">1</Value></Key>"},
        {"value twice", "<Key Name=\"Quorvanta\"><Value Name=\"a\" Type=\"dword\">1</Value>"
                        "<Value Name=\"A\" Type=\"dword\">2</Value></Key>"},
        {"unknown element", "<Key Name=\"Quorvanta\"><Data/></Key>"},
        {"registry refuses the third value", SampleFile(), 3},
        {"registry refuses the first value", SampleFile(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFixture f;
        const RegImage before = Snapshot();
        // Two empty images would compare equal, so the starting state is checked first; "Previous"
        // is the one value at the root.
        ASSERT_EQ(before.values.size(), 1u);
        f.fs.AddFile(kInstallCfg, c.file);
        // Import returns true in these failures too, so the registry and the files are what tell
        // the outcome.
        if (c.failWriteAt)
            EXPECT_TRUE(FailingSync(f.fs, f.services, c.failWriteAt).Import());
        else
            EXPECT_TRUE(ConfigFileSync(f.fs, f.services).Import());
        EXPECT_TRUE(SameImage(Snapshot(), before));
        // A refused write says nothing against the file, so the install copy stays where it is.
        if (c.failWriteAt) {
            EXPECT_TRUE(f.fs.FileExists(kInstallCfg));
        } else {
            // A damaged file is set aside whole, so that no export replaces it.
            EXPECT_FALSE(f.fs.FileExists(kInstallCfg));
            EXPECT_EQ(f.fs.ReadFile(kInstallCfg + ".corrupt").value_or("-"), c.file);
        }
        EXPECT_FALSE(f.fs.Exists(kInstallCfg + ".old"));
        // The row "another key" carries this value; a root of another name must not be written
        // under that name.
        EXPECT_FALSE(RegKey("HKCU\\Software\\Arkenvalle\\HostMapping", false).HasValue("a"));
    }
}

TEST(ConfigFileSync, ExportWritesTheSubtreeAndRemovesItAndImportBringsItBack)
{
    SyncFixture f;
    f.fs.AddFile(kDefaultCfg, SampleFile());
    ConfigFileSync(f.fs, f.services).Import();
    const RegImage imported = Snapshot();
    // With the first file gone, the bytes read back below can come only from Export.
    f.fs.DeleteFile(kDefaultCfg);

    EXPECT_TRUE(ConfigFileSync(f.fs, f.services).Export());
    EXPECT_FALSE(RegKey(kProductKey, false).IsOpen());
    EXPECT_EQ(f.fs.ReadFile(kDefaultCfg).value_or(""), SampleFile());

    ConfigFileSync(f.fs, f.services).Import();
    EXPECT_TRUE(SameImage(Snapshot(), imported));
}

TEST(ConfigFileSync, FailedExportKeepsTheSubtree)
{
    SyncFixture f;
    const RegImage before = Snapshot();
    // Export may remove the subtree only once the file is written, or a failed write would lose
    // the settings.
    f.fs.FailNextWrite();
    EXPECT_FALSE(ConfigFileSync(f.fs, f.services).Export());
    EXPECT_TRUE(SameImage(Snapshot(), before));
    EXPECT_FALSE(f.fs.Exists(kDefaultCfg));

    // Nothing to export: no file is written.
    RegKey::DeleteKey(kProductKey);
    EXPECT_FALSE(ConfigFileSync(f.fs, f.services).Export());
    EXPECT_FALSE(f.fs.Exists(kDefaultCfg));
}

TEST(ConfigFileSync, NoFileLeavesTheRegistryAlone)
{
    SyncFixture f;
    const RegImage before = Snapshot();
    // Having no file counts as success and must not clear the subtree.
    EXPECT_TRUE(ConfigFileSync(f.fs, f.services).Import());
    EXPECT_TRUE(SameImage(Snapshot(), before));
}
