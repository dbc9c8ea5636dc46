#include "ScopedHome.h"
#include "TestEnv.h"
#include "platform/HostWinFs.h"
#include "platform/MemWinFs.h"
#include "platform/RegKey.h"
#include "platform/WinPath.h"
#include "platform/WinPathParts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
// Names of the sub-folders in enumeration order, stopping after max.
QStringList Subfolders(const WinFs& fs, const QString& folder, int max = 1000, bool* ok = nullptr)
{
    QStringList names;
    const bool listed = fs.ForEachSubfolder(folder, [&](const QString& path, const WinFindData& e) {
        EXPECT_TRUE(PathEquals(path, StripBackSlash(folder))) << path.toStdString();
        names.append(e.cFileName);
        return names.size() < max;
    });
    if (ok)
        *ok = listed;
    return names;
}

bool MakeHostFolder(const QString& path)
{
    return QDir().mkpath(path);
}

bool MakeHostFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}
} // namespace

// --- Windows paths

TEST(WinPathParts, ResolvesDotsWithinTheRootAndRefusesWhatWindowsRefuses)
{
    const struct {
        const char16_t* in;
        const char16_t* out; // nullptr: refused
    } cases[] = {
        {u"C:\\a\\.\\b\\..\\c", u"C:\\a\\c"},
        {u"C:\\..\\..\\Windows", u"C:\\Windows"},
        {u"c:/a//b/", u"C:\\a\\b"},
        {u"C:", u"C:\\"},
        {u"\\\\srv\\share\\..\\..\\x", u"\\\\srv\\share\\x"},
        {u"//srv/share/d", u"\\\\srv\\share\\d"},
        {u"C:a", nullptr},
        {u"a\\b", nullptr},
        {u"\\a", nullptr},
        {u"\\\\srv", nullptr},
        {u"\\\\.\\C:\\x", nullptr},
        {u"\\\\?\\C:\\x", nullptr},
        {u"C:\\a\\b:c", nullptr},
        {u"C:\\a*", nullptr},
        {u"C:\\a\tb", nullptr},
        {u"", nullptr},
    };
    for (const auto& c : cases) {
        const QString in = QString::fromUtf16(c.in);
        const auto parts = WinPathParts::Parse(in);
        if (!c.out) {
            EXPECT_FALSE(parts) << in.toStdString();
            continue;
        }
        ASSERT_TRUE(parts) << in.toStdString();
        EXPECT_EQ(parts->Path(), QString::fromUtf16(c.out)) << in.toStdString();
    }
    EXPECT_TRUE(WinPathParts::Parse(u"C:\\"_qs + QString(MAX_PATH - 3, u'a')));
    EXPECT_FALSE(WinPathParts::Parse(u"C:\\"_qs + QString(MAX_PATH - 2, u'a')));
}

// --- in memory

TEST(MemWinFs, FindsNamesWithoutRegardToCaseAndKeepsTheirCase)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    ASSERT_TRUE(fs.AddFolder(u"C:\\Data\\Reports"_qs));
    ASSERT_TRUE(fs.AddFile(u"c:\\DATA\\Notes.TXT"_qs, "hello"));
    EXPECT_TRUE(fs.FolderExists(u"c:\\data\\REPORTS"_qs));
    EXPECT_TRUE(fs.FileExists(u"C:\\data\\notes.txt"_qs));
    EXPECT_FALSE(fs.FileExists(u"C:\\Data"_qs));
    EXPECT_FALSE(fs.FolderExists(u"C:\\Data\\Notes.txt"_qs));
    EXPECT_TRUE(fs.FolderExists(u"C:"_qs));
    EXPECT_EQ(fs.GetFindData(u"C:\\DATA"_qs)->cFileName, u"Data"_qs);
    EXPECT_EQ(fs.GetFindData(u"C:\\data\\notes.txt"_qs)->nFileSize, 5u);
    EXPECT_EQ(fs.ReadFile(u"C:\\DATA\\NOTES.TXT"_qs), QByteArray("hello"));
    EXPECT_EQ(Subfolders(fs, u"C:\\"_qs), QStringList{u"Data"_qs});

    // A rename that changes only the case takes the new spelling.
    EXPECT_TRUE(fs.RenameFile(u"C:\\data\\notes.txt"_qs, u"C:\\Data\\NOTES.txt"_qs, false));
    EXPECT_EQ(fs.GetFindData(u"C:\\Data\\notes.txt"_qs)->cFileName, u"NOTES.txt"_qs);
    EXPECT_EQ(fs.GetFileAttributes(u"D:\\"_qs), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(fs.GetLogicalDrives(), QStringList{u"C:\\"_qs});
}

// A path on a drive is looked up where it lies unless one of its names is
// "." or ".."; with "\." after the drive it is always parsed first. Both
// ways must find the same entry, with the same case rules.
TEST(MemWinFs, LookupInPlaceFindsWhatTheParsedPathFinds)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Sub"_qs, FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Stra\u00DFe\\x"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\\u00C9t\u00E9"_qs, FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\\u212A"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\a b\\...\\ x "_qs));
    ASSERT_TRUE(fs.AddFile(u"C:\\Top\\file.txt"_qs, "data"));
    const QString deep = u"C:\\"_qs + QString(MAX_PATH - 3, u'd');
    ASSERT_TRUE(fs.AddFolder(deep));

    const uint32_t dir = FILE_ATTRIBUTE_DIRECTORY;
    const uint32_t none = INVALID_FILE_ATTRIBUTES;
    const struct {
        QString path;
        uint32_t attributes;
    } cases[] = {
        {u"C:"_qs, dir},
        {u"c:\\"_qs, dir},
        {u"C:\\top\\SUB"_qs, dir | FILE_ATTRIBUTE_HIDDEN},
        {u"c:/top/sub/"_qs, dir | FILE_ATTRIBUTE_HIDDEN},
        {u"C:\\\\TOP\\\\sub\\\\"_qs, dir | FILE_ATTRIBUTE_HIDDEN},
        {u"C:\\top\\STRA\u00DFE\\X"_qs, dir},
        {u"C:\\top\\STRASSE"_qs, none}, // each character on its own: no SS for the sharp s
        {u"C:\\top\\\u00E9T\u00C9"_qs, dir | FILE_ATTRIBUTE_SYSTEM},
        {u"C:\\top\\ETE"_qs, none},
        {u"C:\\top\\\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3"_qs, dir},
        {u"C:\\top\\\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C3"_qs, dir},
        {u"C:\\top\\\u212A"_qs, dir},
        {u"C:\\top\\k"_qs, none}, // the Kelvin sign is not a K
        {u"C:\\top\\A B\\...\\ X "_qs, dir},
        {u"C:\\top\\a b\\..."_qs, dir},
        {u"C:\\top\\a b\\ x"_qs, none},
        {u"C:\\top\\FILE.TXT"_qs, FILE_ATTRIBUTE_NORMAL},
        {u"C:\\top\\file.txt\\"_qs, FILE_ATTRIBUTE_NORMAL},
        {u"C:\\top\\file.txt\\x"_qs, none},
        {u"C:\\top\\missing\\..\\sub"_qs, dir | FILE_ATTRIBUTE_HIDDEN},
        {u"C:\\top\\sub\\..\\..\\..\\TOP"_qs, dir},
        {u"C:\\top\\.\\sub\\."_qs, dir | FILE_ATTRIBUTE_HIDDEN},
        {u"C:\\top\\a<b"_qs, none},
        {u"C:\\top\\sub\\..\\a|b\\..\\sub"_qs, none},
        {u"C:\\top\\a:b"_qs, none},
        {u"C:\\top\\a\u0001"_qs, none},
        {u"C:\\missing\\sub"_qs, none},
        {u"D:\\top"_qs, none},
        {deep, dir},
        {deep + u"\\"_qs, none}, // longer than a path may be
        {deep.toLower(), dir},
    };
    const QString listed[] = {u"C:"_qs, u"C:\\top"_qs, u"C:\\top\\a b"_qs, u"C:\\top\\a b\\..."_qs};
    auto check = [&](const char* when) {
        for (const auto& c : cases) {
            EXPECT_EQ(fs.GetFileAttributes(c.path), c.attributes) << when << ' ' << c.path.toStdString();
            if (c.path.size() + 2 <= MAX_PATH) {
                const QString parsed = c.path.left(2) + u"\\."_qs + c.path.mid(2);
                EXPECT_EQ(fs.GetFileAttributes(parsed), c.attributes) << when << ' ' << parsed.toStdString();
            }
        }
        // Not a path on a drive at all.
        for (const QString& path : {u"c:top"_qs, u"1:\\top"_qs, u"C"_qs, u""_qs, u"\\top"_qs})
            EXPECT_EQ(fs.GetFileAttributes(path), none) << when << ' ' << path.toStdString();
        // A listing names its folder as the parsed path does.
        const QString expected[] = {u"C:\\"_qs, u"C:\\top"_qs, u"C:\\top\\a b"_qs, u"C:\\top\\a b\\..."_qs};
        for (size_t i = 0; i < std::size(listed); ++i) {
            QString folder;
            EXPECT_TRUE(fs.ForEachEntry(listed[i], [&](const QString& f, const WinFindData&) {
                folder = f;
                return true;
            }));
            EXPECT_EQ(folder, expected[i]) << when;
        }
    };
    check("fresh");
    // Listings held, each folder found from the one listed above it.
    const WinFsListingHold held(fs);
    check("held");
    check("held again");
}

// A folder removed while listings are held is never found through the node
// it had: a new folder of the same name is.
TEST(MemWinFs, HeldListingsFollowChanges)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Sub\\x"_qs));
    const WinFsListingHold held(fs);
    auto list = [&](const QString& folder) {
        return fs.ForEachSubfolder(folder, [](const QString&, const WinFindData&) { return true; });
    };
    ASSERT_TRUE(list(u"C:"_qs));
    ASSERT_TRUE(list(u"C:\\Top"_qs));
    ASSERT_TRUE(list(u"C:\\Top\\Sub"_qs));
    EXPECT_TRUE(fs.FolderExists(u"C:\\Top\\Sub\\X"_qs));
    ASSERT_TRUE(fs.RemoveFolder(u"C:\\Top\\Sub\\x"_qs));
    ASSERT_TRUE(fs.RemoveFolder(u"C:\\Top\\Sub"_qs));
    EXPECT_FALSE(fs.FolderExists(u"C:\\Top\\Sub\\x"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Sub\\y"_qs));
    EXPECT_TRUE(fs.FolderExists(u"C:\\Top\\Sub\\y"_qs));
    ASSERT_TRUE(list(u"C:\\Top\\Sub"_qs));
    ASSERT_TRUE(fs.RenameFile(u"C:\\Top\\Sub"_qs, u"C:\\Top\\Other"_qs));
    EXPECT_FALSE(fs.FolderExists(u"C:\\Top\\Sub\\y"_qs));
    EXPECT_TRUE(fs.FolderExists(u"C:\\Top\\Other\\y"_qs));
}

// A listing tells for each entry what IsFolderHasSubfolders would say of its
// path, or leaves it unknown.
TEST(MemWinFs, ListingTellsWhatIsFolderHasSubfoldersSays)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\WithSub\\Sub"_qs));
    ASSERT_TRUE(fs.AddFile(u"C:\\Top\\OnlyFiles\\a.txt"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Empty"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Locked\\Sub"_qs));
    ASSERT_TRUE(fs.SetUnreadable(u"C:\\Top\\Locked"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Junction"_qs, FILE_ATTRIBUTE_REPARSE_POINT));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\Junction\\Sub"_qs));
    ASSERT_TRUE(fs.AddFolder(u"C:\\Top\\ToJunction\\Link"_qs, FILE_ATTRIBUTE_REPARSE_POINT));
    ASSERT_TRUE(fs.AddFile(u"C:\\Top\\file.txt"_qs));
    // Moved below a longer name, c's own path is longer than a path may be.
    ASSERT_TRUE(fs.AddFolder(u"C:\\"_qs + QString(250, u'a') + u"\\b\\c\\d"_qs));
    const QString moved = u"C:\\"_qs + QString(255, u'x');
    ASSERT_TRUE(fs.RenameFile(u"C:\\"_qs + QString(250, u'a'), moved));

    int known = 0;
    int entries = 0;
    auto check = [&](const QString& folder, const WinFindData& e) {
        ++entries;
        const QString path = MakePath(folder, e.cFileName);
        EXPECT_TRUE(e.hasSubfolders >= -1 && e.hasSubfolders <= 1) << path.toStdString();
        if (e.hasSubfolders >= 0) {
            ++known;
            EXPECT_EQ(e.hasSubfolders == 1, fs.IsFolderHasSubfolders(path)) << path.toStdString();
        }
        return true;
    };
    for (const QString& folder :
         {u"C:\\Top"_qs, u"c:/top/"_qs, u"C:\\"_qs, u"C:\\Top\\Junction"_qs, moved, moved + u"\\b"_qs}) {
        fs.ForEachSubfolder(folder, check);
        fs.ForEachEntry(folder, check);
    }
    EXPECT_EQ(entries, 2 * (6 + 7) + 2 * 2 + 2 + 2 + 2);
    EXPECT_EQ(known, entries - 2); // all but c, twice
}

TEST(MemWinFs, SubfoldersComeInNameOrderWithTheirAttributesAndStopWhenAsked)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddFolder(u"C:\\top\\b"_qs);
    fs.AddFolder(u"C:\\top\\_x"_qs);
    fs.AddFolder(u"C:\\top\\A"_qs, FILE_ATTRIBUTE_HIDDEN);
    fs.AddFolder(u"C:\\top\\c"_qs, FILE_ATTRIBUTE_SYSTEM);
    fs.AddFolder(u"C:\\top\\Junction"_qs, FILE_ATTRIBUTE_REPARSE_POINT);
    fs.AddFile(u"C:\\top\\a.txt"_qs);

    EXPECT_EQ(Subfolders(fs, u"C:\\top"_qs), (QStringList{u"A"_qs, u"b"_qs, u"c"_qs, u"Junction"_qs, u"_x"_qs}));
    bool ok = false;
    EXPECT_EQ(Subfolders(fs, u"C:\\top\\"_qs, 2, &ok), (QStringList{u"A"_qs, u"b"_qs}));
    EXPECT_TRUE(ok);
    int entries = 0;
    fs.ForEachEntry(u"C:\\top"_qs, [&](const QString&, const WinFindData&) { return ++entries > 0; });
    EXPECT_EQ(entries, 6);

    EXPECT_EQ(fs.GetFileAttributes(u"C:\\top\\a"_qs), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(fs.GetFileAttributes(u"C:\\top\\C"_qs), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(fs.GetFileAttributes(u"C:\\top\\junction"_qs), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(fs.GetFileAttributes(u"C:\\top\\a.txt"_qs), FILE_ATTRIBUTE_NORMAL);

    EXPECT_TRUE(fs.IsFolderHasSubfolders(u"C:\\top"_qs));
    EXPECT_FALSE(fs.IsFolderHasSubfolders(u"C:\\top\\b"_qs));
    fs.SetUnreadable(u"C:\\top"_qs);
    Subfolders(fs, u"C:\\top"_qs, 1000, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(fs.IsFolderHasSubfolders(u"C:\\top"_qs));
    Subfolders(fs, u"C:\\missing"_qs, 1000, &ok);
    EXPECT_FALSE(ok);
}

TEST(MemWinFs, SharesAndMappedNetworkDrives)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddDrive(u'E', DRIVE_CDROM);
    fs.AddDrive(u'F', DRIVE_REMOVABLE);
    EXPECT_FALSE(fs.AddShare(u"\\\\srv"_qs));
    ASSERT_TRUE(fs.AddShare(u"\\\\Srv\\Docs"_qs));
    ASSERT_TRUE(fs.AddFolder(u"\\\\srv\\docs\\Team"_qs));
    EXPECT_EQ(Subfolders(fs, u"\\\\SRV\\DOCS"_qs), QStringList{u"Team"_qs});
    EXPECT_TRUE(fs.FolderExists(u"\\\\srv\\docs\\"_qs));
    EXPECT_FALSE(fs.FolderExists(u"\\\\srv\\other"_qs));

    ASSERT_TRUE(fs.MapNetworkDrive(u'N', u"\\\\srv\\docs"_qs));
    EXPECT_EQ(fs.GetDriveType(13), DRIVE_REMOTE);
    EXPECT_TRUE(fs.FolderExists(u"N:\\team"_qs)); // the share's own content
    EXPECT_EQ(fs.GetUniversalName(u"N:\\Team\\x"_qs), u"\\\\Srv\\Docs\\Team\\x"_qs);
    EXPECT_EQ(fs.GetUniversalName(u"C:\\Team"_qs), QString());
    EXPECT_EQ(fs.GetLogicalDrives(), (QStringList{u"C:\\"_qs, u"E:\\"_qs, u"F:\\"_qs, u"N:\\"_qs}));

    EXPECT_EQ(fs.QueryDosDevice(u"E:"_qs), u"\\Device\\CdRom0"_qs);
    EXPECT_EQ(fs.QueryDosDevice(u"f:\\"_qs), u"\\Device\\HarddiskVolume2"_qs);
    EXPECT_EQ(fs.QueryDosDevice(u"G:"_qs), QString());
}

TEST(MemWinFs, AtomicWriteKeepsTheOldFileWhenItFails)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.SetClock([] { return FileTime(1000); });
    ASSERT_TRUE(fs.WriteFileAtomic(u"C:\\cfg.xml"_qs, "old"));
    EXPECT_EQ(fs.GetTime(u"C:\\CFG.XML"_qs), FileTime(1000));

    fs.FailNextWrite();
    fs.SetClock([] { return FileTime(2000); });
    EXPECT_FALSE(fs.WriteFileAtomic(u"C:\\cfg.xml"_qs, "new"));
    EXPECT_EQ(fs.ReadFile(u"C:\\cfg.xml"_qs), QByteArray("old"));
    EXPECT_EQ(fs.GetTime(u"C:\\cfg.xml"_qs), FileTime(1000));
    EXPECT_TRUE(fs.WriteFileAtomic(u"C:\\cfg.xml"_qs, "new")); // one failure only
    EXPECT_EQ(fs.ReadFile(u"C:\\cfg.xml"_qs), QByteArray("new"));

    EXPECT_FALSE(fs.WriteFileAtomic(u"C:\\no\\such\\folder.xml"_qs, "x"));
    ASSERT_TRUE(fs.SetReadOnly(u"C:\\cfg.xml"_qs, true));
    EXPECT_EQ(fs.GetFileAttributes(u"C:\\cfg.xml"_qs), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(fs.WriteFileAtomic(u"C:\\cfg.xml"_qs, "x"));
    EXPECT_FALSE(fs.DeleteFile(u"C:\\cfg.xml"_qs));
    EXPECT_TRUE(fs.DeleteFile(u"C:\\cfg.xml"_qs, true));
    EXPECT_FALSE(fs.Exists(u"C:\\cfg.xml"_qs));
}

TEST(MemWinFs, RenameCopyAndRemoveFollowWindowsRules)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddFile(u"C:\\a\\one.txt"_qs, "1", FILE_ATTRIBUTE_HIDDEN);
    fs.AddFile(u"C:\\a\\two.txt"_qs, "2");
    fs.AddFolder(u"C:\\a\\sub"_qs);

    EXPECT_FALSE(fs.RenameFile(u"C:\\a"_qs, u"C:\\a\\sub\\a"_qs)); // into itself
    EXPECT_FALSE(fs.RenameFile(u"C:\\a\\one.txt"_qs, u"C:\\a\\TWO.txt"_qs, false));
    EXPECT_FALSE(fs.RenameFile(u"C:\\a\\one.txt"_qs, u"C:\\a\\sub"_qs));
    EXPECT_TRUE(fs.RenameFile(u"C:\\a\\one.txt"_qs, u"C:\\a\\two.txt"_qs));
    EXPECT_EQ(fs.ReadFile(u"C:\\a\\two.txt"_qs), QByteArray("1"));

    EXPECT_FALSE(fs.CopyFile(u"C:\\a\\two.txt"_qs, u"C:\\a\\two.txt"_qs, true));
    EXPECT_TRUE(fs.CopyFile(u"C:\\a\\two.txt"_qs, u"C:\\a\\sub\\copy.txt"_qs, true));
    EXPECT_EQ(fs.GetFileAttributes(u"C:\\a\\sub\\copy.txt"_qs), FILE_ATTRIBUTE_HIDDEN);
    fs.FailNextWrite();
    EXPECT_FALSE(fs.CopyFile(u"C:\\a\\two.txt"_qs, u"C:\\a\\three.txt"_qs));
    EXPECT_FALSE(fs.Exists(u"C:\\a\\three.txt"_qs));

    EXPECT_FALSE(fs.RemoveFolder(u"C:\\a\\sub"_qs)); // not empty
    EXPECT_FALSE(fs.RemoveFolder(u"C:\\"_qs));
    EXPECT_TRUE(fs.DeleteFile(u"C:\\a\\sub\\copy.txt"_qs));
    EXPECT_TRUE(fs.RemoveFolder(u"C:\\a\\SUB"_qs));
    EXPECT_TRUE(fs.CreateFolder(u"C:\\x\\y\\z"_qs));
    EXPECT_TRUE(fs.CreateFolder(u"C:\\X\\Y"_qs));           // there already
    EXPECT_FALSE(fs.CreateFolder(u"C:\\a\\two.txt\\z"_qs)); // a file is in the way
}

TEST(MemWinFs, StandardLayoutGivesTheSpecialFolders)
{
    MemWinFs fs;
    fs.CreateStandardLayout(u"Alice"_qs);
    const struct {
        int csidl;
        const char16_t* path;
    } cases[] = {
        {CSIDL_PERSONAL, u"C:\\Users\\Alice\\Documents"},
        {CSIDL_DESKTOPDIRECTORY, u"C:\\Users\\Alice\\Desktop"},
        {CSIDL_APPDATA, u"C:\\Users\\Alice\\AppData\\Roaming"},
        {CSIDL_PROFILE, u"C:\\Users\\Alice"},
        {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
        {CSIDL_PROGRAM_FILESX86, u"C:\\Program Files (x86)"},
        {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
        {CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"},
        {CSIDL_PROGRAMS, u"C:\\Users\\Alice\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fs.GetSpecialFolderPath(c.csidl), QString::fromUtf16(c.path)) << c.csidl;
        EXPECT_TRUE(fs.FolderExists(QString::fromUtf16(c.path))) << c.csidl;
    }
    EXPECT_EQ(fs.GetSpecialFolderPath(CSIDL_DRIVES), QString());
    EXPECT_EQ(fs.GetWindowsDirectory(), u"C:\\Windows"_qs);
    EXPECT_EQ(fs.GetCurrentUser(), u"Alice"_qs);
    EXPECT_EQ(fs.GetUserAccounts(), QStringList{u"Alice"_qs});
    EXPECT_TRUE(fs.GetFileAttributes(u"C:\\Windows"_qs) & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_TRUE(fs.GetFileAttributes(u"C:\\Windows\\System32"_qs) & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_FALSE(fs.GetFileAttributes(u"C:\\Users"_qs) & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(fs.GetDriveType(2), DRIVE_FIXED);
}

TEST(MemWinFs, ShortNamesMakeTheShortPath)
{
    MemWinFs fs;
    fs.CreateStandardLayout();
    fs.AddFolder(u"C:\\Program Files\\Quorvanta Admin"_qs);
    ASSERT_TRUE(fs.SetShortName(u"C:\\program files"_qs, u"PROGRA~1"_qs));
    ASSERT_TRUE(fs.SetShortName(u"C:\\Program Files\\Quorvanta Admin"_qs, u"QUORVA~1"_qs));
    EXPECT_EQ(fs.ConvertToShortPath(u"C:\\Program Files\\Quorvanta Admin"_qs), u"C:\\PROGRA~1\\QUORVA~1"_qs);
    EXPECT_EQ(fs.ConvertToShortPath(u"C:\\Windows"_qs), u"C:\\Windows"_qs);
    EXPECT_EQ(fs.GetFindData(u"C:\\Program Files"_qs)->cAlternateFileName, u"PROGRA~1"_qs);
}

// --- mapped onto host folders

namespace {
struct HostFixture {
    ScopedHome home;
    testenv::KeptTempDir outside; // a folder that no drive shows
    QString d;                    // host folder of D:
    QString share;                // host folder of \\srv\pub
    std::unique_ptr<HostWinFs> fs;

    HostFixture()
    {
        d = home.file(u"d"_qs);
        share = home.file(u"pub"_qs);
        MakeHostFolder(d);
        MakeHostFolder(share);
    }
    void Open()
    {
        HostMapping m;
        m.drives[3] = {DRIVE_FIXED, d, {}};
        m.drives[4] = {DRIVE_CDROM, home.file(u"cd"_qs), {}};
        m.drives[13] = {DRIVE_REMOTE, {}, u"\\\\srv\\pub"_qs};
        m.shares.push_back({u"\\\\srv\\pub"_qs, share});
        fs = std::make_unique<HostWinFs>(m);
    }
};
} // namespace

TEST(HostWinFs, SandboxDriveIsMadeOnFirstRun)
{
    ScopedHome home;
    HostWinFs fs;
    EXPECT_EQ(fs.GetLogicalDrives(), (QStringList{u"C:\\"_qs, u"Z:\\"_qs}));
    EXPECT_EQ(fs.GetDriveType(2), DRIVE_FIXED);
    const QString sandbox = home.file(u"sandbox/C"_qs);
    EXPECT_EQ(fs.Mapping().drives[2].hostFolder, sandbox);
    for (const QString& folder :
         {fs.GetWindowsDirectory(), fs.GetSystemDirectory(), u"C:\\Program Files"_qs, u"C:\\Program Files (x86)"_qs,
          u"C:\\ProgramData"_qs, fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY),
          fs.GetSpecialFolderPath(CSIDL_PERSONAL), fs.GetSpecialFolderPath(CSIDL_APPDATA),
          u"C:\\Users\\Public\\Desktop"_qs})
        EXPECT_TRUE(fs.FolderExists(folder)) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(sandbox + u"/Windows/System32"_qs).isDir());
    EXPECT_TRUE(fs.GetFileAttributes(u"C:\\WINDOWS\\system32"_qs) & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_FALSE(fs.GetFileAttributes(u"C:\\Program Files"_qs) & FILE_ATTRIBUTE_SYSTEM);
    EXPECT_TRUE(fs.GetSpecialFolderPath(CSIDL_PROFILE).endsWith(u'\\' + fs.GetCurrentUser()));
    EXPECT_TRUE(fs.GetUserAccounts().startsWith(fs.GetCurrentUser()));
    EXPECT_TRUE(fs.FolderExists(u"Z:\\"_qs));
    EXPECT_EQ(fs.HostPath(u"Z:\\etc"_qs), u"/etc"_qs);

    // The mapping is kept, the sandbox relative to the data folder, and a
    // second start leaves the sandbox as it is.
    EXPECT_EQ(RegKey(HostWinFs::MappingKey() + u"\\Drives\\C"_qs, false).GetString(u"Path"_qs), u"sandbox/C"_qs);
    ASSERT_TRUE(QDir(sandbox + u"/Program Files (x86)"_qs).removeRecursively());
    RegStore::Instance().DropCache();
    HostWinFs again;
    EXPECT_FALSE(again.Exists(u"C:\\Program Files (x86)"_qs));
    EXPECT_TRUE(again.GetFileAttributes(u"C:\\Windows"_qs) & FILE_ATTRIBUTE_SYSTEM);

    // The whole path an earlier version stored becomes relative; a folder the
    // user chose stays; a relative path never leads out of the data folder.
    const QString drives = HostWinFs::MappingKey() + u"\\Drives\\"_qs;
    RegKey(drives + u"C"_qs).SetString(u"Path"_qs, sandbox);
    RegKey(drives + u"D"_qs).SetString(u"Path"_qs, home.file(u"chosen"_qs));
    RegKey(drives + u"E"_qs).SetString(u"Path"_qs, u"../outside"_qs);
    RegKey(drives + u"F"_qs).SetString(u"Path"_qs, u"sandbox/F"_qs);
    const HostMapping m = HostWinFs::LoadMapping();
    EXPECT_EQ(RegKey(drives + u"C"_qs, false).GetString(u"Path"_qs), u"sandbox/C"_qs);
    EXPECT_EQ(m.drives[2].hostFolder, sandbox);
    EXPECT_EQ(m.drives[3].hostFolder, home.file(u"chosen"_qs));
    EXPECT_EQ(RegKey(drives + u"D"_qs, false).GetString(u"Path"_qs), home.file(u"chosen"_qs));
    EXPECT_TRUE(m.drives[4].hostFolder.isEmpty());
    EXPECT_EQ(m.drives[5].hostFolder, home.file(u"sandbox/F"_qs));
}

// A name the host does not hold as spelled is found in another spelling:
// each character upper-cased on its own, the first in listing order when
// several match. Names of ASCII only are compared without being decoded, so
// the table crosses ASCII and other names both ways. With the listings held
// (as a load holds them), every answer is the same, asked once or again from
// the listing held by then; files and folders keep their kind.
TEST(HostWinFs, FindsOtherSpellingsOfAName)
{
    HostFixture f;
    const QString hostNames[] = {u"Alpha"_qs,
                                 u"Alphabet"_qs,
                                 u"BETA"_qs,
                                 u"Beta"_qs,
                                 u"\u0131ce"_qs /* dotless i */,
                                 u"\u017Fun"_qs /* long s */,
                                 u"\u00C9clair"_qs,
                                 u"Stra\u00DFe"_qs,
                                 u"\u212A"_qs /* Kelvin sign */,
                                 u"plain"_qs,
                                 u"two words"_qs};
    for (const QString& n : hostNames)
        ASSERT_TRUE(MakeHostFolder(f.d + u"/top/"_qs + n));
    for (const QString& n : {u"Gamma.txt"_qs, u"gamma.TXT"_qs, u"\u00C9t\u00E9.doc"_qs})
        ASSERT_TRUE(MakeHostFile(f.d + u"/top/"_qs + n, "x"));
    f.Open();
    const struct {
        QString asked;
        QString found; // empty: none
        bool file = false;
    } cases[] = {
        {u"ALPHA"_qs, u"Alpha"_qs},
        {u"alphabet"_qs, u"Alphabet"_qs},
        {u"alph"_qs, {}},
        {u"alphas"_qs, {}},
        {u"beta"_qs, u"BETA"_qs}, // neither spelled so: the first in listing order
        {u"Beta"_qs, u"Beta"_qs}, // spelled so
        {u"ICE"_qs, u"\u0131ce"_qs},
        {u"ice"_qs, u"\u0131ce"_qs},
        {u"\u0131CE"_qs, u"\u0131ce"_qs},
        {u"SUN"_qs, u"\u017Fun"_qs},
        {u"\u00E9CLAIR"_qs, u"\u00C9clair"_qs},
        {u"ECLAIR"_qs, {}},
        {u"STRA\u00DFE"_qs, u"Stra\u00DFe"_qs},
        {u"STRASSE"_qs, {}},
        {u"k"_qs, {}}, // the Kelvin sign is not a K
        {u"PLAIN"_qs, u"plain"_qs},
        {u"pla\u0131n"_qs, u"plain"_qs}, // an ASCII host name for a name that is not
        {u"TWO WORDS"_qs, u"two words"_qs},
        {u"two_words"_qs, {}},
        {u"GAMMA.txt"_qs, u"Gamma.txt"_qs, true},
        {u"gamma.TXT"_qs, u"gamma.TXT"_qs, true},
        {u"\u00C9T\u00C9.DOC"_qs, u"\u00C9t\u00E9.doc"_qs, true},
        {u"ete.doc"_qs, {}, true},
    };
    auto check = [&](const char* when) {
        for (const auto& c : cases) {
            const QString path = u"D:\\top\\"_qs + c.asked;
            const std::optional<WinFindData> d = f.fs->GetFindData(path);
            EXPECT_EQ(d ? d->cFileName : QString(), c.found) << when << ' ' << c.asked.toStdString();
            EXPECT_EQ(f.fs->FolderExists(path), !c.found.isEmpty() && !c.file) << when << ' ' << c.asked.toStdString();
            EXPECT_EQ(f.fs->FileExists(path), !c.found.isEmpty() && c.file) << when << ' ' << c.asked.toStdString();
        }
    };
    check("fresh");
    const WinFsListingHold held(*f.fs);
    check("held");
    check("held again");
}

// Held listings never hide a change made through the disk; one made by
// others is seen once the listings are forgotten or let go, and a name gone
// meanwhile is never found.
TEST(HostWinFs, HeldListingsFollowChanges)
{
    HostFixture f;
    ASSERT_TRUE(MakeHostFolder(f.d + u"/top/Old"_qs));
    f.Open();
    const QString asked = u"D:\\top\\NEW"_qs;
    {
        const WinFsListingHold held(*f.fs);
        EXPECT_FALSE(f.fs->FolderExists(asked)); // the folder's listing is held now
        ASSERT_TRUE(f.fs->CreateFolder(u"D:\\top\\New"_qs));
        EXPECT_TRUE(f.fs->FolderExists(asked));
        ASSERT_TRUE(f.fs->RenameFile(u"D:\\top\\New"_qs, u"D:\\top\\Newer"_qs));
        EXPECT_FALSE(f.fs->FolderExists(asked));
        EXPECT_TRUE(f.fs->FolderExists(u"D:\\top\\NEWER"_qs));
        ASSERT_TRUE(f.fs->RemoveFolder(u"D:\\top\\Newer"_qs));
        EXPECT_FALSE(f.fs->FolderExists(u"D:\\top\\NEWER"_qs));

        ASSERT_TRUE(MakeHostFolder(f.d + u"/top/New"_qs)); // by others
        EXPECT_FALSE(f.fs->FolderExists(asked));           // the held listing answers
        f.fs->ForgetListings();
        EXPECT_TRUE(f.fs->FolderExists(asked));
        ASSERT_TRUE(QDir(f.d + u"/top/New"_qs).removeRecursively());
        EXPECT_FALSE(f.fs->FolderExists(asked)); // a held spelling is looked at on the disk
    }
    EXPECT_FALSE(f.fs->FolderExists(asked)); // let go: the disk answers
}

TEST(HostWinFs, ShowsHostEntriesAsWindowsEntries)
{
    HostFixture f;
    ASSERT_TRUE(MakeHostFolder(f.d + u"/top/Beta"_qs));
    MakeHostFolder(f.d + u"/top/alpha"_qs);
    MakeHostFolder(f.d + u"/top/.cache"_qs);
    MakeHostFolder(f.d + u"/top/bad:name"_qs);
    MakeHostFolder(f.d + u"/top/back\\slash"_qs);
    MakeHostFolder(f.d + u"/top/q?"_qs);
    ASSERT_TRUE(QFile::link(f.d + u"/top/alpha"_qs, f.d + u"/top/link"_qs));
    ASSERT_TRUE(QFile::link(f.d + u"/top/missing"_qs, f.d + u"/top/dangling"_qs));
    ASSERT_TRUE(MakeHostFile(f.d + u"/top/ro.txt"_qs, "abc"));
    ::chmod(QFile::encodeName(f.d + u"/top/ro.txt"_qs).constData(), 0444);
    f.Open();
    const WinFs& fs = *f.fs;

    EXPECT_EQ(fs.GetLogicalDrives(), (QStringList{u"D:\\"_qs, u"E:\\"_qs, u"N:\\"_qs}));
    EXPECT_EQ(Subfolders(fs, u"d:\\TOP"_qs), (QStringList{u".cache"_qs, u"alpha"_qs, u"Beta"_qs, u"link"_qs}));
    QStringList all;
    fs.ForEachEntry(u"D:\\top"_qs, [&](const QString&, const WinFindData& e) {
        all.append(e.cFileName);
        return true;
    });
    EXPECT_EQ(all, (QStringList{u".cache"_qs, u"alpha"_qs, u"Beta"_qs, u"dangling"_qs, u"link"_qs, u"ro.txt"_qs}));

    EXPECT_EQ(fs.GetFileAttributes(u"D:\\top\\.CACHE"_qs), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(fs.GetFileAttributes(u"D:\\top\\link"_qs), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(fs.GetFileAttributes(u"D:\\top\\dangling"_qs), FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(fs.GetFileAttributes(u"D:\\top\\ro.txt"_qs), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(fs.GetFindData(u"D:\\TOP\\RO.TXT"_qs)->cFileName, u"ro.txt"_qs);
    EXPECT_EQ(fs.GetFindData(u"D:\\top\\ro.txt"_qs)->nFileSize, 3u);
    EXPECT_EQ(fs.GetFileAttributes(u"D:\\top\\bad:name"_qs), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(fs.GetFileAttributes(u"D:\\"_qs), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(fs.GetFileAttributes(u"E:\\"_qs), INVALID_FILE_ATTRIBUTES); // a drive without its folder
    EXPECT_EQ(fs.GetDriveType(4), DRIVE_CDROM);
    EXPECT_TRUE(fs.IsFolderHasSubfolders(u"D:\\top"_qs));
    EXPECT_FALSE(fs.IsFolderHasSubfolders(u"D:\\top\\alpha"_qs));
    EXPECT_TRUE(fs.GetTime(u"D:\\top\\ro.txt"_qs).value_or(0) > 0);
}

// Folders below base that a has-sub-folder test must tell apart, by name:
// empty, files only, a link to a folder, a link to a file, a dangling link,
// a folder whose only sub-folder has a name Windows cannot show, and files
// with a folder. Beside them lie the link targets "target" (a folder with a
// sub-folder) and "file.txt".
namespace {
QStringList MakeSubfolderCases(const QString& base)
{
    const QStringList cases = {u"empty"_qs,    u"files"_qs,   u"dirlink"_qs, u"filelink"_qs,
                               u"dangling"_qs, u"badname"_qs, u"mixed"_qs};
    EXPECT_TRUE(MakeHostFolder(base + u"/target/sub"_qs));
    EXPECT_TRUE(MakeHostFile(base + u"/file.txt"_qs, "f"));
    for (const QString& c : cases)
        EXPECT_TRUE(MakeHostFolder(base + u"/"_qs + c));
    EXPECT_TRUE(MakeHostFile(base + u"/files/a.txt"_qs, "a"));
    EXPECT_TRUE(MakeHostFile(base + u"/files/b.txt"_qs, "b"));
    EXPECT_TRUE(QFile::link(base + u"/target"_qs, base + u"/dirlink/in"_qs));
    EXPECT_TRUE(QFile::link(base + u"/file.txt"_qs, base + u"/filelink/in"_qs));
    EXPECT_TRUE(QFile::link(base + u"/missing"_qs, base + u"/dangling/in"_qs));
    EXPECT_TRUE(MakeHostFolder(base + u"/badname/bad:name"_qs));
    EXPECT_TRUE(MakeHostFile(base + u"/mixed/a.txt"_qs, "a"));
    EXPECT_TRUE(MakeHostFolder(base + u"/mixed/sub"_qs));
    return cases;
}
} // namespace

// The has-sub-folder test stops at the first folder it meets; it must agree
// with the full listing whatever else the folder holds.
TEST(HostWinFs, HasSubfoldersAgreesWithTheListing)
{
    HostFixture f;
    const QStringList cases = MakeSubfolderCases(f.d);
    f.Open();
    for (const QString& c : cases) {
        const QString path = u"D:\\"_qs + c;
        EXPECT_EQ(f.fs->IsFolderHasSubfolders(path), !Subfolders(*f.fs, path).isEmpty()) << c.toStdString();
    }
    EXPECT_TRUE(f.fs->IsFolderHasSubfolders(u"D:\\mixed"_qs));
    EXPECT_FALSE(f.fs->IsFolderHasSubfolders(u"D:\\files"_qs));
    EXPECT_FALSE(f.fs->IsFolderHasSubfolders(u"D:\\nowhere"_qs));
}

// The sub-folder listing tells for each entry what IsFolderHasSubfolders
// says of its path (asked relative to the listed folder, not by path), or
// leaves it unknown: for a link, and where the entry's own path is longer
// than a path may be.
TEST(HostWinFs, ListingTellsWhatIsFolderHasSubfoldersSays)
{
    HostFixture f;
    EXPECT_EQ(MakeSubfolderCases(f.d + u"/top"_qs).size(), 7);
    MakeHostFolder(f.d + u"/top/locked/sub"_qs);
    ASSERT_TRUE(QFile::link(f.d + u"/top/target"_qs, f.d + u"/top/link"_qs));
    // Listed from the long folder, the second one's own path is too long.
    const QString longName(200, u'l');
    MakeHostFolder(f.d + u"/top/"_qs + longName + u"/"_qs + QString(100, u'm') + u"/sub"_qs);
    ::chmod(QFile::encodeName(f.d + u"/top/locked"_qs).constData(), 0);
    f.Open();

    int entries = 0;
    int known = 0;
    for (const QString& folder : {u"D:\\top"_qs, u"d:/TOP/"_qs, u"D:\\top\\"_qs + longName}) {
        ASSERT_TRUE(f.fs->ForEachSubfolder(folder, [&](const QString& parent, const WinFindData& e) {
            ++entries;
            const QString path = MakePath(parent, e.cFileName);
            if (e.hasSubfolders >= 0) {
                ++known;
                EXPECT_EQ(e.hasSubfolders == 1, f.fs->IsFolderHasSubfolders(path)) << path.toStdString();
            }
            return true;
        }));
    }
    ::chmod(QFile::encodeName(f.d + u"/top/locked"_qs).constData(), 0755);
    // target, link, the long one and the eight cases, twice; then the one
    // below the long name.
    EXPECT_EQ(entries, 2 * 11 + 1);
    EXPECT_EQ(known, 2 * 10); // all but the link twice and the long path
}

TEST(HostWinFs, SharesAndNetworkDrives)
{
    HostFixture f;
    MakeHostFolder(f.share + u"/Docs"_qs);
    f.Open();
    EXPECT_EQ(Subfolders(*f.fs, u"\\\\SRV\\Pub"_qs), QStringList{u"Docs"_qs});
    EXPECT_TRUE(f.fs->FolderExists(u"N:\\docs"_qs));
    EXPECT_EQ(f.fs->GetUniversalName(u"N:\\Docs"_qs), u"\\\\srv\\pub\\Docs"_qs);
    EXPECT_FALSE(f.fs->Exists(u"\\\\srv\\other"_qs));
    EXPECT_TRUE(f.fs->WriteFileAtomic(u"\\\\srv\\pub\\docs\\a.txt"_qs, "x"));
    EXPECT_TRUE(QFile::exists(f.share + u"/Docs/a.txt"_qs));
}

TEST(HostWinFs, PathsNeverLeaveTheDriveFolder)
{
    HostFixture f;
    MakeHostFile(f.outside.file(u"secret.txt"_qs), "s");
    ASSERT_TRUE(QFile::link(f.outside.path(), f.d + u"/out"_qs));
    f.Open();
    HostWinFs& fs = *f.fs;

    // ".." stops at the drive root.
    EXPECT_EQ(fs.HostPath(u"D:\\..\\..\\..\\x"_qs), f.d + u"/x"_qs);
    EXPECT_TRUE(fs.WriteFileAtomic(u"D:\\..\\..\\escape.txt"_qs, "e"));
    EXPECT_TRUE(QFile::exists(f.d + u"/escape.txt"_qs));
    EXPECT_TRUE(fs.CreateFolder(u"D:\\a\\..\\..\\b"_qs));
    EXPECT_TRUE(QFileInfo(f.d + u"/b"_qs).isDir());

    // A link out of the drive may be read through, but nothing changes there.
    EXPECT_EQ(fs.ReadFile(u"D:\\out\\secret.txt"_qs), QByteArray("s"));
    EXPECT_FALSE(fs.WriteFileAtomic(u"D:\\out\\new.txt"_qs, "n"));
    EXPECT_FALSE(fs.WriteFileAtomic(u"D:\\out\\secret.txt"_qs, "n"));
    EXPECT_FALSE(fs.CreateFolder(u"D:\\out\\dir"_qs));
    EXPECT_FALSE(fs.DeleteFile(u"D:\\out\\secret.txt"_qs));
    EXPECT_FALSE(fs.RenameFile(u"D:\\out\\secret.txt"_qs, u"D:\\taken.txt"_qs));
    EXPECT_FALSE(fs.CopyFile(u"D:\\escape.txt"_qs, u"D:\\out\\copy.txt"_qs));
    EXPECT_FALSE(fs.SetReadOnly(u"D:\\out\\secret.txt"_qs, true));
    EXPECT_EQ(QDir(f.outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{u"secret.txt"_qs});
    // The link itself lies in the drive and may go.
    EXPECT_TRUE(fs.RemoveFolder(u"D:\\out"_qs));
    EXPECT_TRUE(QFile::exists(f.outside.file(u"secret.txt"_qs)));

    EXPECT_FALSE(fs.CreateFolder(u"D:\\"_qs + QString(MAX_PATH, u'x')));
    EXPECT_EQ(fs.GetFileAttributes(u"Q:\\"_qs), INVALID_FILE_ATTRIBUTES);
}

TEST(HostWinFs, AtomicWriteKeepsTheOldFileWhenItFails)
{
    HostFixture f;
    f.Open();
    HostWinFs& fs = *f.fs;
    ASSERT_TRUE(fs.WriteFileAtomic(u"D:\\cfg.xml"_qs, "old content"));
    fs.FailNextWrite();
    EXPECT_FALSE(fs.WriteFileAtomic(u"D:\\CFG.xml"_qs, "new content"));
    EXPECT_EQ(fs.ReadFile(u"D:\\cfg.xml"_qs), QByteArray("old content"));
    EXPECT_EQ(QDir(f.d).entryList(QDir::Files | QDir::Hidden), QStringList{u"cfg.xml"_qs}); // no leftovers
    EXPECT_TRUE(fs.WriteFileAtomic(u"D:\\CFG.xml"_qs, "new content"));
    EXPECT_EQ(fs.ReadFile(u"D:\\cfg.xml"_qs), QByteArray("new content"));
    EXPECT_EQ(QDir(f.d).entryList(QDir::Files), QStringList{u"cfg.xml"_qs}); // the one file, rewritten

    ASSERT_TRUE(fs.SetReadOnly(u"D:\\cfg.xml"_qs, true));
    EXPECT_FALSE(fs.WriteFileAtomic(u"D:\\cfg.xml"_qs, "x"));
    EXPECT_FALSE(fs.DeleteFile(u"D:\\cfg.xml"_qs));
    EXPECT_TRUE(fs.SetReadOnly(u"D:\\cfg.xml"_qs, false));
    EXPECT_TRUE(fs.WriteFileAtomic(u"D:\\cfg.xml"_qs, "x"));
}

TEST(HostWinFs, ChangesKeepAttributesTheHostCannotShow)
{
    HostFixture f;
    MakeHostFolder(f.d + u"/dir/inner"_qs);
    f.Open();
    ASSERT_TRUE(f.fs->SetFileAttributes(u"D:\\DIR\\inner"_qs, FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(f.fs->WriteFileAtomic(u"D:\\dir\\f.txt"_qs, "f"));
    ASSERT_TRUE(f.fs->SetFileAttributes(u"D:\\dir\\f.txt"_qs, FILE_ATTRIBUTE_SYSTEM));
    EXPECT_TRUE(f.fs->RenameFile(u"D:\\dir"_qs, u"D:\\Moved"_qs));
    EXPECT_TRUE(f.fs->CopyFile(u"D:\\moved\\f.txt"_qs, u"D:\\g.txt"_qs));
    RegStore::Instance().DropCache();
    f.Open(); // a new run reads them back
    EXPECT_EQ(f.fs->GetFileAttributes(u"D:\\Moved\\inner"_qs),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(f.fs->GetFileAttributes(u"D:\\g.txt"_qs), FILE_ATTRIBUTE_SYSTEM);
    EXPECT_EQ(f.fs->GetFileAttributes(u"D:\\dir"_qs), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(f.fs->DeleteFile(u"D:\\g.txt"_qs));
    EXPECT_TRUE(f.fs->WriteFileAtomic(u"D:\\g.txt"_qs, "again"));
    EXPECT_EQ(f.fs->GetFileAttributes(u"D:\\g.txt"_qs), FILE_ATTRIBUTE_NORMAL); // not the old file's
}
