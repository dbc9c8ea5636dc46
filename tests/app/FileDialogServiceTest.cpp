// The host name a file dialog returns, as a Windows path of the mapped drives.
#include "app/FileDialogService.h"
#include "platform/HostWinFs.h"

#include <gtest/gtest.h>

TEST(WindowsPathOfHost, Table)
{
    HostMapping mapping;
    mapping.drives['C' - 'A'] = {DRIVE_FIXED, QStringLiteral("/data/sandbox/C"), {}};
    mapping.drives['Z' - 'A'] = {DRIVE_FIXED, QStringLiteral("/"), {}};
    mapping.drives['N' - 'A'] = {DRIVE_REMOTE, {}, QStringLiteral("\\\\srv\\share")};
    const struct {
        const char* host;
        const char* windows;
    } rows[] = {
        {"/data/sandbox/C/ProgramData/Quorvanta.QV", "C:\\ProgramData\\Quorvanta.QV"},
        {"/data/sandbox/C", "C:\\"},
        {"/data/sandbox/C/../C/a.QV", "C:\\a.QV"},
        // The longest host folder wins; a sibling with a longer name is no
        // part of the sandbox.
        {"/data/sandbox/Cx/a.QV", "Z:\\data\\sandbox\\Cx\\a.QV"},
        {"/etc/a.QV", "Z:\\etc\\a.QV"},
        // Names Windows cannot hold name no Windows path: never another one.
        {"/data/sandbox/C/back\\slash.exe", ""},
        {"/data/sandbox/C/col:on/a.exe", ""},
        {"/data/sandbox/C/star*q?.exe", ""},
        {"/memfd:sealed-x (deleted)", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WindowsPathOfHost(mapping, QString::fromUtf8(row.host)), QString::fromUtf8(row.windows)) << row.host;

    HostMapping sandboxOnly;
    sandboxOnly.drives['C' - 'A'] = {DRIVE_FIXED, QStringLiteral("/data/sandbox/C"), {}};
    EXPECT_TRUE(WindowsPathOfHost(sandboxOnly, QStringLiteral("/etc/a.QV")).isEmpty());
}
