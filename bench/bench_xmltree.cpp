// Reading the configuration tree against a bare parse of the same file.
// Goal: ReadTreeFromFile at most 1.5 times pugixml's load_file with its
// default flags (counter "read_vs_pugixml" of BM_ReadVsPugixml).
#include "platform/XmlTree.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <pugixml.hpp>

#include <chrono>
#include <cstdlib>
#include <random>

#include <sys/resource.h>

namespace {

constexpr int kElements = 100'000;
constexpr unsigned kFlags = pugi::parse_default;

// A folder tree: drives, then folders ten to a level, about five levels deep,
// each "Item" with Name, Flags and Attr like the configuration's.
void AddFolders(XmlTree& level, int depth, int& left, std::mt19937& rng)
{
    const int fanout = depth == 0 ? 4 : 10;
    for (int i = 0; i < fanout && left > 0; ++i) {
        --left;
        XmlTreeItem* item = level.AddItem(QStringLiteral("Item"));
        item->SetAttr(QStringLiteral("Name"), QStringLiteral("Folder %1 & Co").arg(rng() % 100000));
        item->SetAttrUInt(QStringLiteral("Flags"), rng() % 4 == 0 ? rng() : 0);
        // Attribute texts: most items keep the default pair, some have users.
        item->SetAttr(
            QStringLiteral("Attr"),
            rng() % 5 != 0
                ? QStringLiteral("0,0")
                : QStringLiteral("%1,%2;%3:%4,0").arg(rng() % 4).arg(rng() % 4).arg(rng() % 8).arg(rng() % 4));
        if (depth < 5 && rng() % 3 != 0)
            AddFolders(item->EnsureSubTree(), depth + 1, left, rng);
    }
}

const QString& SampleFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        XmlTree tree;
        XmlTree& root = tree.AddItem(QStringLiteral("Quorvanta"))->EnsureSubTree();
        XmlTree& folders = root.AddItem(QStringLiteral("Folders"))->EnsureSubTree();
        std::mt19937 rng(7);
        int left = kElements;
        while (left > 0)
            AddFolders(folders, 0, left, rng);
        const QString file = dir.filePath(QStringLiteral("bench.qv"));
        if (!WriteTreeToFile(tree, file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            std::exit(1);
        }
        return file;
    }();
    return path;
}

void ReadTree(benchmark::State& state)
{
    XmlTree tree;
    QString error;
    if (!ReadTreeFromFile(tree, SampleFile(), &error))
        state.SkipWithError(qPrintable(error));
    benchmark::DoNotOptimize(tree.Count());
}

void ParsePugixml(benchmark::State& state)
{
    pugi::xml_document doc;
    if (!doc.load_file(SampleFile().toLocal8Bit().constData(), kFlags, pugi::encoding_utf8))
        state.SkipWithError("pugixml failed");
    benchmark::DoNotOptimize(doc.first_child());
}

void BM_ReadTreeFromFile(benchmark::State& state)
{
    SampleFile();
    for (auto _ : state)
        ReadTree(state);
    state.SetBytesProcessed(state.iterations() * QFile(SampleFile()).size());
}
BENCHMARK(BM_ReadTreeFromFile)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Reading, then every attribute once as the folder reader takes them (two
// texts and a number per item): the whole load as a consumer pays for it.
qsizetype ReadAllAttrs(const XmlTree& level)
{
    static const QString kName = QStringLiteral("Name");
    static const QString kFlags = QStringLiteral("Flags");
    static const QString kAttr = QStringLiteral("Attr");
    qsizetype sum = 0;
    for (const XmlTreeItem* item : level) {
        sum += item->GetAttr(kName).size() + item->GetAttr(kAttr).size() + item->GetAttrUInt(kFlags);
        if (item->SubTree())
            sum += ReadAllAttrs(*item->SubTree());
    }
    return sum;
}

void BM_ReadTreeAndAttrs(benchmark::State& state)
{
    SampleFile();
    for (auto _ : state) {
        XmlTree tree;
        QString error;
        if (!ReadTreeFromFile(tree, SampleFile(), &error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(ReadAllAttrs(tree));
    }
}
BENCHMARK(BM_ReadTreeAndAttrs)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_PugixmlLoadFile(benchmark::State& state)
{
    SampleFile();
    for (auto _ : state)
        ParsePugixml(state);
    state.SetBytesProcessed(state.iterations() * QFile(SampleFile()).size());
}
BENCHMARK(BM_PugixmlLoadFile)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_QXmlStreamReader(benchmark::State& state)
{
    SampleFile();
    for (auto _ : state) {
        QFile file(SampleFile());
        if (!file.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot open");
        QXmlStreamReader xml(&file);
        qsizetype sum = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                for (const QXmlStreamAttribute& a : xml.attributes())
                    sum += a.value().size();
            }
        }
        if (xml.hasError())
            state.SkipWithError("stream reader failed");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_QXmlStreamReader)->Unit(benchmark::kMillisecond)->MinTime(0.5);

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Both in turn in one loop, so that the ratio sees the same machine state:
// one warm-up of each first, then the order alternates, so that neither side
// always meets the memory the other has just given back. Page faults are
// counted per side (per iteration), since fresh pages can cost more than the
// parse itself.
void BM_ReadVsPugixml(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    double time[2] = {0, 0};
    long faults[2] = {0, 0};
    auto run = [&](int side) {
        const long f0 = MinorFaults();
        const auto t0 = Clock::now();
        if (side == 0)
            ReadTree(state);
        else
            ParsePugixml(state);
        time[side] += std::chrono::duration<double>(Clock::now() - t0).count();
        faults[side] += MinorFaults() - f0;
    };
    ReadTree(state);
    ParsePugixml(state);
    int64_t n = 0;
    for (auto _ : state) {
        const int first = static_cast<int>(n++ % 2);
        run(first);
        run(1 - first);
    }
    state.counters["read_vs_pugixml"] = time[0] / time[1];
    state.counters["read_ms"] = 1000 * time[0] / static_cast<double>(n);
    state.counters["pugixml_ms"] = 1000 * time[1] / static_cast<double>(n);
    state.counters["read_faults"] = static_cast<double>(faults[0]) / static_cast<double>(n);
    state.counters["pugixml_faults"] = static_cast<double>(faults[1]) / static_cast<double>(n);
}
BENCHMARK(BM_ReadVsPugixml)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
