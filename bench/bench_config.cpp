// Loading and saving a large configuration through the document, each against
// a bare XML read or write of the same file on the same (in-memory) file
// system. Goal: counters "load_vs_xml_read" and "save_vs_xml_write" at most 2.
// Also reports the heap that the loaded configuration holds and the
// process's peak resident size.
//
// The configuration: about 100,000 folder items three levels below C:, each
// with a Default pair and one in ten with values for all 20 users; 50
// filters (built-in and custom); a master password. Every folder exists on
// the disk, so loading matches the stored items onto the filled tree.
#include "model/CAdminDoc.h"
#include "model/ConfigSections.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/AppOpts.h"
#include "platform/MemWinFs.h"
#include "platform/XmlTree.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTop = 40;
constexpr int kMiddle = 50;
constexpr int kLeaves = 49; // 40 + 40*50 + 40*50*49 = 100,040 items
constexpr int kUsers = 20;
constexpr int kFilters = 50;

const QString kPath = QStringLiteral("C:\\ProgramData\\Quorvanta\\Quorvanta.QV");
const QString kPathNoMaster = QStringLiteral("C:\\ProgramData\\Quorvanta\\NoMaster.QV");
const QString kBarePath = QStringLiteral("C:\\ProgramData\\Quorvanta\\bare.QV");
const QString kProgramFolder = QStringLiteral("C:\\Program Files\\Quorvanta");

struct Program {
    explicit Program(MemWinFs& fs) : tree(fs)
    {
        filters.SetBuiltInSource(&fs, kProgramFolder);
        record.m_password = QStringLiteral("bench master");
        tree.ResetTree(&trusted);
        doc = std::make_unique<CAdminDoc>(DocHolders{tree, users, filters, trusted, record, working},
                                          DocServices{fs, options});
    }
    FolderTree tree;
    UserList users;
    FilterList filters;
    TrustedLists trusted;
    KEY_PW_DATA_EX record;
    KPWD working;
    AppOpts options{QStringLiteral("HKCU\\Software\\Bench\\Config")};
    std::unique_ptr<CAdminDoc> doc;
};

QString Attr(int n)
{
    QString text = QStringLiteral("%1,%2").arg(1 + n % 3).arg(1 + (n / 3) % 3);
    if (n % 10 == 0)
        for (int u = 1; u <= kUsers; ++u)
            text += QStringLiteral(";%1:%2,%3").arg(u).arg(1 + (n + u) % 3).arg(1 + (n + 2 * u) % 3);
    return text;
}

// The generated configuration under record's master password.
QByteArray GenerateConfiguration(MemWinFs& fs, const KEY_PW_DATA_EX& record)
{
    QVTree tree;
    XmlTree& root = *AddRootSection(tree);
    KPWD working;
    SavePasswordRecord(tree, record, working);
    XmlTree& users = *AddUserListSection(root);
    for (int u = 1; u <= kUsers; ++u)
        AddUserItem(users, u, QStringLiteral("user%1").arg(u));
    XmlTree& folders = *AddFoldersSection(root);
    XmlTreeItem* driveItem = folders.AddItem(QStringLiteral("Item"));
    driveItem->SetAttr(QStringLiteral("Name"), QStringLiteral("C:"));
    driveItem->SetAttrUInt(QStringLiteral("Flags"), DRIVE_FIXED);
    driveItem->SetAttr(QStringLiteral("Attr"), QStringLiteral("0,0"));
    XmlTree& drive = driveItem->EnsureSubTree();
    int n = 0;
    auto add = [&n](XmlTree& level, const QString& name) -> XmlTree& {
        XmlTreeItem* item = level.AddItem(QStringLiteral("Item"));
        item->SetAttr(QStringLiteral("Name"), name);
        item->SetAttrUInt(QStringLiteral("Flags"), 0);
        item->SetAttr(QStringLiteral("Attr"), Attr(n++));
        return item->EnsureSubTree();
    };
    for (int t = 0; t < kTop; ++t) {
        const QString top = QStringLiteral("Project %1").arg(t, 2, 10, QLatin1Char('0'));
        XmlTree& topLevel = add(drive, top);
        for (int m = 0; m < kMiddle; ++m) {
            const QString middle = QStringLiteral("Part %1").arg(m, 2, 10, QLatin1Char('0'));
            XmlTree& middleLevel = add(topLevel, middle);
            for (int l = 0; l < kLeaves; ++l) {
                const QString leaf = QStringLiteral("Leaf %1").arg(l, 2, 10, QLatin1Char('0'));
                fs.AddFolder(QStringLiteral("C:\\%1\\%2\\%3").arg(top, middle, leaf));
                add(middleLevel, leaf);
            }
        }
    }
    XmlTree& filters = *AddFiltersSection(root);
    for (int f = 0; f < kFilters; ++f) {
        if (f < 5) {
            AddFilterItem(filters, QString::number(f), {}, QStringLiteral("1,0;3:3,0"));
        } else {
            FilterTexts texts;
            texts[FC_ApplyToFiles] = QStringLiteral("*.f%1;*.g%1").arg(f);
            texts[FC_ExcludeFolders] = QStringLiteral("C:\\Project %1").arg(f % kTop);
            texts[FC_Comment] = QStringLiteral("filter %1").arg(f);
            AddFilterFields(*AddFilterItem(filters, {}, QStringLiteral("Filter %1").arg(f), Attr(f)), texts);
        }
    }
    WriteTrustedPrograms(root, {QStringLiteral("C:\\Windows\\explorer.exe")}, false);
    WriteTrustedUsers(root, {QStringLiteral("SYSTEM")});
    return WriteTreeToBuffer(tree);
}

// Two files of the same configuration: with a master password and without
// one. The key derivation of the master-password block runs once for the
// file's salt; later loads and saves of the same file re-use its keys.
struct World {
    MemWinFs fs;
    KPWD block;

    World()
    {
        fs.CreateStandardLayout();
        fs.AddFolder(kProgramFolder);
        fs.AddFolder(QStringLiteral("C:\\ProgramData\\Quorvanta"));
        MakeKpwd(block.data());
        for (bool master : {true, false}) {
            KEY_PW_DATA_EX record;
            record.m_password = QStringLiteral("bench master");
            if (master)
                record.m_kpwd = block;
            if (!fs.WriteFileAtomic(Path(master), GenerateConfiguration(fs, record)))
                std::abort();
            // The program's own save gives the benchmark's file.
            Program p(fs);
            Prepare(p, master);
            if (!p.doc->LoadFromFile(Path(master)) || !p.doc->SaveToFile(Path(master))) {
                std::fprintf(stderr, "cannot load the generated configuration\n");
                std::exit(1);
            }
        }
    }

    static QString Path(bool master) { return master ? kPath : kPathNoMaster; }
    void Prepare(Program& p, bool master) const
    {
        if (master)
            p.record.m_kpwd = block;
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Argument: 1 with a master password, 0 without.
void BM_LoadConfiguration(benchmark::State& state)
{
    World& w = TheWorld();
    const bool master = state.range(0) != 0;
    const QString path = World::Path(master);
    double loadTime = 0;
    double readTime = 0;
    double heldBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The bare read: the file into a tree, nothing applied.
        const auto r0 = Clock::now();
        {
            XmlTree bare;
            const std::optional<QByteArray> bytes = w.fs.ReadFile(path);
            if (!bytes || !ReadTreeFromBuffer(bare, *bytes))
                state.SkipWithError("bare read failed");
            benchmark::DoNotOptimize(bare.Count());
        }
        const auto r1 = Clock::now();
        const size_t heapBefore = mallinfo2().uordblks;
        auto p = std::make_unique<Program>(w.fs);
        w.Prepare(*p, master);
        state.ResumeTiming();

        const auto l0 = Clock::now();
        if (!p->doc->LoadFromFile(path))
            state.SkipWithError("load failed");
        const auto l1 = Clock::now();

        state.PauseTiming();
        heldBytes = double(mallinfo2().uordblks - heapBefore);
        p.reset();
        state.ResumeTiming();
        readTime += Seconds(r0, r1);
        loadTime += Seconds(l0, l1);
    }
    state.counters["load_vs_xml_read"] = loadTime / readTime;
    state.counters["loaded_heap_MB"] = heldBytes / (1024.0 * 1024.0);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["file_MB"] = double(w.fs.ReadFile(path)->size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadConfiguration)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveConfiguration(benchmark::State& state)
{
    World& w = TheWorld();
    const bool master = state.range(0) != 0;
    const QString path = World::Path(master);
    Program p(w.fs);
    w.Prepare(p, master);
    if (!p.doc->LoadFromFile(path))
        state.SkipWithError("load failed");
    XmlTree bare;
    if (!ReadTreeFromBuffer(bare, *w.fs.ReadFile(path)))
        state.SkipWithError("bare read failed");
    double saveTime = 0;
    double writeTime = 0;
    for (auto _ : state) {
        // The bare write: the same tree's text to a file.
        const auto b0 = Clock::now();
        if (!w.fs.WriteFileAtomic(kBarePath, WriteTreeToBuffer(bare)))
            state.SkipWithError("bare write failed");
        const auto b1 = Clock::now();
        if (!p.doc->SaveToFile(path))
            state.SkipWithError("save failed");
        const auto s1 = Clock::now();
        writeTime += Seconds(b0, b1);
        saveTime += Seconds(b1, s1);
    }
    state.counters["save_vs_xml_write"] = saveTime / writeTime;
}
BENCHMARK(BM_SaveConfiguration)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
