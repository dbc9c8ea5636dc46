// Folder tree: recomputing the effective pairs of a large tree for one user,
// against a bare depth-first walk over the same nodes, and the memory that one
// node takes with names of 12, 20 and 40 characters.
#include "HeapInUse.h"
#include "TreeShape.h"
#include "model/FolderTree.h"
#include "platform/MemWinFs.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <memory>

namespace {

using namespace benchtree;

struct BigTree {
    MemWinFs fs; // no drives: the reset gives the root alone
    FolderTree tree{fs};
    int nodes = 0;
    int nameLength = 12;

    void Grow(FolderNode* parent, int level)
    {
        for (int i = 0; i < kFanOut; ++i) {
            FolderNode* child = tree.InsertFolderItem(parent, FolderInsertPos::AtLast(), SerialName(nodes, nameLength));
            ++nodes;
            // Some settings spread over the tree, as a real configuration has.
            if (nodes % 97 == 0)
                tree.SetUserAttr(child, 3, 2, 0);
            if (nodes % 53 == 0)
                tree.SetUserAttr(child, 0, 0, 2);
            if (level + 1 < kDepth)
                Grow(child, level + 1);
        }
    }
    explicit BigTree(int nameChars = 12) : nameLength(nameChars)
    {
        tree.ResetTree(nullptr);
        Grow(tree.GetRootItem(), 0);
    }
};

BigTree& Tree()
{
    static BigTree t;
    return t;
}

int64_t BareWalk(const FolderNode* item)
{
    int64_t sum = item->Data().GetEffectiveAccess();
    for (const FolderNode* c : item->Children())
        sum += BareWalk(c);
    return sum;
}

void BM_RecomputeOneUser(benchmark::State& state)
{
    BigTree& t = Tree();
    using Clock = std::chrono::steady_clock;
    double walkSeconds = 0, computeSeconds = 0;
    bool walkFirst = true;
    for (auto _ : state) {
        // Both jobs read the same nodes from memory; alternate which goes
        // first so that neither profits from the other's cache lines.
        double walk = 0, compute = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const auto t0 = Clock::now();
            if ((pass == 0) == walkFirst) {
                benchmark::DoNotOptimize(BareWalk(t.tree.GetRootItem()));
                walk = std::chrono::duration<double>(Clock::now() - t0).count();
            } else {
                t.tree.ComputeEffectiveAttributes(nullptr, 3, 0, 0);
                benchmark::ClobberMemory();
                compute = std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
        walkFirst = !walkFirst;
        walkSeconds += walk;
        computeSeconds += compute;
        state.SetIterationTime(compute);
    }
    state.counters["nodes"] = t.nodes + 1;
    state.counters["ratio_to_bare_walk"] = computeSeconds / walkSeconds;
}
BENCHMARK(BM_RecomputeOneUser)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MemoryPerNode(benchmark::State& state)
{
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = HeapInUse();
        auto t = std::make_unique<BigTree>(int(state.range(0)));
        const size_t after = HeapInUse();
        state.counters["nodes"] = t->nodes;
        state.counters["bytes_per_node"] = double(after - before) / t->nodes;
        state.counters["sizeof_FolderNode"] = double(sizeof(FolderNode));
        state.counters["name_chars"] = double(state.range(0));
    }
}
BENCHMARK(BM_MemoryPerNode)->Arg(12)->Arg(20)->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
