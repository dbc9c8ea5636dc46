// Building every user's rule file over a generated configuration, against a
// plain depth-first walk of the same nodes that reads one byte of each node.
// The walk runs as often as the compile: once before each user's file.
//
// Counters: per_user_vs_walk is the time of one user's compile divided by one
// walk's (goal: at most 3 at 10,000, 100,000 and 1,000,000 items);
// ns_per_item_per_user and ns_per_item_walk show the scaling;
// largest_file_words is the largest file of a build (the format's limit is
// 65,535 words before the end mark).
//
// Settings are spread over the tree every 997, 4,999 and 20,011 items; at
// 1,000,000 items every 9,973, 49,999 and 200,003, so that the files still fit
// the limit (argument spacing).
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

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>

namespace {

constexpr int kUsers = 20;

struct Generated {
    MemWinFs m_fs;
    std::unique_ptr<FolderTree> m_tree;
    FilterList m_filters;
    TrustedLists m_trusted;
    std::unique_ptr<RuleFileServices> m_services;

    int m_spacing[3];

    Generated(int items, bool depthFirst, bool sparse)
        : m_spacing{sparse ? 9973 : 997, sparse ? 49999 : 4999, sparse ? 200003 : 20011}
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
        // Sparse settings, as a real configuration has them.
        if (made % m_spacing[0] == 0)
            m_tree->SetUserAttr(n, uint16_t(made / m_spacing[0] % kUsers + 1), 2, 0);
        if (made % m_spacing[1] == 0)
            m_tree->SetUserAttr(n, 0, 0, 3);
        if (made % m_spacing[2] == 0)
            m_tree->ChangeItemData(n, [](FolderItemData& d) {
                d.EnsurePwList().SetEntry(0, FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_ANY_NETWORK_USER, FolderPwHash{},
                                          QStringView());
            });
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

// One byte of every node, depth first.
uint32_t BareWalk(const FolderNode* n)
{
    uint32_t sum = n->Data().GetEffectiveAccess();
    for (const FolderNode* c : n->Children())
        sum += BareWalk(c);
    return sum;
}

constexpr int64_t kMillion = 1'000'000;

void BM_BuildAllUserFiles(benchmark::State& state)
{
    const int items = int(state.range(0));
    Generated g(items, state.range(1) != 0, items >= kMillion);
    RuleFileCompiler compiler(*g.m_tree, g.m_filters, g.m_trusted, *g.m_services);
    double walkNs = 0;
    double compileNs = 0;
    size_t words = 0;
    size_t largest = 0;
    for (auto _ : state) {
        QStringList networkLocked;
        for (uint16_t user = 0; user <= kUsers; ++user) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(BareWalk(g.m_tree->GetRootItem()));
            const auto t1 = std::chrono::steady_clock::now();
            std::optional<RuleWords> block = compiler.BuildDataBlock(user, user == 0 ? &networkLocked : nullptr);
            const auto t2 = std::chrono::steady_clock::now();
            if (!block) {
                state.SkipWithError("compile failed");
                return;
            }
            words += block->size();
            largest = std::max(largest, block->size());
            walkNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
            compileNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        }
    }
    const double builds = double(state.iterations()) * double(kUsers + 1);
    state.counters["per_user_vs_walk"] = compileNs / walkNs;
    state.counters["ns_per_item_per_user"] = compileNs / builds / double(items);
    state.counters["ns_per_item_walk"] = walkNs / builds / double(items);
    state.counters["words_per_build"] = double(words) / double(state.iterations());
    state.counters["largest_file_words"] = double(largest);
}

} // namespace

BENCHMARK(BM_BuildAllUserFiles)
    ->ArgNames({"items", "depth_first"})
    ->ArgsProduct({{10'000, 100'000, kMillion}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
