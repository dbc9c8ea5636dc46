// The memory that reading a configuration tree takes, for documents of
// several shapes: the growth of the peak resident size during one
// ReadTreeFromFile, against the file's size ("peak_per_byte"; goal at most
// 4), beside pugixml's load of the same file in the same run
// ("pugixml_peak_per_byte") and the two times ("read_vs_pugixml"). The
// sides take turns to go first.
// Shapes (argument): 0 items like the configuration's (Name, Flags, Attr),
// 1 one element with many attributes of distinct names, 2 many empty
// elements, 3 many elements with one short attribute each; 4 a document
// over the element and attribute limit (one element with that many
// attributes), which is refused; 5 the folders as the program writes them:
// nested three deep, the leaves' names a few letters long. A shape whose
// tree would take more than XMLTREE_MEMORY_PER_BYTE times its size is
// refused ("accepted" 0), its peak then being that of the refusal. 6 is
// shape 1 at 9.9 million attributes (117 MB), within the limit on their
// number.
#include "HeapInUse.h"
#include "platform/XmlTree.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <malloc.h>

#include <chrono>

namespace {

QByteArray MakeDocument(int shape)
{
    QByteArray doc("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    switch (shape) {
    case 0:
        doc += "<Quorvanta><Folders>\n";
        for (int i = 0; i < 400'000; ++i) {
            doc += "<Item Name=\"Folder " + QByteArray::number(i) + "\" Flags=\"" + QByteArray::number(i % 7 == 0) +
                   "\" Attr=\"" + (i % 10 == 0 ? QByteArray("1,1;3:1,2;7:3,3") : QByteArray("0,0")) + "\"/>\n";
        }
        doc += "</Folders></Quorvanta>\n";
        break;
    case 1:
    case 4:
    case 6: {
        const int count = shape == 1 ? 2'000'000 : shape == 6 ? 9'900'000 : int(XMLTREE_MAX_NODES) + 100'000;
        doc.reserve(count * 13);
        doc += "<r";
        for (int i = 0; i < count; ++i)
            doc += " a" + QByteArray::number(i) + "=\"\"";
        doc += "/>\n";
        break;
    }
    case 2:
        doc += "<r>" + QByteArray("<a/>").repeated(4'000'000) + "</r>\n";
        break;
    case 3:
        doc += "<r>" + QByteArray("<a b=\"1\"/>").repeated(2'000'000) + "</r>\n";
        break;
    case 5: {
        XmlTree tree;
        XmlTree& folders = tree.AddItem(QStringLiteral("Quorvanta"))->EnsureSubTree();
        auto add = [](XmlTree& level, const QString& name, int i) -> XmlTree& {
            XmlTreeItem* item = level.AddItem(QStringLiteral("Item"));
            item->SetAttr(QStringLiteral("Name"), name);
            item->SetAttrUInt(QStringLiteral("Flags"), 0);
            item->SetAttr(QStringLiteral("Attr"),
                          i % 10 == 0 ? QStringLiteral("1,1;3:1,2;7:3,3") : QStringLiteral("0,0"));
            return item->EnsureSubTree();
        };
        XmlTree& drive = add(folders.AddItem(QStringLiteral("Folders"))->EnsureSubTree(), QStringLiteral("C:"), 1);
        int n = 0;
        for (int top = 0; top < 160; ++top) {
            XmlTree& parts = add(drive, QStringLiteral("Project %1").arg(top), n++);
            for (int m = 0; m < 50; ++m) {
                XmlTree& leaves = add(parts, QStringLiteral("part%1").arg(m), n++);
                for (int k = 0; k < 49; ++k)
                    add(leaves, QStringLiteral("f%1").arg(k), n++);
            }
        }
        return WriteTreeToBuffer(tree);
    }
    }
    return doc;
}

void BM_ReadMemory(benchmark::State& state)
{
    const int shape = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.xml"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(MakeDocument(shape)) < 0)
            state.SkipWithError("cannot write the document");
    }
    const double size = double(QFileInfo(path).size());
    using Clock = std::chrono::steady_clock;
    double ourPeak = 0, pugiPeak = 0, ours = 0, pugi = 0;
    bool accepted = true;
    bool oursFirst = true;
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            // The heap handed back first, so that the read's pages are new.
            malloc_trim(0);
            ResetPeakResident();
            const Resident before = ReadResident();
            const auto t0 = Clock::now();
            if ((pass == 0) == oursFirst) {
                XmlTree tree;
                accepted = ReadTreeFromFile(tree, path);
                ours += std::chrono::duration<double>(Clock::now() - t0).count();
                ourPeak += ReadResident().peak - before.now;
            } else {
                pugi::xml_document doc;
                benchmark::DoNotOptimize(doc.load_file(path.toLocal8Bit().constData()));
                pugi += std::chrono::duration<double>(Clock::now() - t0).count();
                pugiPeak += ReadResident().peak - before.now;
            }
        }
        oursFirst = !oursFirst;
    }
    const double rounds = double(state.iterations());
    state.counters["file_MB"] = size / (1024.0 * 1024.0);
    state.counters["accepted"] = accepted ? 1 : 0;
    state.counters["peak_per_byte"] = ourPeak / rounds / size;
    state.counters["pugixml_peak_per_byte"] = pugiPeak / rounds / size;
    state.counters["read_ms"] = 1000 * ours / rounds;
    state.counters["read_vs_pugixml"] = ours / pugi;
}
BENCHMARK(BM_ReadMemory)->DenseRange(0, 6)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
