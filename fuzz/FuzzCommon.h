#pragma once
// What the fuzz targets share: how a broken expectation is reported, and the
// holders that a load fills, over an in-memory file system.
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "tests/support/FakeMsgService.h"

#include <cstdlib>

// Aborts, so that libFuzzer keeps the input that broke the expectation.
inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The holders over the standard layout with a folder C:\Data\Sub and a file
// C:\Data\f.txt (where scripted answers relocate a missing item), and a
// message service that records instead of asking. The host, when given,
// must outlive the holders.
struct FuzzHolders {
    explicit FuzzHolders(FolderTreeHost* host = nullptr) : tree{fs, host}
    {
        fs.CreateStandardLayout();
        fs.AddFolder(QStringLiteral("C:\\Data\\Sub"));
        fs.AddFile(QStringLiteral("C:\\Data\\f.txt"));
        filters.SetBuiltInSource(&fs, QStringLiteral("C:\\Quorvanta"));
        SetMsgService(&msgs);
    }
    MemWinFs fs;
    FakeMsgService msgs;
    FolderTree tree;
    UserList users;
    FilterList filters;
    TrustedLists trusted;
};
