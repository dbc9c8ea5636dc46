/*
 * Compares the path functions with literal expected results for drive roots, network shares,
 * trailing backslashes and empty strings. Functions from one string to one string run through a
 * table helper, the others are called one by one.
 */
#include "platform/WinPath.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char16_t* in;
    const char16_t* out;
};

void Check(QString (*fn)(const QString&), std::initializer_list<Case> cases)
{
    for (const auto& c : cases)
        EXPECT_EQ(fn(QString::fromUtf16(c.in)), QString::fromUtf16(c.out)) << QString::fromUtf16(c.in).toStdString();
}
} // namespace

TEST(WinPath, StripAndAppend)
{
    // The backslash of a drive root stays, because on Windows C: without it means the current
    // directory of that drive; a share root does lose it.
    Check(StripBackSlash, {{u"C:\\", u"C:\\"},
                           {u"C:\\a\\", u"C:\\a"},
                           {u"C:\\a", u"C:\\a"},
                           {u"", u""},
                           {u"\\\\srv\\sh\\", u"\\\\srv\\sh"}});
    Check(AppendBackSlash, {{u"C:", u"C:\\"}, {u"C:\\a", u"C:\\a\\"}, {u"C:\\", u"C:\\"}, {u"", u""}});
}

TEST(WinPath, Components)
{
    Check(StripFileName, {{u"C:\\a\\b", u"C:\\a"},
                          {u"C:\\a", u"C:\\"},
                          {u"C:\\", u"C:\\"},
                          {u"\\\\srv\\sh\\x", u"\\\\srv\\sh"},
                          {u"\\\\srv\\sh", u"\\\\srv\\sh"},
                          {u"C:\\a\\b\\", u"C:\\a"}});
    Check(LastComponent, {{u"C:\\a\\b.txt", u"b.txt"},
                          {u"C:\\", u"C:\\"},
                          {u"C:\\a\\", u"a"},
                          {u"\\\\srv\\sh\\d", u"d"},
                          {u"C:x", u"x"}});
    // Dots count in the last component alone, so C:\a.d\b stays as it is.
    Check(StripExtension, {{u"C:\\a\\b.txt", u"C:\\a\\b"}, {u"C:\\a.d\\b", u"C:\\a.d\\b"}, {u"x.tar.gz", u"x.tar"}});
    EXPECT_EQ(MakePath(u"C:\\"_qs, u"a"_qs), u"C:\\a"_qs);
    EXPECT_EQ(MakePath(u"C:\\a"_qs, u"\\b"_qs), u"C:\\a\\b"_qs);
}

TEST(WinPath, Tests)
{
    EXPECT_TRUE(IsNetworkPath(u"\\\\srv\\share"_qs));
    EXPECT_FALSE(IsNetworkPath(u"C:\\srv"_qs));
    EXPECT_TRUE(IsRootFolder(u"C:\\"_qs));
    EXPECT_TRUE(IsRootFolder(u"d:"_qs));
    EXPECT_TRUE(IsRootFolder(u"\\\\srv\\share\\"_qs));
    EXPECT_FALSE(IsRootFolder(u"\\\\srv\\share\\x"_qs));
    EXPECT_FALSE(IsRootFolder(u"\\\\srv"_qs));
    EXPECT_FALSE(IsRootFolder(u"C:\\a"_qs));
    // Drive numbers start at 0 for A: c gives 2, and 25 is Z.
    EXPECT_EQ(GetDrive(u'c'), 2);
    EXPECT_EQ(GetDrive(u'1'), -1);
    EXPECT_EQ(DrivePath(25), u"Z:\\"_qs);
    EXPECT_TRUE(PathEquals(u"C:\\WINDOWS"_qs, u"c:\\windows"_qs));
    EXPECT_TRUE(PathIsUnder(u"C:\\Windows\\System32"_qs, u"c:\\windows\\"_qs));
    // A common prefix is not enough; it has to end at a separator.
    EXPECT_FALSE(PathIsUnder(u"C:\\Windows2"_qs, u"C:\\Windows"_qs));
    EXPECT_EQ(CutPath(QString(300, u'a')).size(), MAX_PATH);
}
