// Feeds arbitrary bytes to the legacy archive import over an in-memory file
// system; every outcome but a clean success or a CArchiveException is a bug.
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/LegacyImport.h"
#include "model/MissingItemService.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"

#include <cstddef>
#include <cstdint>

namespace {

// Answers in turn: keep, skip, relocate to an existing folder, keep all.
class RotatingAnswers : public MissingItemService {
public:
    FindFolderAnswer AskMissingItem(const QString& path, bool) override
    {
        FindFolderAnswer a;
        switch (m_n++ % 4) {
        case 0:
            a.keepIt = true;
            break;
        case 1:
            a.skipIt = true;
            break;
        case 2:
            a.relocated = true;
            a.path = path.size() % 2 ? QStringLiteral("C:\\Data") : QStringLiteral("C:\\Data\\f.txt");
            break;
        default:
            a.skipAll = true;
            break;
        }
        return a;
    }
    unsigned m_n = 0;
};

struct World {
    World()
    {
        fs.CreateStandardLayout();
        fs.AddFolder(QStringLiteral("C:\\Data\\Sub"));
        fs.AddFile(QStringLiteral("C:\\Data\\f.txt"));
        fs.AddFile(QStringLiteral("C:\\Windows\\System32\\notepad.exe"));
        filters.SetBuiltInSource(&fs, QStringLiteral("C:\\Quorvanta"));
        SetMsgService(&msgs);
    }
    MemWinFs fs;
    FakeMsgService msgs;
    FolderTree tree{fs};
    UserList users;
    FilterList filters;
    TrustedLists trusted;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    world.msgs.Clear();
    RotatingAnswers answers;
    LegacyImporter importer;
    LegacyImportTargets targets{world.users, world.tree, world.filters, world.trusted};
    LegacyImportServices services{world.fs, answers};
    services.m_winNT = size % 2 == 0;
    QString error;
    ImportLegacyBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), importer, targets, services,
                      &error);
    return 0;
}
