// Building every user's rule file over a generated configuration, against a
// bare walk of the same tree that visits every node and copies its name once.
//
// Counters: per_user_vs_walk is the time of one user's compile divided by
// the walk's (goal: at most 3); ns_per_item_per_user shows the scaling from
// 10,000 to 100,000 items (goal: linear, within 15%), ns_per_item_walk the
// bare walk's, and vs_walk_scaling the compile's time per item normalised by
// the walk's, relative to the same at 10,000 items and the same layout.
//
// Both the compile and the walk run at a flat instruction count and a flat
// number of cache lines per item (measured with callgrind: about 160
// instructions and 2.4 lines per item and user for the compile); both step up
// together once the tree no longer fits the processor's cache, so the raw
// ns_per_item figures show the machine's memory, and vs_walk_scaling shows
// how the compile itself scales.
//
// The second argument is the allocation order of the same tree: 0 breadth
// first (each level's nodes together, so a depth-first walk moves through
// five regions at once), 1 depth first, as a configuration is read.
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/RuleFileCompiler.h"
#include "model/RuleFileServices.h"
#include "model/TrustedLists.h"
#include "platform/MemWinFs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>

namespace {

constexpr int kUsers = 20;

struct Generated {
    MemWinFs m_fs;
    std::unique_ptr<FolderTree> m_tree;
    FilterList m_filters;
    TrustedLists m_trusted;
    std::unique_ptr<RuleFileServices> m_services;

    Generated(int items, bool depthFirst)
    {
        m_fs.AddDrive(u'C', DRIVE_FIXED);
        m_tree = std::make_unique<FolderTree>(m_fs);
        m_tree->ResetTree(nullptr);
        m_services = std::make_unique<RuleFileServices>(m_fs, QStringLiteral("C:\\Program Files\\Quorvanta"));
        // Twelve sub-folders a folder, numbered breadth first: five levels
        // below C: at 100,000 items. Folder k's sub-folders are 12k+12 to
        // 12k+23, C:'s are 0 to 11.
        FolderNode* drive = m_tree->GetRootItem()->Child(0);
        if (depthFirst)
            AddDepthFirst(drive, 0, items);
        else
            AddBreadthFirst(drive, items);
        AddFilters();
    }

    void AddBreadthFirst(FolderNode* drive, int items)
    {
        std::deque<FolderNode*> open{drive};
        int made = 0;
        while (made < items && !open.empty()) {
            FolderNode* parent = open.front();
            open.pop_front();
            for (int k = 0; k < 12 && made < items; ++k, ++made)
                open.push_back(AddFolder(parent, made));
        }
    }

    void AddDepthFirst(FolderNode* parent, int first, int items)
    {
        for (int k = 0; k < 12 && first + k < items; ++k) {
            FolderNode* n = AddFolder(parent, first + k);
            AddDepthFirst(n, 12 * (first + k) + 12, items);
        }
    }

    FolderNode* AddFolder(FolderNode* parent, int made)
    {
        FolderNode* n = m_tree->InsertFolderItem(parent, FolderInsertPos::AtLast(),
                                                 QStringLiteral("Folder %1").arg(made, 6, 10, QLatin1Char('0')));
        FolderItemData& d = n->Data();
        // Sparse settings, as a real configuration has them.
        if (made % 997 == 0)
            d.SetUserAttr(uint16_t(made / 997 % kUsers + 1), 2, 0);
        if (made % 4999 == 0)
            d.SetUserAttr(0, 0, 3);
        if (made % 20011 == 0)
            d.EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_ANY_NETWORK_USER, FolderPwHash{},
                                      QStringView());
        return n;
    }

    void AddFilters()
    {
        FilterTexts texts;
        texts[FC_ApplyToFiles] = QStringLiteral("*.tmp; *.bak \"C:\\Some Folder\\x.dat\"");
        texts[FC_ApplyToPrograms] = QStringLiteral("C:\\Windows\\notepad.exe");
        for (int u = 0; u < kUsers; u += 4) {
            auto data = std::make_unique<FilterItemData>();
            data->SetUserAttr(uint16_t(u + 1), 3, 0);
            m_filters.AppendRow(std::move(data), texts);
        }
    }
};

size_t BareWalk(const FolderNode* n, QString& buffer)
{
    buffer.resize(0);
    buffer.append(n->Data().GetName());
    size_t count = size_t(buffer.size());
    for (const FolderNode* c : n->Children())
        count += BareWalk(c, buffer);
    return count;
}

constexpr int64_t kSmallest = 10000;

// Per layout, the compile-to-walk ratio at the smallest size, as its last
// run (the one reported) measured it.
std::map<int64_t, double>& SmallestVsWalk()
{
    static std::map<int64_t, double> ratios;
    return ratios;
}

void BM_BuildAllUserFiles(benchmark::State& state)
{
    const int items = int(state.range(0));
    Generated g(items, state.range(1) != 0);
    RuleFileCompiler compiler(*g.m_tree, g.m_filters, g.m_trusted, *g.m_services);
    QString buffer;
    buffer.reserve(300);
    double walkNs = 0;
    double compileNs = 0;
    size_t words = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BareWalk(g.m_tree->GetRootItem(), buffer));
        const auto t1 = std::chrono::steady_clock::now();
        QStringList networkLocked;
        for (uint16_t user = 0; user <= kUsers; ++user) {
            std::optional<RuleWords> block = compiler.BuildDataBlock(user, user == 0 ? &networkLocked : nullptr);
            if (!block) {
                state.SkipWithError("compile failed");
                return;
            }
            words += block->size();
        }
        const auto t2 = std::chrono::steady_clock::now();
        walkNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        compileNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double perUser = compileNs / double(kUsers + 1);
    const double vsWalk = perUser / walkNs;
    if (items == kSmallest)
        SmallestVsWalk()[state.range(1)] = vsWalk;
    state.counters["per_user_vs_walk"] = vsWalk;
    state.counters["ns_per_item_per_user"] = perUser / double(state.iterations()) / double(items);
    state.counters["ns_per_item_walk"] = walkNs / double(state.iterations()) / double(items);
    // Left out when the smallest size was not run (a filter).
    if (const auto it = SmallestVsWalk().find(state.range(1)); it != SmallestVsWalk().end())
        state.counters["vs_walk_scaling"] = vsWalk / it->second;
    state.counters["words_per_build"] = double(words) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_BuildAllUserFiles)
    ->ArgNames({"items", "depth_first"})
    ->ArgsProduct({{kSmallest, 30000, 100000, 300000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
