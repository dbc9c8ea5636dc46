// Loading and saving a configuration through the document, against pugixml
// on the same file of the same (in-memory) file system:
// - load: a bare pugixml parse with its default flags (the file read
//   included). Goal: "load_vs_pugixml" at most 2. Our own reader's time of
//   the same file is reported beside it ("reader_ms", "reader_vs_pugixml").
// - save: pugixml's save of the same document to a file (into a buffer of
//   the document's size, as our writer sizes its own). Goal:
//   "save_vs_pugixml" at most 2, and linear from 10,000 to 1,000,000 items
//   ("save_ns_per_item"); "save_faults" and "pugixml_faults" count the
//   fresh pages each side touched per save.
// Every timed parse and load runs warm: one untimed read of the file comes
// first, and no timing starts right after a large tree was freed.
// "listing_vs_pugixml" (folders present) is the in-memory disk's bare
// listing of the levels that every load must list (each level holding stored
// items: whether an item exists, and the siblings the tree shows), against
// the same parse.
// "load_peak_MB" is the growth of the peak resident size during one load
// (an untimed load after the heap was handed back to the system);
// "loaded_heap_MB" the heap that the loaded configuration holds;
// "load_faults" the fresh pages one timed load touches.
// "load_vs_floor_cpu" is "load_vs_floor" in the CPU time each side used,
// steadier than the elapsed times on a busy machine.
//
// The configuration: folder items three levels below C:, each with a Default
// pair and one in ten with values for all 20 users; 50 filters (built-in and
// custom); a master password (argument master 1) or none (0). With missing 1
// no stored folder exists on the disk: every one is kept as a missing item
// (goal: no slower per item than with them present, within 1.5).
#include "ConfigShape.h"
#include "HeapInUse.h"
#include "model/AdminSettings.h"
#include "model/CAdminDoc.h"
#include "model/ConfigSections.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/AppOpts.h"
#include "platform/LargeBlocks.h"
#include "platform/MemWinFs.h"
#include "platform/WinPath.h"
#include "platform/XmlTree.h"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>

namespace {

using Clock = std::chrono::steady_clock;

using namespace configshape;

constexpr int kUsers = 20;
constexpr int kFilters = 50;

const QString kBarePath = QStringLiteral("C:\\ProgramData\\Quorvanta\\bare.QV");
const QString kProgramFolder = QStringLiteral("C:\\Program Files\\Quorvanta");

struct Program {
    explicit Program(MemWinFs& fs) : settings(fs, nullptr, kProgramFolder)
    {
        record.m_password = QStringLiteral("bench master");
        settings.m_tree.ResetTree(&settings.m_trusted);
        doc = std::make_unique<CAdminDoc>(settings.Holders(record), DocServices{fs, options});
    }
    AdminSettings settings;
    KEY_PW_DATA_EX record;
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

// What a generated configuration holds. depth 0: the shared shape (three
// levels below C:); otherwise chains of folders that deep (each level one
// item, names of one letter below the chain's first), as many as make the
// items. sparse: nine items in ten carry no values (the program's own save
// then writes only the tenth and the levels above it).
struct Shape {
    int items = 0;
    bool master = true;
    bool missing = false;
    bool sparse = false;
    int depth = 0;
    auto Key() const { return std::tuple(items, master, missing, sparse, depth); }
};

// The configuration of that shape under record's master password; its
// folders are made on the disk unless missing is set (a chain's folders as
// deep as a path may be, the rest kept as missing items).
QByteArray GenerateConfiguration(MemWinFs& fs, const KEY_PW_DATA_EX& record, const Shape& shape)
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
    auto add = [&n, &shape](XmlTree& level, const QString& name) -> XmlTree& {
        XmlTreeItem* item = level.AddItem(QStringLiteral("Item"));
        item->SetAttr(QStringLiteral("Name"), name);
        item->SetAttrUInt(QStringLiteral("Flags"), 0);
        item->SetAttr(QStringLiteral("Attr"), shape.sparse && n % 10 != 0 ? QStringLiteral("0,0") : Attr(n));
        ++n;
        return item->EnsureSubTree();
    };
    const QLatin1String topName(shape.missing ? "Gone" : "Project");
    if (shape.depth > 0) {
        for (int c = 0; c < shape.items / shape.depth; ++c) {
            QString path = QStringLiteral("C:\\%1 %2").arg(topName).arg(c, 5, 10, QLatin1Char('0'));
            XmlTree* level = &add(drive, path.mid(3));
            for (int d = 1; d < shape.depth; ++d) {
                const QString name(QChar(u'a' + d % 26));
                if (path.size() + 1 + name.size() <= MAX_PATH)
                    path += u'\\' + name;
                level = &add(*level, name);
            }
            if (!shape.missing)
                fs.AddFolder(path);
        }
    } else {
        for (int t = 0; t < TopFolders(shape.items); ++t) {
            const QString top = QStringLiteral("%1 %2").arg(topName).arg(t, 3, 10, QLatin1Char('0'));
            XmlTree& topLevel = add(drive, top);
            for (int m = 0; m < kMiddle; ++m) {
                const QString middle = QStringLiteral("Part %1").arg(m, 2, 10, QLatin1Char('0'));
                XmlTree& middleLevel = add(topLevel, middle);
                for (int l = 0; l < kLeaves; ++l) {
                    const QString leaf = QStringLiteral("Leaf %1").arg(l, 2, 10, QLatin1Char('0'));
                    if (!shape.missing)
                        fs.AddFolder(QStringLiteral("C:\\%1\\%2\\%3").arg(top, middle, leaf));
                    add(middleLevel, leaf);
                }
            }
        }
    }
    const int tops = shape.depth > 0 ? shape.items / shape.depth : TopFolders(shape.items);
    XmlTree& filters = *AddFiltersSection(root);
    for (int f = 0; f < kFilters; ++f) {
        if (f < 5) {
            AddFilterItem(filters, QString::number(f), {}, QStringLiteral("1,0;3:3,0"));
        } else {
            FilterTexts texts;
            texts[FC_ApplyToFiles] = QStringLiteral("*.f%1;*.g%1").arg(f);
            texts[FC_ExcludeFolders] = QStringLiteral("C:\\Project %1").arg(f % tops, 3, 10, QLatin1Char('0'));
            texts[FC_Comment] = QStringLiteral("filter %1").arg(f);
            AddFilterFields(*AddFilterItem(filters, {}, QStringLiteral("Filter %1").arg(f), Attr(f)), texts);
        }
    }
    WriteTrustedPrograms(root, {QStringLiteral("C:\\Windows\\explorer.exe")}, false);
    WriteTrustedUsers(root, {QStringLiteral("SYSTEM")});
    return WriteTreeToBuffer(tree);
}

// One file per shape, made on first use. The key derivation of the
// master-password block runs once for the file's salt; later loads and saves
// of the same file re-use its keys.
struct World {
    MemWinFs fs;
    KPWD block;
    std::map<decltype(Shape().Key()), QString> files;

    World()
    {
        fs.CreateStandardLayout();
        fs.AddFolder(kProgramFolder);
        fs.AddFolder(QStringLiteral("C:\\ProgramData\\Quorvanta"));
        MakeKpwd(block.data());
    }

    const QString& File(const Shape& shape)
    {
        QString& path = files[shape.Key()];
        if (!path.isEmpty())
            return path;
        path = QStringLiteral("C:\\ProgramData\\Quorvanta\\%1-%2-%3-%4-%5.QV")
                   .arg(shape.items)
                   .arg(shape.master)
                   .arg(shape.missing)
                   .arg(shape.sparse)
                   .arg(shape.depth);
        KEY_PW_DATA_EX record;
        record.m_password = QStringLiteral("bench master");
        if (shape.master)
            record.m_kpwd = block;
        if (!fs.WriteFileAtomic(path, GenerateConfiguration(fs, record, shape)))
            std::abort();
        // The program's own save gives the benchmark's file.
        Program p(fs);
        Prepare(p, shape.master);
        if (!p.doc->LoadFromFile(path) || !p.doc->SaveToFile(path)) {
            std::fprintf(stderr, "cannot load the generated configuration\n");
            std::exit(1);
        }
        return path;
    }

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

// The chains of each depth on a disk of their own: their first levels would
// crowd the drive's listing of the shared one.
World& ChainWorld(int depth)
{
    static std::map<int, std::unique_ptr<World>> worlds;
    auto& w = worlds[depth];
    if (!w)
        w = std::make_unique<World>();
    return *w;
}

// The CPU time this thread has used, in seconds: page faults included,
// time lost to other programs on a busy machine not.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// The bare parse: the file read from the same file system and parsed by
// pugixml with its default flags.
bool PugiParse(const MemWinFs& fs, const QString& path, pugi::xml_document& doc)
{
    const std::optional<QByteArray> bytes = fs.ReadFile(path);
    return bytes && doc.load_buffer(bytes->constData(), size_t(bytes->size()));
}

constexpr double kMB = 1024.0 * 1024.0;

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// What any load of the file must ask the disk: the listing of every level
// that holds stored items (the drive, its top folders and their parts), each
// entry's name and children hint read. Returns the entries seen.
size_t ListStoredLevels(const MemWinFs& fs, const QString& folder, int depth)
{
    size_t seen = 0;
    fs.ForEachSubfolder(folder, [&](const QString& parent, const WinFindData& entry) {
        ++seen;
        benchmark::DoNotOptimize(entry.cFileName.size() + entry.hasSubfolders);
        if (depth > 1)
            seen += ListStoredLevels(fs, parent + u'\\' + entry.cFileName, depth - 1);
        return true;
    });
    return seen;
}

// Loads the file of that shape, against its pugixml parse and the floor
// (the parse plus the bare listing of the levels that hold stored items,
// listingDepth levels below C:, when the folders exist). The sides take
// turns going first.
void MeasureLoad(benchmark::State& state, World& w, const Shape& shape, int listingDepth)
{
    const QString path = w.File(shape);
    double loadTime = 0;
    double pugiTime = 0;
    double readerTime = 0;
    double listingTime = 0;
    double loadCpu = 0;
    double pugiCpu = 0;
    double listingCpu = 0;
    double heldBytes = 0;
    double peakBytes = 0;
    auto warm = [&] {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(PugiParse(w.fs, path, doc));
    };
    auto peers = [&] {
        warm();
        const double c0 = ThreadCpuSeconds();
        const auto r0 = Clock::now();
        {
            pugi::xml_document doc;
            if (!PugiParse(w.fs, path, doc))
                state.SkipWithError("pugixml parse failed");
            const auto r1 = Clock::now();
            pugiTime += Seconds(r0, r1);
            pugiCpu += ThreadCpuSeconds() - c0;
        }
        warm();
        const auto o0 = Clock::now();
        {
            XmlTree tree;
            const std::optional<QByteArray> bytes = w.fs.ReadFile(path);
            if (!bytes || !ReadTreeFromBuffer(tree, *bytes))
                state.SkipWithError("read failed");
            readerTime += Seconds(o0, Clock::now());
        }
        if (!shape.missing) {
            warm();
            const double c1 = ThreadCpuSeconds();
            const auto d0 = Clock::now();
            benchmark::DoNotOptimize(ListStoredLevels(w.fs, QStringLiteral("C:"), listingDepth));
            listingTime += Seconds(d0, Clock::now());
            listingCpu += ThreadCpuSeconds() - c1;
        }
    };
    long loadFaults = 0;
    bool loadFirst = false;
    bool measured = false;
    for (auto _ : state) {
        state.PauseTiming();
        loadFirst = !loadFirst;
        if (!loadFirst)
            peers();
        // An untimed load before each timed one, as the parse has its warm
        // run. The first also measures the memory of one load: the trim
        // that makes its peak honest hands the heap's free pages back to
        // the system, so it is not repeated before the others (each timed
        // load after it would fault its pages in again, which pugixml's
        // timed parse, after a parse of its own, never does).
        if (!measured)
            malloc_trim(0);
        const size_t heapBefore = HeapInUse();
        {
            auto probe = std::make_unique<Program>(w.fs);
            w.Prepare(*probe, shape.master);
            const Resident before = ReadResident();
            ResetPeakResident();
            if (!probe->doc->LoadFromFile(path))
                state.SkipWithError("load failed");
            if (!measured) {
                peakBytes = ReadResident().peak - before.now;
                heldBytes = double(HeapInUse() - heapBefore);
                measured = true;
            }
        }
        warm();
        auto p = std::make_unique<Program>(w.fs);
        w.Prepare(*p, shape.master);
        state.ResumeTiming();

        const long f0 = MinorFaults();
        const double c0 = ThreadCpuSeconds();
        const auto l0 = Clock::now();
        if (!p->doc->LoadFromFile(path))
            state.SkipWithError("load failed");
        const auto l1 = Clock::now();
        loadCpu += ThreadCpuSeconds() - c0;
        loadFaults += MinorFaults() - f0;

        state.PauseTiming();
        p.reset();
        if (loadFirst)
            peers();
        state.ResumeTiming();
        loadTime += Seconds(l0, l1);
    }
    const double n = double(state.iterations());
    state.counters["load_vs_pugixml"] = loadTime / pugiTime;
    state.counters["pugixml_ms"] = pugiTime / n * 1e3;
    state.counters["reader_ms"] = readerTime / n * 1e3;
    state.counters["reader_vs_pugixml"] = readerTime / pugiTime;
    if (!shape.missing) {
        state.counters["listing_vs_pugixml"] = listingTime / pugiTime;
        state.counters["load_vs_floor"] = loadTime / (pugiTime + listingTime);
        state.counters["load_vs_floor_cpu"] = loadCpu / (pugiCpu + listingCpu);
    }
    state.counters["load_ns_per_item"] = loadTime / n / shape.items * 1e9;
    state.counters["load_faults"] = double(loadFaults) / n;
    state.counters["loaded_heap_MB"] = heldBytes / kMB;
    state.counters["load_peak_MB"] = peakBytes / kMB;
    state.counters["file_MB"] = double(w.fs.ReadFile(path)->size()) / kMB;
}

// Arguments: items, master password (1) or none (0), folders missing (1),
// nine items in ten without values (sparse 1).
void BM_LoadConfiguration(benchmark::State& state)
{
    Shape shape;
    shape.items = int(state.range(0));
    shape.master = state.range(1) != 0;
    shape.missing = state.range(2) != 0;
    shape.sparse = state.range(3) != 0;
    MeasureLoad(state, TheWorld(), shape, 3);
}
// The smaller files get more rounds: a load of 10,000 items takes a
// millisecond or two, and eight of them would leave the ratio to chance.
BENCHMARK(BM_LoadConfiguration)
    ->ArgNames({"items", "master", "missing", "sparse"})
    ->Args({10'000, 1, 0, 0})
    ->Args({10'000, 1, 1, 0})
    ->Args({10'000, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(64);
BENCHMARK(BM_LoadConfiguration)
    ->ArgNames({"items", "master", "missing", "sparse"})
    ->Args({100'000, 1, 0, 0})
    ->Args({100'000, 0, 0, 0})
    ->Args({100'000, 1, 1, 0})
    ->Args({100'000, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(16);
BENCHMARK(BM_LoadConfiguration)
    ->ArgNames({"items", "master", "missing", "sparse"})
    ->Args({1'000'000, 1, 0, 0})
    ->Args({1'000'000, 1, 1, 0})
    ->Args({1'000'000, 1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

// 100,000 items as chains of folders that deep ("load_ns_per_item" should
// not grow with the depth). Past the longest path a chain's items are kept
// as missing ones.
void BM_LoadDeepChains(benchmark::State& state)
{
    Shape shape;
    shape.items = 100'000;
    shape.depth = int(state.range(0));
    MeasureLoad(state, ChainWorld(shape.depth), shape, shape.depth);
}
BENCHMARK(BM_LoadDeepChains)
    ->ArgName("depth")
    ->Arg(5)
    ->Arg(50)
    ->Arg(120)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A pugixml writer into a byte array.
struct ByteArrayWriter : pugi::xml_writer {
    QByteArray out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
};

// Counts what pugixml writes.
struct CountingWriter : pugi::xml_writer {
    size_t size = 0;
    void write(const void*, size_t n) override { size += n; }
};

// Arguments: items, master password (1) or none (0).
void BM_SaveConfiguration(benchmark::State& state)
{
    World& w = TheWorld();
    const int items = int(state.range(0));
    const bool master = state.range(1) != 0;
    Shape shape;
    shape.items = items;
    shape.master = master;
    const QString path = w.File(shape);
    Program p(w.fs);
    w.Prepare(p, master);
    if (!p.doc->LoadFromFile(path))
        state.SkipWithError("load failed");
    pugi::xml_document doc;
    if (!PugiParse(w.fs, path, doc))
        state.SkipWithError("pugixml parse failed");
    // Our writer sizes its buffer ahead; pugixml's gets its exact size, so
    // that its time is not spent in growing the buffer (which is not linear:
    // a growing buffer of 64 MB costs several times the save itself).
    CountingWriter counted;
    doc.save(counted, "  ");
    double saveTime = 0;
    double pugiTime = 0;
    long saveFaults = 0;
    long pugiFaults = 0;
    for (auto _ : state) {
        // pugixml's save of the same document, to a file of the same system.
        const long f0 = MinorFaults();
        const auto b0 = Clock::now();
        {
            ByteArrayWriter writer;
            writer.out.reserve(qsizetype(counted.size));
            doc.save(writer, "  ");
            if (!w.fs.WriteFileAtomic(kBarePath, writer.out))
                state.SkipWithError("pugixml write failed");
        }
        const auto b1 = Clock::now();
        const long f1 = MinorFaults();
        if (!p.doc->SaveToFile(path))
            state.SkipWithError("save failed");
        const auto s1 = Clock::now();
        pugiTime += Seconds(b0, b1);
        saveTime += Seconds(b1, s1);
        pugiFaults += f1 - f0;
        saveFaults += MinorFaults() - f1;
    }
    const double n = double(state.iterations());
    state.counters["save_vs_pugixml"] = saveTime / pugiTime;
    state.counters["pugixml_ms"] = pugiTime / n * 1e3;
    state.counters["save_ns_per_item"] = saveTime / n / items * 1e9;
    // Fresh pages of the output can cost as much as the writing itself.
    state.counters["save_faults"] = double(saveFaults) / n;
    state.counters["pugixml_faults"] = double(pugiFaults) / n;
}
BENCHMARK(BM_SaveConfiguration)
    ->ArgNames({"items", "master"})
    ->Args({10'000, 1})
    ->Args({100'000, 1})
    ->Args({100'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8);

} // namespace

// The program's own memory setting (see KeepLargeBlocksInHeap), for both
// sides of every comparison.
int main(int argc, char** argv)
{
    KeepLargeBlocksInHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
