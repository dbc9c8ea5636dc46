// The locked-folders list with 10,000 two-line rows with links, each job
// against bare Qt measured in the same run, under the offscreen platform:
// - fill (ClearRows, AddRow for every row, AddSummaryRow) against laying out
//   the same plain texts with QTextLayout (counter "fill_vs_textlayout",
//   goal at most 2);
// - relayout after a resize against the same QTextLayout pass
//   ("relayout_vs_textlayout");
// - painting page by page to the end against a QListWidget holding the same
//   plain texts ("paint_vs_listwidget", goal at most 2).
#include "WidgetBench.h"
#include "controls/DrawHTML.h"
#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "platform/MemWinFs.h"
#include "tests/support/NullListHosts.h"
#include "views/AdminViewLocked.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTextLayout>

#include <chrono>
#include <memory>

namespace {

using Clock = BenchClock;
constexpr int kRows = 10000;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The folder tree view the list starts at the size of; the frame and the
// command route are the null ones.
class BenchTreeView : public NullListTreeView {
public:
    QSize GetFolderViewSize() const override { return {kWidth, kHeight}; }
};

// A tree with kRows locked folders and the locked-folders list over it.
struct World {
    MemWinFs fs;
    std::unique_ptr<FolderTree> tree;
    NullListFrameState frameState;
    BenchTreeView treeView;
    NullListCommandRoute commands;
    std::vector<FolderNode*> items;
    std::vector<QString> paths;
    std::vector<QString> plain; // the rows' texts without markup
    std::unique_ptr<CAdminViewLocked> view;

    World()
    {
        fs.AddDrive(u'C');
        tree = std::make_unique<FolderTree>(fs);
        tree->ResetTree(nullptr);
        fs.AddFolder(QStringLiteral("C:\\Projects"));
        FolderNode* root = tree->FindItemByPath(QStringLiteral("C:\\Projects"), true);
        if (!root)
            qFatal("no C:\\Projects in the tree");
        for (int i = 0; i < kRows; ++i) {
            FolderNode* item =
                tree->InsertFolderItem(root, FolderInsertPos::AtLast(),
                                       QStringLiteral("Folder %1 of the projects").arg(i, 5, 10, QChar(u'0')));
            if (!item)
                qFatal("cannot insert a folder");
            tree->ChangeItemData(
                item, [i](FolderItemData& d) { d.EnsurePwList().SetEntry(0, (i % 3) + 1, FolderPwHash{}, u"pw"); });
            items.push_back(item);
            paths.push_back(tree->GetItemPath(item));
        }
        view = std::make_unique<CAdminViewLocked>(*tree, LockedListHosts{frameState, treeView, commands}, LockedView);
        view->resize(kWidth, kHeight);
        view->OnInitialUpdate();
        view->show();
        QCoreApplication::processEvents();
        Fill();
        for (int i = 0; i < kRows; ++i)
            plain.push_back(ParseHTML(view->List()->GetItemText(i)).text);
    }
    void Fill()
    {
        view->ClearRows();
        for (int i = 0; i < kRows; ++i)
            view->AddRow(items[i], paths[i], 1, 1, &items[i]->Data());
        view->AddSummaryRow();
    }
    // The bare pass: every plain text laid out at the list's text width.
    int LayOutPlain(int width) const
    {
        const QFont font = QGuiApplication::font();
        int total = 0;
        for (const QString& text : plain) {
            QTextLayout layout(text, font);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            qreal y = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            total += int(y);
        }
        return total;
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_FillList(benchmark::State& state)
{
    World& w = TheWorld();
    const int textWidth = w.view->List()->viewport()->width() - 62;
    double ours = 0, bare = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        w.Fill();
        const auto b = Clock::now();
        benchmark::DoNotOptimize(w.LayOutPlain(textWidth));
        const auto c = Clock::now();
        ours += Seconds(a, b);
        bare += Seconds(b, c);
    }
    state.counters["fill_ms"] = 1000 * ours / double(state.iterations());
    state.counters["textlayout_ms"] = 1000 * bare / double(state.iterations());
    state.counters["fill_vs_textlayout"] = ours / bare;
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RelayoutAfterResize(benchmark::State& state)
{
    World& w = TheWorld();
    double ours = 0, bare = 0;
    int n = 0;
    for (auto _ : state) {
        const int width = (n++ % 2) ? kWidth : kWidth - 80;
        const auto a = Clock::now();
        w.view->resize(width, kHeight);
        QCoreApplication::processEvents();
        const auto b = Clock::now();
        benchmark::DoNotOptimize(w.LayOutPlain(w.view->List()->viewport()->width() - 62));
        const auto c = Clock::now();
        ours += Seconds(a, b);
        bare += Seconds(b, c);
    }
    state.counters["relayout_vs_textlayout"] = ours / bare;
}
BENCHMARK(BM_RelayoutAfterResize)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_PaintPages(benchmark::State& state)
{
    World& w = TheWorld();
    w.view->resize(kWidth, kHeight);
    QCoreApplication::processEvents();
    QListWidget peer;
    peer.resize(kWidth, kHeight);
    peer.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (const QString& text : w.plain) {
        QString lines = text;
        lines.replace(QChar::LineSeparator, u'\n');
        peer.addItem(lines);
    }
    peer.show();
    QCoreApplication::processEvents();
    // The same distance: both scroll over about the same height.
    double ours = 0, bare = 0;
    for (auto _ : state) {
        ours += PaintPages(w.view->List());
        bare += PaintPages(&peer);
    }
    state.counters["pages"] = double(w.view->List()->verticalScrollBar()->maximum() / kHeight + 1);
    state.counters["peer_pages"] = double(peer.verticalScrollBar()->maximum() / kHeight + 1);
    state.counters["paint_vs_listwidget"] = ours / bare;
    // Our rows are taller (margins): the same comparison per page shown.
    state.counters["paint_per_page_vs_listwidget"] =
        (ours / state.counters["pages"]) / (bare / state.counters["peer_pages"]);
}
BENCHMARK(BM_PaintPages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
