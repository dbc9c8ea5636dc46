// The folder tree view on a large tree: 1,111,110 folders below the root (ten
// children per folder, six levels, the leaves flagged childless as a fill
// leaves them). Measured against a bare QTreeView over a trivial model of
// nodes of the same shape, with the same view settings, in the same run:
//   show        - a new view shown and painted: the median of 21 rounds,
//                 the two sides taking turns to go first, after one untimed
//                 show of each (the process-wide first-window costs fall on
//                 neither side);
//   expandAll   - every folder opened and the view painted, the side that
//                 goes first taking turns between rounds;
//   scroll      - 1,000 page scrolls, each repainted at once;
//   setattr     - a value set on a folder with 111,110 nodes below (guards,
//                 store, recompute, the model's change reports, the repaint),
//                 against a walk writing one byte per node and one repaint;
//   bytes/node  - what the model and the view add per node once expanded.
// And the compact view (command 34504) with settings on one node in 97, from
// everything expanded: against the bare view collapsing all and expanding the
// same items behind one layout, each painted.
// Run: build/release/bench/bench_folder_view (a display is not needed).
#include "HeapInUse.h"
#include "TreeShape.h"
#include "WidgetBench.h"
#include "model/AttrCommands.h"
#include "model/FolderChecks.h"
#include "model/FolderTree.h"
#include "model/FolderTreeCommands.h"
#include "platform/CmdTarget.h"
#include "platform/MemWinFs.h"
#include "views/AdminViewFolders.h"
#include "views/FolderTreeModel.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QScrollBar>
#include <QTreeView>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kScrolls = 1000;
using namespace benchtree;

double Seconds(const std::function<void()>& job)
{
    const auto t0 = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// --- our side: the folder tree, its model and view

struct OurTree {
    MemWinFs fs; // no drives: the reset gives the root alone
    FolderTree tree{fs};
    int nodes = 0;

    void Grow(FolderNode* parent, int level)
    {
        for (int i = 0; i < kFanOut; ++i) {
            FolderNode* child = tree.InsertFolderItem(parent, FolderInsertPos::AtLast(), TwelveCharName(nodes++));
            if (level + 1 < kDepth)
                Grow(child, level + 1);
            else
                tree.SetItemHasChildren(child, 0);
        }
    }
    OurTree()
    {
        tree.ResetTree(nullptr);
        Grow(tree.GetRootItem(), 0);
        tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    }
};

// --- the peer: a trivial node-pointer model of the same shape

struct BareNode {
    BareNode* parent = nullptr;
    int row = 0;
    QString name;
    uint8_t value = 0;
    std::vector<std::unique_ptr<BareNode>> children;
};

class BareModel final : public QAbstractItemModel {
public:
    explicit BareModel(BareNode& root) : m_root(root) {}
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        const BareNode* p = parent.isValid() ? static_cast<BareNode*>(parent.internalPointer()) : &m_root;
        if (column != 0 || row < 0 || row >= int(p->children.size()))
            return {};
        return createIndex(row, 0, p->children[size_t(row)].get());
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        BareNode* p = child.isValid() ? static_cast<BareNode*>(child.internalPointer())->parent : nullptr;
        return p && p != &m_root ? createIndex(p->row, 0, p) : QModelIndex();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        const BareNode* p = parent.isValid() ? static_cast<BareNode*>(parent.internalPointer()) : &m_root;
        return int(p->children.size());
    }
    int columnCount(const QModelIndex&) const override { return 1; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return static_cast<BareNode*>(index.internalPointer())->name;
    }

private:
    BareNode& m_root;
};

struct BareTree {
    BareNode root; // stands for the folder tree's root item
    BareNode* top = nullptr;
    int nodes = 0;

    void Grow(BareNode* parent, int level)
    {
        parent->children.reserve(kFanOut);
        for (int i = 0; i < kFanOut; ++i) {
            auto child = std::make_unique<BareNode>();
            child->parent = parent;
            child->row = i;
            child->name = TwelveCharName(nodes++);
            BareNode* raw = child.get();
            parent->children.push_back(std::move(child));
            if (level + 1 < kDepth)
                Grow(raw, level + 1);
        }
    }
    BareTree()
    {
        // One top row, as the folder tree has its root.
        auto top0 = std::make_unique<BareNode>();
        top0->parent = &root;
        top0->name = QStringLiteral(" Quorvanta ");
        top = top0.get();
        root.children.push_back(std::move(top0));
        Grow(top, 0);
    }
};

int64_t WriteByteEach(BareNode* n, uint8_t v)
{
    n->value = v;
    int64_t count = 1;
    for (auto& c : n->children)
        count += WriteByteEach(c.get(), v);
    return count;
}

void SameSettings(QTreeView& view)
{
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.setIconSize(QSize(32, 16));
    view.resize(400, 800);
}

void Paint(QTreeView& view)
{
    QApplication::processEvents();
    view.viewport()->repaint();
}

struct Ratios {
    double show = 0, expand = 0, scroll = 0, setattr = 0;
    double ourBytesPerNode = 0, bareBytesPerNode = 0;
};

class NoHost : public FolderViewHost {};
class QuietChecksHost : public FolderCheckHost {};

Ratios MeasureOnce(OurTree& ours, BareTree& bare, bool oursFirst)
{
    Ratios r;
    NoHost viewHost;
    QuietChecksHost checkHost;

    // Show. The bare model goes with its view at the end, as ours does.
    auto bareModel = std::make_unique<BareModel>(bare.root);
    auto makeOurs = [&] {
        auto view = std::make_unique<CAdminViewFolders>(ours.tree, viewHost);
        SameSettings(*view->TreeCtrl());
        view->resize(400, 800);
        return view;
    };
    auto makeBare = [&] {
        auto view = std::make_unique<QTreeView>();
        SameSettings(*view);
        view->setModel(bareModel.get());
        return view;
    };
    auto showOurs = [&](CAdminViewFolders& view) {
        return Seconds([&] {
            view.show();
            Paint(*view.TreeCtrl());
        });
    };
    auto showBare = [&](QTreeView& view) {
        return Seconds([&] {
            view.show();
            Paint(view);
        });
    };
    showOurs(*makeOurs());
    showBare(*makeBare());
    std::vector<double> ourShows, bareShows;
    for (int round = 0; round < 21; ++round) {
        if (round % 2 == 0) {
            ourShows.push_back(showOurs(*makeOurs()));
            bareShows.push_back(showBare(*makeBare()));
        } else {
            bareShows.push_back(showBare(*makeBare()));
            ourShows.push_back(showOurs(*makeOurs()));
        }
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    r.show = median(ourShows) / median(bareShows);
    auto ourView = makeOurs();
    showOurs(*ourView);
    auto bareView = makeBare();
    showBare(*bareView);

    // Expand all, the side that goes first taking turns between rounds (the
    // first expansion warms the allocator and the caches for the second).
    auto expandOurs = [&] {
        return Seconds([&] {
            ourView->TreeCtrl()->expandAll();
            Paint(*ourView->TreeCtrl());
        });
    };
    auto expandBare = [&] {
        return Seconds([&] {
            bareView->expandAll();
            Paint(*bareView);
        });
    };
    double ourExpand = 0, bareExpand = 0;
    if (oursFirst) {
        ourExpand = expandOurs();
        bareExpand = expandBare();
    } else {
        bareExpand = expandBare();
        ourExpand = expandOurs();
    }
    r.expand = ourExpand / bareExpand;

    // Page scrolls.
    auto scroll = [](QTreeView& view) {
        QScrollBar* bar = view.verticalScrollBar();
        return Seconds([&] {
            for (int i = 1; i <= kScrolls; ++i) {
                bar->setValue(i * bar->pageStep());
                view.viewport()->repaint();
            }
        });
    };
    r.scroll = scroll(*ourView->TreeCtrl()) / scroll(*bareView);

    // A value on a folder with 111,110 nodes below, and its repaint.
    FolderNode* folder = ours.tree.GetRootItem()->Child(0);
    BareNode* bareFolder = bare.top->children[0].get();
    FolderChecks checks(ours.tree, checkHost);
    AttrCommands attrs(checks);
    double ourSet = 0, bareSet = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t value = uint8_t(2 + i % 2);
        ourSet += Seconds([&] {
            attrs.SetAttr(folder, 0, &folder->Data(), {AttrHalf::Access, value});
            ourView->TreeCtrl()->viewport()->repaint();
        });
        bareSet += Seconds([&] {
            benchmark::DoNotOptimize(WriteByteEach(bareFolder, value));
            bareView->viewport()->repaint();
        });
    }
    r.setattr = ourSet / bareSet;

    // Heap per node: each side's model and view, measured by taking them
    // down again (a model keeps the table of its persistent indexes, the
    // view's expanded items, until it goes).
    size_t before = HeapInUse();
    ourView.reset();
    r.ourBytesPerNode = double(before - HeapInUse()) / kNodes;
    before = HeapInUse();
    bareView.reset();
    bareModel.reset();
    r.bareBytesPerNode = double(before - HeapInUse()) / kNodes;
    return r;
}

OurTree& Ours()
{
    static OurTree ours;
    return ours;
}

BareTree& Bare()
{
    static BareTree bare;
    return bare;
}

void BM_FolderView(benchmark::State& state)
{
    OurTree& ours = Ours();
    BareTree& bare = Bare();
    Ratios sum;
    int runs = 0;
    for (auto _ : state) {
        const Ratios r = MeasureOnce(ours, bare, runs % 2 == 0);
        sum.show += r.show;
        sum.expand += r.expand;
        sum.scroll += r.scroll;
        sum.setattr += r.setattr;
        sum.ourBytesPerNode += r.ourBytesPerNode;
        sum.bareBytesPerNode += r.bareBytesPerNode;
        ++runs;
    }
    state.counters["show_ratio"] = sum.show / runs;
    state.counters["expandAll_ratio"] = sum.expand / runs;
    state.counters["scroll_ratio"] = sum.scroll / runs;
    state.counters["setattr_ratio"] = sum.setattr / runs;
    state.counters["ours_view_bytes_per_node"] = sum.ourBytesPerNode / runs;
    state.counters["bare_view_bytes_per_node"] = sum.bareBytesPerNode / runs;
}
BENCHMARK(BM_FolderView)->Iterations(4)->Unit(benchmark::kMillisecond);

// A QTreeView that can put its layout off, as the folder tree's can.
class DeferringTreeView final : public QTreeView {
public:
    void DeferLayout() { scheduleDelayedItemsLayout(); }
    void LayoutNow() { executeDelayedItemsLayout(); }
};

void SetEvery97th(OurTree& ours, uint8_t visibility)
{
    int serial = 0;
    std::vector<FolderNode*> stack{ours.tree.GetRootItem()->Child(0)};
    while (!stack.empty()) {
        FolderNode* n = stack.back();
        stack.pop_back();
        if (++serial % 97 == 0)
            ours.tree.SetUserAttr(n, 0, 0, visibility);
        stack.insert(stack.end(), n->Children().begin(), n->Children().end());
    }
}

void BM_ExpandCompact(benchmark::State& state)
{
    OurTree& ours = Ours();
    BareTree& bare = Bare();
    SetEvery97th(ours, 3);
    NoHost viewHost;
    CAdminViewFolders ourView(ours.tree, viewHost);
    SameSettings(*ourView.TreeCtrl());
    ourView.resize(400, 800);
    ourView.show();
    BareModel bareModel(bare.root);
    DeferringTreeView bareView;
    SameSettings(bareView);
    bareView.setModel(&bareModel);
    bareView.show();

    // The same items on the bare side, found by their rows.
    std::vector<QPersistentModelIndex> bareItems;
    for (FolderNode* n : CompactExpansions(ours.tree)) {
        std::vector<int> rows;
        for (FolderNode* p = n; p->Parent(); p = p->Parent())
            rows.push_back(p->Row());
        QModelIndex idx = bareModel.index(0, 0, QModelIndex());
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            idx = bareModel.index(*it, 0, idx);
        bareItems.emplace_back(idx);
    }

    double ours34504 = 0, bareCompact = 0;
    for (auto _ : state) {
        ourView.TreeCtrl()->expandAll();
        Paint(*ourView.TreeCtrl());
        ours34504 += Seconds([&] {
            RunCommand(ourView, 34504);
            Paint(*ourView.TreeCtrl());
        });
        bareView.expandAll();
        Paint(bareView);
        bareCompact += Seconds([&] {
            bareView.collapseAll();
            bareView.DeferLayout();
            for (const QPersistentModelIndex& idx : bareItems)
                bareView.expand(idx);
            bareView.LayoutNow();
            Paint(bareView);
        });
    }
    SetEvery97th(ours, 0);
    state.counters["expanded_items"] = double(bareItems.size());
    state.counters["compact_ratio"] = ours34504 / bareCompact;
}
BENCHMARK(BM_ExpandCompact)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
