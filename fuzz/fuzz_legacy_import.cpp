// Feeds arbitrary bytes to the legacy archive import over an in-memory file
// system; every outcome but a clean success or a CArchiveException is a bug.
#include "FuzzCommon.h"

#include "model/FoldersSection.h"
#include "model/LegacyImport.h"
#include "model/MissingItemService.h"
#include "tests/support/ScriptedMissingItems.h"

#include <cstddef>
#include <cstdint>

namespace {

// Answers in turn: keep, skip, relocate to an existing folder or file, skip
// all.
class RotatingAnswers : public MissingItemService {
public:
    FindFolderAnswer AskMissingItem(const QString& path, bool) override
    {
        using S = ScriptedMissingItems;
        switch (m_n++ % 4) {
        case 0:
            return S::Keep();
        case 1:
            return S::Skip();
        case 2:
            return S::Relocate(path.size() % 2 ? QStringLiteral("C:\\Data") : QStringLiteral("C:\\Data\\f.txt"));
        default:
            return S::SkipAll();
        }
    }
    unsigned m_n = 0;
};

// With a program where the import looks for the trusted programs.
struct World : FuzzHolders {
    World() { fs.AddFile(QStringLiteral("C:\\Windows\\System32\\notepad.exe")); }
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
